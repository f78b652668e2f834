#pragma once

#include "tables/TableCodec.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvari {
class TextTable;
namespace dali {
class DaliAccess;
}
namespace variants {
class TablePage;
}
} // namespace telvari

namespace telvari::tables {

// The table views of the DALI page's grids (keys: the device table's own names, the rules'
// and functions' file attributes) and of a table page's grid g (its columns' attributes).
GridTable daliDevicesTable(dali::DaliAccess& page);
GridTable daliRulesTable(dali::DaliAccess& page);
GridTable daliFunctionsTable(dali::DaliAccess& page);
GridTable pageTable(variants::TablePage& page, std::size_t g);

// A grid of a loaded page under its name: the element its rows lie under (the root's name
// where they lie under the root). A grid of fixed rows keeps every row in its file; the
// others end their list at the first blank key.
struct PageGrid {
    std::string name;
    GridTable table;
    bool fixedRows = false;
};

// A page file loaded as its window loads it.
class LoadedPage {
public:
    virtual ~LoadedPage() = default;
    virtual std::vector<PageGrid> tables() = 0;
    // The page's OK check and its question before dropping rows: the first problem.
    virtual std::optional<std::string> check(const TextTable& texts) const = 0;
    virtual Status save() const = 0;
};

// The page that keeps the project file named `file`, loaded from `source` (by default the
// file in `folder`, the project whose other files the page reads first); null for a name no
// page with grids keeps. `loaded` is the reader's outcome.
std::unique_ptr<LoadedPage> openPage(const std::filesystem::path& folder, std::string_view file,
                                     const TextTable& texts, Status& loaded,
                                     const std::filesystem::path& source = {});

// A grid of a project as the command line names it: the project file and the element its
// rows lie under (the root's name where they lie under the root).
struct ProjectGrid {
    std::string file;
    std::string grid;
    bool operator==(const ProjectGrid&) const = default;
};

// The DALI grids, then every grid of every registered page whose file is in the folder, in
// the registry's order.
std::vector<ProjectGrid> projectGrids(const std::filesystem::path& folder);

// A grid of a project exported as its page shows it after opening: headers in the language
// of `texts`; a missing file gives the page's defaults. Fails for a file or grid the project
// has none of, and for a project file that cannot be read whole.
Status exportProjectTable(const std::filesystem::path& folder, std::string_view file, std::string_view grid,
                          const TextTable& texts, std::string& csv);

// What importing a table file into a project's grid came to.
struct ProjectImport {
    Status failure;                 // nothing read: an unknown grid, an unreadable file
    std::vector<Rejection> rejected; // lines the import could not take: nothing written
    std::optional<std::string> problem; // the page's check on the result: nothing written
    bool written = false;
    Status kept; // why the file's earlier version was not kept in the history; it was written all the same
};

// Loads the page, imports `bytes` into the grid and writes the page's file, only when no line
// was rejected and the page's check (and its question before dropping rows) passes. The file
// it replaces is kept in the project's history first, the newest `historyKeep` per file.
ProjectImport importProjectTable(const std::filesystem::path& folder, std::string_view file, std::string_view grid,
                                 std::string_view bytes, const std::string& tableName, const TextTable& texts,
                                 int historyKeep);

} // namespace telvari::tables
