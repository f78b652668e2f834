#pragma once

#include "i18n/TextTable.h"

#include <optional>
#include <string>
#include <vector>

namespace telvari {

// The first problem a page check found: a text-table index and the numbers its "%d"
// placeholders take. Checks return it; the caller formats it in the current language.
//
// The table pages say where a problem is by joining texts: a prefix text ("Error row ")
// and the row number before the text, a bound and a suffix text after it.
struct CheckMessage {
    int textIndex = 0;
    std::vector<long long> numbers;
    int prefixText = -1; // none when negative
    long long row = 0;
    std::optional<long long> bound = std::nullopt;
    int suffixText = -1; // none when negative
    std::string tail = {}; // a value after the bound, not translated (a data type's name)

    std::string format(const TextTable& texts) const {
        std::string out;
        if (prefixText >= 0) out = texts[prefixText] + std::to_string(row);
        out += formatText(texts[textIndex], numbers);
        if (bound) out += std::to_string(*bound);
        out += tail;
        if (suffixText >= 0) out += texts[suffixText];
        return out;
    }
    bool operator==(const CheckMessage&) const = default;
};

} // namespace telvari
