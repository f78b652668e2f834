#pragma once

#include "common/Grid.h"

#include <optional>

namespace telvari {

// The tables of the pages hold a list of rows that ends at the first row whose key cell is
// blank: reading, checking and saving all stop there.

// The first row from 1 whose `key` cell is blank (trimmed empty), or rowCount() when none is.
int firstBlankRow(const Grid& grid, int key);

// A row holding typed cells that saving would drop: the blank key row itself, or a row
// below it.
struct DroppedRow {
    int row;      // the first such row
    int emptyRow; // the blank key row, where the saved list ends
    bool operator==(const DroppedRow&) const = default;
};

// The first row from the end of the list on with any non-blank text right of the numbers
// column, hidden columns included. Check boxes do not count: they always hold a state, and a
// row that only says whether it is switched on is no content. Every other cell of the pages
// with a key starts blank, so a non-blank one was typed.
std::optional<DroppedRow> firstDroppedRow(const Grid& grid, int key);

} // namespace telvari
