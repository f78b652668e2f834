#pragma once

#include <string_view>

namespace telvari {

// The decimal separator of the user's regional settings: the locale's decimal point when it
// is "," or ".", else ",". `localeDecimalPoint` is the locale's value as read; the overload
// without it reads the user's LC_NUMERIC locale.
char Get_Decimal_Separator();
char Get_Decimal_Separator(std::string_view localeDecimalPoint);

// The project's one reading of a decimal number. Every "," becomes "." when `separator` is
// ".", and every "." becomes "," otherwise; the result must then be an optional sign,
// decimal digits, and optionally `separator` followed by more digits. No exponent, no
// blanks, no thousands separators. On success `value` is the number rounded to single
// precision; on failure it is 1.0.
bool Text_To_Float(std::string_view text, char separator, float& value);

} // namespace telvari
