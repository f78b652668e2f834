/*
 * Quotes and escapes a string as a JSON literal for the commands that print JSON.
 */
#include "cli/Command.h"

#include <cstdio>

namespace telvari::cli {

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        // With a signed char, a UTF-8 byte such as 0xC3 would be negative, pass the test below
        // 0x20 and be escaped.
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

} // namespace telvari::cli
