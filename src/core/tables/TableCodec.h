#pragma once

#include "common/Grid.h"
#include "common/Status.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvari::tables {

// A grid column as a table file holds it, under its key: the attribute name its page's file
// gives the cell.
struct TableColumn {
    int col = 0;
    std::string key;
};

// A grid as table files see it: the grid, its columns in file order (the numbers column is
// never one of them), and a row as a reset leaves it, cell by grid column.
struct GridTable {
    Grid* grid = nullptr;
    std::vector<TableColumn> columns;
    std::vector<Cell> blank;
};

// The text a cell has in a table file: a real check box is "Y" or "N". The view lives as
// long as the cell's text.
std::string_view fileValue(const Grid& grid, const Cell& cell, int col);

// Whether row `row` holds in every column what the blank row holds.
bool sameAsBlank(const GridTable& table, int row);

// The row a reset leaves, taken from row 1 of a grid just reset.
std::vector<Cell> blankRowOf(const Grid& reset);

// The grid as a CSV text: UTF-8 with a byte-order mark; the keys; a line whose first field
// begins with "#" holding the headers as row 0 shows them; then rows 1 to the last row that
// differs from the blank row (rows after it are as a reset leaves them). A real check box is
// written "Y" or "N".
std::string exportTable(const GridTable& table);

// A line of the file that the import cannot take, or a run of lines with one reason.
struct Rejection {
    long long line = 0;
    long long lastLine = 0; // == line for a single line
    Status reason;
};

// What a table file would change in a grid, read in full before anything changes.
struct TableImport {
    Status failure; // the file cannot be imported at all; nothing else is set
    std::vector<Rejection> rejected;
    // The file's columns in its order, as indices into GridTable::columns (its size for a
    // key the grid has not).
    std::vector<std::size_t> columns;
    // Rows 1 .. rows.size(): a value per GridTable column (those the file lacks stay empty
    // and are not applied); a row not taken keeps what its grid row holds.
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> taken;
    long long lines = 0;    // lines of data (records after the keys and the headers)
    long long refused = 0;  // of them, those rejected
};

// Reads a table file's bytes against the grid: separator (, ; tab) and encoding (UTF-8 with
// or without its mark, UTF-16 with its mark, else Windows-1252) detected, columns matched by
// key in any order, missing columns left as they are. `fileName` names the file in messages.
// A value equal to what its cell holds is always taken as it is, so a round trip never loses
// one; otherwise a real or data check box takes Y/N, 1/0 or true/false in any letter case,
// a pick-only list one of its items (or nothing), and a read-only cell nothing new.
TableImport readTable(std::string_view bytes, const GridTable& table, const std::string& fileName);

// Puts what `import` took into the grid: the rows of the file, except those rejected, and
// every row after the file's last as a reset leaves it, in the file's columns.
void applyImport(const TableImport& import, const GridTable& table);

// The block clipboard: cells of a grid as the tab-separated text spreadsheets copy.

// The given rows and columns, a record per row, cells as a table file writes them.
std::string copyBlock(const Grid& grid, std::span<const int> rows, std::span<const int> cols);

// A value of a pasted block that no cell took.
struct BlockSkip {
    int row = 0; // grid row (beyond the grid: the row it would have had)
    int col = 0; // grid column, 0 beyond the last column
    Status reason;
};

// Pastes tab-separated text into the grid: record i into rows[i], field j into cols[j] (the
// rows and columns a paste may write, in order, from the cell where it starts). Each value
// is taken as a table import takes it; a read-only cell keeps what it holds, and a value
// beyond the rows or columns or refused by its cell is listed. A text that is not a table
// (a NUL byte, an open quote) pastes nothing and is the single entry. `itemsOf` gives the
// list of a pick-only cell whose items depend on its row (none given, or an empty list: the
// column's items).
std::vector<BlockSkip> pasteBlock(Grid& grid, std::span<const int> rows, std::span<const int> cols,
                                  std::string_view text,
                                  const std::function<std::vector<std::string>(int row, int col)>& itemsOf = {});

// Text indices of the table messages.
namespace text {
inline constexpr int kExportTable = 10400;
inline constexpr int kImportTable = 10401;
inline constexpr int kFileFilter = 10402;
inline constexpr int kReportTitle = 10403;
inline constexpr int kReportIntro = 10404;   // rejected lines, lines of data, file
inline constexpr int kReportLine = 10405;
inline constexpr int kReportReason = 10406;
inline constexpr int kImportRest = 10407;
inline constexpr int kImportNothing = 10408;
inline constexpr int kTooManyRows = 10410;     // rows of the grid
inline constexpr int kNotAnItem = 10411;       // column, value
inline constexpr int kFieldCount = 10412;      // fields, columns
inline constexpr int kNotYesNo = 10413;        // column, value
inline constexpr int kReadOnlyCell = 10414;    // column, value
inline constexpr int kUnknownKeys = 10415;     // keys
inline constexpr int kEmptyFile = 10420;       // file
inline constexpr int kNoKnownKey = 10421;      // file, keys of the grid
inline constexpr int kKeyTwice = 10422;        // file, key
inline constexpr int kNulByte = 10423;         // file, line
inline constexpr int kOpenQuote = 10424;       // file, line
inline constexpr int kTooLarge = 10425;        // file, MB
inline constexpr int kBeyondColumns = 10458;   // value
} // namespace text

} // namespace telvari::tables
