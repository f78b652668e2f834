/*
 * Decides whether a server's answer names a newer version than the program's own, and builds the
 * request and page addresses from the product codes. Versions are compared as whole numbers made
 * by Conv_Version.
 */
#include "app/VersionCheck.h"

#include "app/Product.h"
#include "common/IntConv.h"
#include "common/Text.h"

#include <algorithm>
#include <cctype>

namespace telvari {

int Conv_Version(std::string_view Ver_str) {
    const std::size_t blank = Ver_str.find(' ');
    const std::string_view v = trimmed(blank == std::string_view::npos ? Ver_str : Ver_str.substr(blank + 1));
    // The indexes below reach v[4], so shorter text such as "2.0" gives -1. Characters after the
    // fifth are not looked at.
    if (v.size() < 5) return -1;
    // The second character is the point.
    const std::string digits{v[0], v[2], v[3], v[4]};
    return strToIntDef(digits, -1);
}

bool isNewerVersion(std::string_view answer, std::string_view ownVersion) {
    const std::string_view text = trimmed(answer);
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper.empty() || upper == "VER. 0.000") return false;
    const int local = Conv_Version(ownVersion);
    const int remote = Conv_Version(text);
    // Both must be readable: without the test on local, its -1 would make any readable answer
    // count as newer.
    return local != -1 && remote != -1 && remote > local;
}

std::string versionQueryTarget() {
    return std::string("/home/download/GetversionSW.asp?nomesw=") + product::kCode;
}

std::string downloadPageUrl(std::string_view base) {
    return std::string(base) + "/Home/download/download.asp#" + product::kModelCode;
}

std::string homePageUrl(std::string_view base) {
    return std::string(base) + "/HOME/default.asp?frompg=" + product::kCode;
}

} // namespace telvari
