#pragma once

#include "i18n/TextTable.h"

#include <filesystem>
#include <string>
#include <vector>

namespace telvari {

// A page file of a project that fails: its name and the message its page would show.
struct PageProblem {
    std::string fileName;
    std::string message;
    bool operator==(const PageProblem&) const = default;
};

// Loads every page file present in the project folder as its page does when it opens and
// runs that page's OK check; the DALI rules file also fails for a filled row that OK would
// drop. A file that cannot be read gives the reader's reason.
std::vector<PageProblem> checkProject(const std::filesystem::path& projectFolder, const TextTable& texts);

} // namespace telvari
