/*
 * Copies or counts up cell values within one column of a grid; both fills take the first row as
 * the source and ask `writable` before they touch a later cell.
 */
#include "common/GridFill.h"

#include "common/IntConv.h"


namespace telvari {

namespace {

bool writable(const Grid& grid, int row, int col) {
    return !grid.readOnly(row, col) && grid.editor(col) != CellEditor::ReadOnly;
}

} // namespace

void fillDown(Grid& grid, std::span<const int> rows, int col) {
    if (rows.size() < 2) return;
    const Cell source = grid.cell(rows.front(), col);
    for (int r : rows.subspan(1)) {
        if (!writable(grid, r, col)) continue;
        Cell& cell = grid.cell(r, col);
        // Only the exact text "Y" checks a box; "y" or "1" unchecks it.
        if (cell.hasCheckBox)
            cell.checked = source.hasCheckBox ? source.checked : source.text == "Y";
        else
            cell.text = source.hasCheckBox ? (source.checked ? "Y" : "N") : source.text;
    }
}

bool fillSeries(Grid& grid, std::span<const int> rows, int col, const std::function<std::optional<int>(int row)>& stepAfter) {
    if (rows.empty()) return false;
    const std::optional<int> first = strToInt(grid.text(rows.front(), col));
    if (!first) return false;
    long long step = 1;
    if (rows.size() > 1)
        if (const std::optional<int> second = strToInt(grid.text(rows[1], col))) step = *second - *first;
    long long value = *first;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::optional<int> own = stepAfter ? stepAfter(rows[i - 1]) : std::nullopt;
        // Advances even when the row below is passed over, so 10, 12, a read-only row and one more
        // row give the last one 16, not 14.
        value += own ? *own : step;
        if (writable(grid, rows[i], col) && !grid.hasCheckBox(rows[i], col)) grid.setText(rows[i], col, std::to_string(value));
    }
    return true;
}

} // namespace telvari
