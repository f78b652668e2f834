#pragma once

#include "common/CheckMessage.h"
#include "common/CheckRun.h"
#include "common/Grid.h"
#include "common/GridRows.h"
#include "common/Status.h"
#include "project/ProjectFiles.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvari {
class TextTable;
}

namespace telvari::variants {

// One column of a table page: how it looks, how it is edited and how it is stored. Column 0
// is the numbers column and has no attribute.
struct ColumnDef {
    int header = -1;     // text index of the header cell
    int hint = -1;       // text index of the header's hint; none when negative
    int width = 64;
    std::uint32_t colour = 0; // RGB of the cells (common/CellColours.h); 0 is the window's own
    CellEditor editor = CellEditor::Text;
    std::span<const std::string_view> items = {}; // fixed items of a list editor
    bool hidden = false;
    const char* attribute = nullptr; // the row element's attribute that holds the cell
    // What a row without the attribute gives; without one the attribute is required and a
    // row that lacks it makes the file unreadable.
    const char* whenMissing = nullptr;
    const char* initial = "";        // the cell after a reset
    const char* savedAs = nullptr;   // written in place of the cell's text
    int maxLength = 0;               // the most characters the cell's editor takes; 0: no limit
};

// The editors by short names, for the column tables.
namespace editor {
inline constexpr CellEditor kText = CellEditor::Text, kList = CellEditor::PickList, kEdit = CellEditor::EditList,
                            kCheck = CellEditor::DataCheckBox, kNumbers = CellEditor::ReadOnly;
} // namespace editor

// The items of a start-bit list.
inline constexpr std::string_view kBitItems[] = {"0", "1", "2", "3", "4", "5", "6", "7"};

// The attributes of the runs of data-byte columns that several pages have.
inline constexpr const char* kByteAttributes[] = {"Byte1", "Byte2", "Byte3", "Byte4",
                                                  "Byte5", "Byte6", "Byte7", "Byte8"};
inline constexpr const char* kAddressAttributes[] = {"Address_B1", "Address_B2", "Address_B3", "Address_B4",
                                                     "Address_B5", "Address_B6", "Address_B7", "Address_B8"};

// `Count` columns alike but for their number k = 0 .. Count - 1: each is `first` with header
// and hint text k further on (a missing hint stays missing) and attribute k of `attributes`.
template <std::size_t Count>
constexpr std::array<ColumnDef, Count> columnRun(ColumnDef first, const char* const (&attributes)[8]) {
    static_assert(Count <= 8);
    std::array<ColumnDef, Count> run{};
    for (std::size_t k = 0; k < Count; ++k) {
        run[k] = first;
        run[k].header = first.header + static_cast<int>(k);
        if (first.hint >= 0) run[k].hint = first.hint + static_cast<int>(k);
        run[k].attribute = attributes[k];
    }
    return run;
}

// The columns of a grid from its parts in order: single columns and runs.
template <std::size_t... N>
constexpr std::array<ColumnDef, (N + ...)> joinColumns(const std::array<ColumnDef, N>&... parts) {
    std::array<ColumnDef, (N + ...)> out{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    return out;
}

// When a row is switched on, by its Enable cell: "Y" after trimming and/or letter case
// folding, as each page has it. Without a column every row is switched on.
struct EnableRule {
    int column = -1;
    bool trim = false;
    bool ignoreCase = false;
};

// One grid of a table page and its part of the file.
struct GridDef {
    const char* name = nullptr;    // the grid's object name
    const char* tabName = nullptr; // the tab sheet's object name; none for a page of one grid
    int tabText = -1;              // text index of the tab caption
    const char* section = nullptr; // element holding the rows; none: the rows lie under the root
    int rows = 0;                  // data rows, the header row aside
    std::span<const ColumnDef> columns = {};
    int keyColumn = -1;            // the list of rows ends at the first blank key cell; none: every row is in it
    EnableRule enable = {};
    bool insertMarksFirst = false; // Insert Row puts "Y" into column 1 of the opened row
    int deleteQuestion = -1;       // text index of the delete question; the row number follows
    int errorPrefix = -1;          // text index before the row number of a check message
    // The cell helpers: Enter moves on to the next cell and a double-click on a header cell
    // fits its column, each when the user's option for it is on.
    bool cellHelpers = false;
    bool rowClick = false;         // a click on a row number selects the row
};

// The page's file and grids.
struct PageDef {
    ProjectFile file = {};
    int captionText = -1;                 // the window caption, which also names the page in messages
    const char* root = nullptr;           // written as the root; any first element is read as it
    const char* rowElement = "row";
    const char* versionComment = nullptr; // written after the root when set
    std::span<const GridDef> grids = {};

    const char* fileName() const { return kProjectFileNames[static_cast<std::size_t>(file)]; }
};

// The items of a list of positions: `first` followed by "0" to count - 1.
std::vector<std::string> numberItems(std::initializer_list<std::string_view> first, int count);

// A failed row test of a page check: the text, and the bound and suffix text that follow it.
struct RowFailure {
    int text;
    std::optional<long long> bound = {};
    int suffixText = -1;
    std::string tail = {}; // a value named after the bound, as it stands
};

// The tests of one row of a grid as a page check walks them.
class RowCheck {
public:
    RowCheck(CheckRun& run, int grid, int row, int prefixText) : run_(run), grid_(grid), row_(row), prefix_(prefixText) {}
    int row() const { return row_; }
    // Reports the failure of the step that tests `column` (-1: the row as a whole); true
    // when the walk goes on. A step whose test needs a value an earlier step refused is
    // left out by the page's own code.
    bool fail(RowFailure f, int column);

private:
    CheckRun& run_;
    int grid_, row_, prefix_;
};

// The model of a page of rows saved as XML attributes: its grids are the only store. One
// loader, one saver and one check walker serve every such page; a page adds its column
// tables, its check steps and, where loading is more than a default per attribute, a hook.
//
// A file that cannot be read whole (not well-formed, the root or a section missing, a row
// without a required attribute, more rows than a grid holds) loads as far as it can: up to
// the row before a missing attribute, the first rows of a section that holds too many, and
// the reason is returned, naming the file and the place.
class TablePage {
public:
    explicit TablePage(const PageDef& def);
    virtual ~TablePage() = default;
    TablePage(const TablePage&) = delete;
    TablePage& operator=(const TablePage&) = delete;

    const PageDef& definition() const { return def_; }
    std::size_t gridCount() const { return grids_.size(); }
    Grid& grid(std::size_t g) { return grids_.at(g); }
    const Grid& grid(std::size_t g) const { return grids_.at(g); }
    const GridDef& gridDef(std::size_t g) const { return def_.grids[g]; }

    // Header texts in the language of `texts`.
    void setTexts(const TextTable& texts);
    // The hints of the header cells of grid g, entry c - 1 for column c; empty when the
    // page has none.
    std::vector<std::string> hints(std::size_t g, const TextTable& texts) const;

    // Every row numbered and at its initial values.
    void reset();
    // Takes from the project's other files what the page's rows depend on (a mode, the items
    // of a list), before its own file is read; nothing on most pages.
    virtual void readProject(const ProjectFiles& files);
    // Resets the grids and reads `file` over them; a missing file leaves the reset.
    virtual Status load(const std::filesystem::path& file);
    // Every grid up to its first blank key, switched-off rows included.
    Status save(const std::filesystem::path& file) const;

    // The page's OK check: the first problem.
    std::optional<CheckMessage> Controllo_dati() const;
    // The same walk, reporting to `run`: it stops at the first problem or goes on to the end.
    virtual void check(CheckRun& run) const = 0;

    bool switchedOn(std::size_t g, int row) const;
    // The column whose first blank cell ends grid g's list; a page whose key moves with a
    // setting overrides it.
    virtual int keyColumn(std::size_t g) const { return gridDef(g).keyColumn; }
    // The end of grid g's list: its first row with a blank key, or the row count.
    int listEnd(std::size_t g) const;
    // A filled row below the end of grid g's list, which saving would drop.
    std::optional<DroppedRow> droppedRow(std::size_t g) const;
    // The question OK asks before it drops that row.
    std::string droppedQuestion(std::size_t g, const DroppedRow& dropped, const TextTable& texts) const;
    // The first cell of grid g's list, in `columns`, whose text is not ASCII, as a failure
    // naming the grid, the row and the column; exports that write ASCII only call it.
    Status requireAscii(std::size_t g, std::span<const int> columns, const TextTable& texts) const;

protected:
    // Runs `test` over grid g's list, switched-off rows skipped, until the run stops; a
    // failure carries the grid's prefix and its row.
    void checkRows(CheckRun& run, std::size_t g, const std::function<void(RowCheck& row)>& test) const;
    // Called after row `row` of grid g was read from `element`, for what a default cannot say.
    virtual void loadedRow(std::size_t g, int row, const pugi::xml_node& element);
    // How many rows grid g has for a page loaded from `file`, when the project rather than
    // the page decides (at most the definition's count); nothing keeps the definition's.
    // Rows of the file beyond a chosen count are left out without a word: a project may
    // lower its count on purpose, so they are no damage.
    virtual std::optional<int> rowsChosenAtLoad(std::size_t g, const std::filesystem::path& file) const;

private:
    // The texts that name grid g in a message: its tab, or the page.
    int gridNameText(std::size_t g) const;

    const PageDef& def_;
    std::vector<Grid> grids_; // never resized after construction: views hold references
};

} // namespace telvari::variants
