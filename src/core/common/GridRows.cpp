/*
 * Finds where a table's list of rows ends and whether typed text lies beyond that end.
 */
#include "common/GridRows.h"

#include "common/Text.h"

namespace telvari {

namespace {
bool isBlank(const std::string& text) { return trimmed(text).empty(); }
} // namespace

int firstBlankRow(const Grid& grid, int key) {
    int r = 1;
    while (r < grid.rowCount() && !isBlank(grid.text(r, key))) ++r;
    return r;
}

std::optional<DroppedRow> firstDroppedRow(const Grid& grid, int key) {
    const int end = firstBlankRow(grid, key);
    // Starts at the blank key row itself: keys in rows 1 to 3 and text only in row 6 give {6, 4}.
    for (int r = end; r < grid.rowCount(); ++r)
        for (int c = 1; c < grid.colCount(); ++c)
            if (grid.editor(c) != CellEditor::DataCheckBox && !isBlank(grid.text(r, c))) return DroppedRow{r, end};
    return std::nullopt;
}

} // namespace telvari
