#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace telvari {

// Blanks in the sense of every reader of typed or stored texts: the space and all control
// characters. Checks and the image compiler trim alike, so a value a check accepts is the
// value compiled.
inline bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

inline std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlankOrControl(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlankOrControl(s.back())) s.remove_suffix(1);
    return s;
}

// Equal apart from the letter case of ASCII letters.
inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

// `s` trimmed, its ASCII letters in upper case: how the pages compare a typed word with a
// fixed one ("Y", "M1", a type name) whatever its blanks and letter case.
inline std::string upperTrimmed(std::string_view s) {
    std::string out(trimmed(s));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// U+FFFD, which stands for whatever could not be decoded.
inline constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

// True when `s` is UTF-8: no overlong forms, surrogates or values beyond U+10FFFF.
bool isValidUtf8(std::string_view s);

// `s` with every byte that does not start a valid UTF-8 sequence replaced by U+FFFD.
std::string withValidUtf8(std::string_view s);

} // namespace telvari
