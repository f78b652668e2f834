#pragma once

#include "i18n/TextTable.h"

#include <string>
#include <vector>

namespace telvari {

// The first problem a page check found: a text-table index and the numbers its "%d"
// placeholders take. Checks return it; the caller formats it in the current language.
struct CheckMessage {
    int textIndex = 0;
    std::vector<long long> numbers;

    std::string format(const TextTable& texts) const { return formatText(texts[textIndex], numbers); }
    bool operator==(const CheckMessage&) const = default;
};

} // namespace telvari
