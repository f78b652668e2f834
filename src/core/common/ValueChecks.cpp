#include "common/ValueChecks.h"

#include <charconv>
#include <clocale>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace telvari {

char Get_Decimal_Separator(std::string_view localeDecimalPoint) {
    if (!localeDecimalPoint.empty() && (localeDecimalPoint.front() == ',' || localeDecimalPoint.front() == '.'))
        return localeDecimalPoint.front();
    return ',';
}

char Get_Decimal_Separator() {
    // The user's locale, not the program's: the program itself stays in the "C" locale.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!user) return Get_Decimal_Separator(std::string_view());
    const std::string point = nl_langinfo_l(RADIXCHAR, user);
    freelocale(user);
    return Get_Decimal_Separator(point);
}

bool Text_To_Float(std::string_view text, char separator, float& value) {
    value = 1.0f;
    std::string s(text);
    for (char& c : s) {
        if (separator == '.' && c == ',') c = '.';
        else if (separator != '.' && c == '.') c = ',';
    }
    // Validate against the grammar, then hand the canonical form to from_chars.
    std::size_t i = 0;
    std::string canonical;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') canonical += '-';
        ++i;
    }
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') canonical += s[i++];
        return i > start;
    };
    if (!digits()) return false;
    if (i < s.size() && s[i] == separator) {
        ++i;
        canonical += '.';
        if (!digits()) return false;
    }
    if (i != s.size()) return false;
    float parsed = 0.0f;
    const auto [end, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), parsed,
                                           std::chars_format::fixed);
    if (ec != std::errc() || end != canonical.data() + canonical.size()) return false;
    value = parsed;
    return true;
}

} // namespace telvari
