/*
 * Builds a failure's English words at once but keeps index and arguments, so that `text` can
 * format the reason again for another table.
 */
#include "common/Status.h"

#include "i18n/TextTable.h"

namespace telvari {

Status Status::failure(int textIndex, std::vector<std::string> args) {
    std::string english = formatArgs(englishDefault(textIndex), args);
    return Status(textIndex, std::move(args), std::move(english));
}

std::string Status::text(const TextTable& texts) const {
    if (!TextTable::isIndex(textIndex_)) return error_;
    return formatArgs(texts[textIndex_], args_);
}

} // namespace telvari
