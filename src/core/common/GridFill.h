#pragma once

#include "common/Grid.h"

#include <span>

namespace telvari {

// Fill of selected cells of one column; `rows` ascending, the first is the source. Read-only
// cells are passed over and keep what they hold. A check-box cell takes the state, any other
// the text.
void fillDown(Grid& grid, std::span<const int> rows, int col);

// A series of whole numbers down the rows: the first cell's number, then each one a step more;
// the step is the difference of the first two cells when both hold a number, else 1 (so
// 10, 12 selected with rows below gives 14, 16, ...). False, and nothing changed, when the
// first cell holds no number.
bool fillSeries(Grid& grid, std::span<const int> rows, int col);

} // namespace telvari
