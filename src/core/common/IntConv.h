#pragma once

#include <optional>
#include <string_view>

namespace telvari {

// The one integer conversion of the program: an optional sign followed by decimal
// digits, nothing else (no blanks), within the range of int. Anything else gives `def`.
int strToIntDef(std::string_view text, int def);

// The same conversion, telling a text that is no number apart from any value.
std::optional<int> strToInt(std::string_view text);

// True when `text` is a whole number by that conversion and lies within [low, high].
bool intInRange(std::string_view text, int low, int high);

} // namespace telvari
