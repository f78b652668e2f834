/*
 * Turns grids into CSV or clipboard text and brings such text back into cells. readTable only
 * parses and judges: it matches columns by key, passes fields through takeValue and gathers rows
 * and rejections, and the grid changes only when applyImport runs. pasteBlock writes cell by cell
 * instead, so one refused value does not hold back its neighbours. Both ways in share takeValue
 * and setValue, and reading and writing share fileValue, so exported text is recognised as
 * unchanged when it returns. Row 0 of a grid holds the headers, so grid row r is entry r - 1 of an
 * import.
 */
#include "tables/TableCodec.h"

#include "common/Text.h"
#include "i18n/TextTable.h"
#include "tables/Csv.h"

#include <algorithm>
#include <optional>

namespace telvari::tables {

namespace {

// The UTF-8 byte-order mark, by which spreadsheets recognise the encoding of an exported file.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Only this editor keeps its state in checked; a data check box keeps it in the cell's text and
// can therefore be empty.
bool realCheckBox(const Grid& grid, int col) { return grid.editor(col) == CellEditor::CheckBox; }

// Empty text matches neither list and gives no answer, so callers that allow an empty cell have to
// test for it first.
std::optional<bool> yesNo(std::string_view value) {
    const std::string v = upperTrimmed(value);
    if (v == "Y" || v == "1" || v == "TRUE" || v == "YES") return true;
    if (v == "N" || v == "0" || v == "FALSE" || v == "NO") return false;
    return std::nullopt;
}

std::string headerOf(const Grid& grid, int col) { return grid.rowCount() > 0 ? grid.text(0, col) : std::string(); }

// The value a cell takes from the file, or the reason it cannot.
std::optional<Status> takeValue(const Grid& grid, int row, int col, std::string& value) {
    const Cell& cell = grid.cell(row, col);
    // Comes before every other test so that what the cell already holds is accepted even if it is
    // read-only or not in the list: a read-only "12" takes "12" and refuses "13". No status means
    // accepted, with value possibly rewritten to its stored form.
    if (value == fileValue(grid, cell, col)) return std::nullopt;
    const std::string header = headerOf(grid, col);
    // Compared as text, before any conversion: a read-only check box holding "Y" refuses "1"
    // although both mean yes.
    if (grid.editor(col) == CellEditor::ReadOnly || cell.readOnly)
        return Status::failure(text::kReadOnlyCell, {header, value});
    switch (grid.editor(col)) {
    case CellEditor::CheckBox:
    case CellEditor::DataCheckBox: {
        // Only a data check box can be emptied; for a real one empty text goes on to yesNo and is
        // refused.
        if (grid.editor(col) == CellEditor::DataCheckBox && trimmed(value).empty()) {
            value.clear();
            return std::nullopt;
        }
        const std::optional<bool> b = yesNo(value);
        if (!b) return Status::failure(text::kNotYesNo, {header, value});
        // setValue compares with exactly "Y", so "true" or "1" has to be rewritten here.
        value = *b ? "Y" : "N";
        return std::nullopt;
    }
    case CellEditor::PickList: {
        const std::vector<std::string>& items = grid.items(col);
        // An empty list restricts nothing. The exact match goes first so that, of two items
        // differing only in letter case, the one written in the file is kept.
        if (items.empty() || value.empty() || std::find(items.begin(), items.end(), value) != items.end())
            return std::nullopt;
        // A spreadsheet may have changed the letter case or added blanks.
        const std::string_view v = trimmed(value);
        const auto it = std::find_if(items.begin(), items.end(),
                                     [v](const std::string& item) { return equalsIgnoringCase(item, v); });
        if (it == items.end()) return Status::failure(text::kNotAnItem, {header, value});
        // The cell gets the list's own spelling: with an item "Auto", the text " auto " is stored
        // as "Auto".
        value = *it;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// A pick-only cell whose list depends on its row takes one of that list's items.
std::optional<Status> rowItem(const Grid& grid, int row, int col, std::string& value,
                              const std::function<std::vector<std::string>(int, int)>& itemsOf) {
    // Nothing to resolve in these cases; no status here is not yet acceptance, as pasteBlock still
    // passes the value to takeValue.
    if (!itemsOf || grid.editor(col) != CellEditor::PickList || value.empty() || value == grid.text(row, col))
        return std::nullopt;
    const std::vector<std::string> items = itemsOf(row, col);
    // Without items for this row the decision is left to takeValue and the column's list.
    if (items.empty()) return std::nullopt;
    const std::string_view v = trimmed(value);
    const auto it = std::find_if(items.begin(), items.end(),
                                 [v](const std::string& item) { return equalsIgnoringCase(item, v); });
    if (it == items.end()) return Status::failure(text::kNotAnItem, {headerOf(grid, col), value});
    value = *it;
    return std::nullopt;
}

// Expects a value that takeValue has accepted: for a real check box any text but "Y" clears it.
void setValue(Grid& grid, int row, int col, const std::string& value) {
    if (realCheckBox(grid, col)) grid.setChecked(row, col, value == "Y");
    else grid.setText(row, col, value);
}

} // namespace

std::string_view fileValue(const Grid& grid, const Cell& cell, int col) {
    // The view points at a literal here and into the cell below, so a view of cell text must not
    // be kept across a change of that cell.
    if (realCheckBox(grid, col)) return cell.checked ? "Y" : "N";
    return cell.text;
}

bool sameAsBlank(const GridTable& t, int row) {
    const Grid& g = *t.grid;
    // Only columns with a key count; a row that differs elsewhere still passes as blank.
    for (const TableColumn& c : t.columns)
        if (fileValue(g, g.cell(row, c.col), c.col) != fileValue(g, t.blank[static_cast<std::size_t>(c.col)], c.col))
            return false;
    return true;
}

std::vector<Cell> blankRowOf(const Grid& reset) {
    std::vector<Cell> row;
    // A grid with nothing but its header row gives default cells, so the result can be indexed by
    // any grid column.
    for (int c = 0; c < reset.colCount(); ++c) row.push_back(reset.rowCount() > 1 ? reset.cell(1, c) : Cell{});
    return row;
}

std::string exportTable(const GridTable& t) {
    const Grid& g = *t.grid;
    std::string out(kBom);
    std::vector<std::string> fields;
    for (const TableColumn& c : t.columns) fields.push_back(c.key);
    appendRecord(out, fields, ',');
    fields.clear();
    for (const TableColumn& c : t.columns) fields.push_back(headerOf(g, c.col));
    // The mark by which readTable tells this line from data; without it the headers would be read
    // as row 1.
    if (!fields.empty()) fields.front().insert(0, "#");
    appendRecord(out, fields, ',');
    // Only trailing blank rows are cut. With data in rows 1 and 4 of 10, rows 1 to 4 are written,
    // since a line's position decides its grid row, and an import resets 5 to 10.
    int last = g.rowCount() - 1;
    while (last >= 1 && sameAsBlank(t, last)) --last;
    for (int r = 1; r <= last; ++r) {
        fields.clear();
        for (const TableColumn& c : t.columns) fields.emplace_back(fileValue(g, g.cell(r, c.col), c.col));
        appendRecord(out, fields, ',');
    }
    return out;
}

TableImport readTable(std::string_view bytes, const GridTable& t, const std::string& fileName) {
    TableImport in;
    const Grid& g = *t.grid;
    // Tested before decoding, so an oversized file is not converted first; the shift by 20 turns
    // bytes into megabytes for the message.
    if (bytes.size() > kMaxTableBytes) {
        in.failure = Status::failure(text::kTooLarge, {fileName, std::to_string(kMaxTableBytes >> 20)});
        return in;
    }
    const std::string text = decodeText(bytes);
    if (trimmed(text).empty()) {
        in.failure = Status::failure(text::kEmptyFile, {fileName});
        return in;
    }
    const char separator = detectSeparator(text);
    const int gridRows = g.rowCount() - 1;
    long long records = 0;
    std::size_t fieldCount = 0;
    bool headersLine = false;
    Rejection beyond{0, 0, Status::failure(text::kTooManyRows, {std::to_string(gridRows)})};
    long long faultLine = 0;
    const CsvFault fault = forEachRecord(
        text, separator,
        [&](long long line, std::vector<std::string>& fields) {
            ++records;
            if (records == 1) {
                std::vector<std::string> unknown;
                for (std::string& f : fields) {
                    const std::string_view key = trimmed(f);
                    const auto it = std::find_if(t.columns.begin(), t.columns.end(),
                                                 [key](const TableColumn& c) { return c.key == key; });
                    if (it == t.columns.end()) {
                        unknown.emplace_back(key);
                        // An out-of-range index holds the place of an unknown key, so that entry f
                        // still belongs to field f of each line.
                        in.columns.push_back(t.columns.size());
                        continue;
                    }
                    const std::size_t k = static_cast<std::size_t>(it - t.columns.begin());
                    // With a known key twice, two fields would compete for one cell, so reading
                    // stops; repeated unknown keys are merely listed.
                    if (std::find(in.columns.begin(), in.columns.end(), k) != in.columns.end()) {
                        in.failure = Status::failure(text::kKeyTwice, {fileName, it->key});
                        return false;
                    }
                    in.columns.push_back(k);
                }
                fieldCount = fields.size();
                // With no key recognised the file does not belong to this grid and fails outright.
                // If only some are unknown, they become a rejection and reading goes on, so that
                // bad data lines are reported as well.
                if (unknown.size() == fields.size()) {
                    std::string keys;
                    for (const TableColumn& c : t.columns) keys += (keys.empty() ? "" : ", ") + c.key;
                    in.failure = Status::failure(text::kNoKnownKey, {fileName, keys});
                    return false;
                }
                if (!unknown.empty()) {
                    std::string names;
                    for (const std::string& k : unknown) names += (names.empty() ? "" : ", ") + k;
                    in.rejected.push_back({line, line, Status::failure(text::kUnknownKeys, {names})});
                }
                return true;
            }
            // Only the second record can be the header line; a "#" at the start of a later one is
            // data.
            if (records == 2 && !fields.empty() && fields.front().starts_with("#")) {
                headersLine = true;
                return true;
            }
            // Grid row by record count, not by line number: with a header line the third record is
            // row 3 - 2 = 1, without one the second is row 2 - 1 = 1.
            const long long row = records - (headersLine ? 2 : 1);
            ++in.lines;
            // Reading continues to count the rest: 13 data lines for 10 rows give 3 refused and
            // one rejection from the 11th to the 13th. These lines get no entry in rows.
            if (row > gridRows) {
                ++in.refused;
                if (beyond.line == 0) beyond.line = line;
                beyond.lastLine = line;
                return true;
            }
            // The entry is added before the line is judged, so that a refused line still occupies
            // its place and later lines keep their grid rows.
            in.rows.emplace_back();
            in.taken.push_back(false);
            // A line with nothing on it is a blank row, whatever the column count.
            if (fields.size() == 1 && fields.front().empty()) fields.assign(fieldCount, std::string());
            // With a different number of fields there is no telling which column each belongs to,
            // so the whole line is refused.
            if (fields.size() != fieldCount) {
                ++in.refused;
                in.rejected.push_back({line, line,
                                       Status::failure(text::kFieldCount, {std::to_string(fields.size()),
                                                                           std::to_string(fieldCount)})});
                return true;
            }
            // Ordered by table column rather than by file column; applyImport relies on that.
            std::vector<std::string> values(t.columns.size());
            for (std::size_t f = 0; f < fields.size(); ++f) {
                const std::size_t k = in.columns[f];
                if (k >= t.columns.size()) continue;
                const int col = t.columns[k].col;
                // The first refused field ends the line, giving one rejection per line. The row
                // limit above guarantees that the grid row exists.
                if (std::optional<Status> why = takeValue(g, static_cast<int>(row), col, fields[f])) {
                    ++in.refused;
                    in.rejected.push_back({line, line, std::move(*why)});
                    return true;
                }
                values[k] = std::move(fields[f]);
            }
            // Stored only once every field has passed, so a taken row is never half filled.
            in.rows.back() = std::move(values);
            in.taken.back() = true;
            return true;
        },
        faultLine);
    if (fault == CsvFault::NulByte) in.failure = Status::failure(text::kNulByte, {fileName, std::to_string(faultLine)});
    if (fault == CsvFault::OpenQuote) in.failure = Status::failure(text::kOpenQuote, {fileName, std::to_string(faultLine)});
    if (!in.failure) {
        // A fault may turn up after many good records; what they gave is dropped so that nobody
        // applies part of a file.
        in.rejected.clear();
        in.rows.clear();
        in.taken.clear();
        return in;
    }
    // Added last, which keeps the rejections in line order, as these lines follow all those that
    // had a row.
    if (beyond.line) in.rejected.push_back(std::move(beyond));
    return in;
}

void applyImport(const TableImport& in, const GridTable& t) {
    if (!in.failure) return;
    Grid& g = *t.grid;
    // Columns the file lacks are skipped below; their values in rows are only empty fillers and
    // would wipe the cells.
    std::vector<bool> inFile(t.columns.size(), false);
    for (const std::size_t k : in.columns)
        if (k < t.columns.size()) inFile[k] = true;
    for (int r = 1; r < g.rowCount(); ++r) {
        const std::size_t i = static_cast<std::size_t>(r - 1);
        // A refused line leaves its grid row as it was, neither overwritten nor reset.
        if (i < in.rows.size() && !in.taken[i]) continue;
        for (std::size_t k = 0; k < t.columns.size(); ++k) {
            if (!inFile[k]) continue;
            const int col = t.columns[k].col;
            if (i < in.rows.size()) {
                setValue(g, r, col, in.rows[i][k]);
            } else {
                // Past the file's last line the row is reset, but just in the file's columns: 4
                // lines for 10 rows blank rows 5 to 10 there.
                const Cell& blank = t.blank[static_cast<std::size_t>(col)];
                if (realCheckBox(g, col)) g.setChecked(r, col, blank.checked);
                else g.setText(r, col, blank.text);
            }
        }
    }
}

std::string copyBlock(const Grid& grid, std::span<const int> rows, std::span<const int> cols) {
    std::string out;
    std::vector<std::string> fields;
    for (int r : rows) {
        fields.clear();
        // No keys, headers or byte-order mark are added, so the text pastes straight into other
        // cells.
        for (int c : cols) fields.emplace_back(fileValue(grid, grid.cell(r, c), c));
        appendRecord(out, fields, '\t');
    }
    return out;
}

std::vector<BlockSkip> pasteBlock(Grid& grid, std::span<const int> rows, std::span<const int> cols,
                                  std::string_view text,
                                  const std::function<std::vector<std::string>(int row, int col)>& itemsOf) {
    std::vector<BlockSkip> skipped;
    // The code below takes the first and last entries of these spans, which must therefore not be
    // empty.
    if (rows.empty() || cols.empty()) return skipped;
    // All records are collected before the first cell is written, so a fault near the end still
    // leaves the grid untouched.
    std::vector<std::vector<std::string>> records;
    long long faultLine = 0;
    const CsvFault fault = forEachRecord(
        text, '\t',
        [&records](long long, std::vector<std::string>& fields) {
            records.push_back(std::move(fields));
            return true;
        },
        faultLine);
    if (fault != CsvFault::None) {
        const int reason = fault == CsvFault::NulByte ? text::kNulByte : text::kOpenQuote;
        skipped.push_back({rows.front(), cols.front(), Status::failure(reason, {std::string(), std::to_string(faultLine)})});
        return skipped;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i >= rows.size()) {
            // Counts on from the last writable row: with rows 3 and 4 and four records, the third
            // is listed as 4 + 1 = 5 and the fourth as 6.
            skipped.push_back({rows.back() + static_cast<int>(i + 1 - rows.size()), 0,
                               Status::failure(text::kTooManyRows, {std::to_string(grid.rowCount() - 1)})});
            continue;
        }
        const int r = rows[i];
        for (std::size_t j = 0; j < records[i].size(); ++j) {
            std::string value = records[i][j];
            if (j >= cols.size()) {
                skipped.push_back({r, 0, Status::failure(text::kBeyondColumns, {value})});
                continue;
            }
            const int c = cols[j];
            // Goes first so that takeValue sees the item in the row list's spelling.
            if (std::optional<Status> refused = rowItem(grid, r, c, value, itemsOf)) {
                skipped.push_back({r, c, std::move(*refused)});
                continue;
            }
            if (std::optional<Status> refused = takeValue(grid, r, c, value)) {
                skipped.push_back({r, c, std::move(*refused)});
                continue;
            }
            // Written at once, so when itemsOf reads the grid for a later field, it finds the
            // cells pasted before it.
            setValue(grid, r, c, value);
        }
    }
    return skipped;
}

} // namespace telvari::tables
