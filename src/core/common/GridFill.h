#pragma once

#include "common/Grid.h"

#include <functional>
#include <optional>
#include <span>

namespace telvari {

// Fill of selected cells of one column; `rows` ascending, the first is the source. Read-only
// cells are passed over and keep what they hold. A check-box cell takes the state, any other
// the text.
void fillDown(Grid& grid, std::span<const int> rows, int col);

// A series of whole numbers down the rows: the first cell's number, then each one a step more.
// The step after a row is what `stepAfter` gives for it (a page whose positions advance by
// each row's size); without it, the difference of the first two cells when both hold a
// number, else 1 (so 10, 12 selected with rows below gives 14, 16, ...). False, and nothing
// changed, when the first cell holds no number.
bool fillSeries(Grid& grid, std::span<const int> rows, int col,
                const std::function<std::optional<int>(int row)>& stepAfter = {});

} // namespace telvari
