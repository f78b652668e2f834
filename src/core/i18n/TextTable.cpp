#include "i18n/TextTable.h"

#include <stdexcept>

namespace telvari {

void TextTable::Set_Default_Texts() {
    texts_.assign(kSize, " ");
    for (const auto& [index, text] : englishDefaults()) texts_[static_cast<std::size_t>(index)] = text;
}

std::string formatText(std::string_view pattern, std::span<const long long> numbers) {
    std::string out;
    auto next = numbers.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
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
