#pragma once

#include "common/CheckRun.h"
#include "common/Status.h"
#include "i18n/TextTable.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace telvari {

namespace dali {
class DaliAccess;
}
namespace variants {
class TablePage;
}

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

// One page file as its page reads and checks it. Exactly one of the models is set where the
// file has grids; they live as long as the call that hands the file over.
struct CheckedFile {
    std::string fileName;
    Status read;                   // why the file could not be read whole
    std::vector<Finding> findings; // the page's check on what could be read, in its order
    const dali::DaliAccess* dali = nullptr;
    const variants::TablePage* page = nullptr;
};

// Reads and checks every page file of the project in the order of the pages, handing each
// to `f`: Set Communication, the DALI devices and rules, then the table pages in registry
// order. A first-failure run checks a file only when it could be read, and stops its check
// at the first problem; a collecting run checks what could be read and goes on to the end.
// A page file that is not there is left out.
void walkProject(const std::filesystem::path& projectFolder, CheckRun::Mode mode,
                 const std::function<void(const CheckedFile&)>& f);

// The table pages' files alone, each read as its page reads it and handed over unchecked.
void readTablePages(const std::filesystem::path& projectFolder, const std::function<void(const CheckedFile&)>& f);

} // namespace telvari
