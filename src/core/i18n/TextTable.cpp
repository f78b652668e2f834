/*
 * Maps two separate index ranges onto one gapless vector, fills it with the English defaults and
 * puts values into text patterns. Set_Default_Texts must run before a text is read or set, because
 * the vector of a new table is empty and at() throws.
 */
#include "i18n/TextTable.h"

#include <algorithm>
#include <stdexcept>

namespace telvari {

std::vector<int> TextTable::indices() {
    std::vector<int> out;
    out.reserve(kSize + kAddedCount);
    for (int i = 0; i < kSize; ++i) out.push_back(i);
    for (int i = kAddedFirst; i < kAddedEnd; ++i) out.push_back(i);
    return out;
}

// The added texts follow the original ones directly: index 10005 becomes slot 2700 + 10005 - 10000
// = 2705. An index in the gap, such as 2700, throws.
std::size_t TextTable::slot(int index) {
    if (index >= 0 && index < kSize) return static_cast<std::size_t>(index);
    if (index >= kAddedFirst && index < kAddedEnd) return static_cast<std::size_t>(kSize + index - kAddedFirst);
    throw std::out_of_range("no text has the index " + std::to_string(index));
}

void TextTable::Set_Default_Texts() {
    texts_.assign(kSize + kAddedCount, " ");
    for (const auto& [index, text] : englishDefaults()) texts_[slot(index)] = text;
    for (const auto& [index, text] : addedDefaults()) texts_[slot(index)] = text;
}

std::string_view englishDefault(int index) {
    const auto defaults = index < TextTable::kSize ? englishDefaults() : addedDefaults();
    // The binary search needs both default lists in ascending order. An index between the ranges
    // searches the added list, finds no equal entry and yields " ".
    const auto it = std::lower_bound(defaults.begin(), defaults.end(), index,
                                     [](const auto& entry, int i) { return entry.first < i; });
    return it != defaults.end() && it->first == index ? it->second : " ";
}

std::string formatText(std::string_view pattern, std::span<const long long> numbers) {
    std::string out;
    auto next = numbers.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Once the numbers run out, a further "%d" is copied as it stands; surplus numbers are
        // ignored.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd' && next != numbers.end()) {
            out += std::to_string(*next++);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string formatArgs(std::string_view pattern, std::span<const std::string> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool placeholder =
            pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd');
        if (placeholder && next != args.end()) {
            // Inserted text is not scanned again, so a "%s" inside an argument stays literal.
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string formatText(std::string_view pattern, std::initializer_list<long long> numbers) {
    return formatText(pattern, std::span<const long long>(numbers.begin(), numbers.size()));
}

} // namespace telvari
