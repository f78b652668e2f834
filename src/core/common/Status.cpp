#include "common/Status.h"

#include "i18n/TextTable.h"

#include <algorithm>

namespace telvari {

namespace {

std::string englishText(int index) {
    const auto defaults = englishDefaults();
    const auto it = std::lower_bound(defaults.begin(), defaults.end(), index,
                                     [](const auto& entry, int i) { return entry.first < i; });
    return it != defaults.end() && it->first == index ? it->second : " ";
}

} // namespace

Status Status::failure(int textIndex, std::vector<std::string> args) {
    std::string english = formatArgs(englishText(textIndex), args);
    return Status(textIndex, std::move(args), std::move(english));
}

std::string Status::text(const TextTable& texts) const {
    if (textIndex_ < 0 || textIndex_ >= texts.size()) return error_;
    return formatArgs(texts[textIndex_], args_);
}

} // namespace telvari
