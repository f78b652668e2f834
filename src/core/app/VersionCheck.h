#pragma once

#include <string>
#include <string_view>

namespace telvari {

// A version written as one digit, a point and three digits ("1.107") as the number of its
// four digits (1107). Only the text after the first blank counts, so a server answer
// "VER. 1.108" reads as 1108. -1 when the text cannot be read so.
int Conv_Version(std::string_view Ver_str);

// Reads the version server's answer: true when it names a version newer than `ownVersion`.
// An empty answer, "VER. 0.000" in any letter case and an unreadable version are no newer
// version.
bool isNewerVersion(std::string_view answer, std::string_view ownVersion);

// Path and query of the version request, and the maker's pages, each joined to the
// scheme and host of its build setting.
std::string versionQueryTarget();
std::string downloadPageUrl(std::string_view base);
std::string homePageUrl(std::string_view base);

} // namespace telvari
