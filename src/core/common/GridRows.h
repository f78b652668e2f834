#pragma once

#include "common/Grid.h"

#include <optional>

namespace telvari {

// The tables of the pages hold a list of rows that ends at the first row whose key cell is
// blank: reading, checking and saving all stop there.

// The first row from 1 whose `key` cell is blank (trimmed empty), or rowCount() when none is.
int firstBlankRow(const Grid& grid, int key);

// A filled row that saving would drop, because it lies below the first row whose key cell
// is blank.
struct DroppedRow {
    int row;      // the first such filled row
    int emptyRow; // the blank key row above it, where the saved list ends
    bool operator==(const DroppedRow&) const = default;
};

// The first row below the end of the list with any non-blank text right of the numbers
// column, hidden columns included. Data check boxes do not count: they always hold "Y" or
// "N", and a row that only says whether it is switched on is no content.
std::optional<DroppedRow> firstFilledBelow(const Grid& grid, int key);

} // namespace telvari
