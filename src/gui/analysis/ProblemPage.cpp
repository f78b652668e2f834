/*
 * Moves a grid view to one cell, taking the focus even when the row is missing; row 0 and column 0
 * count as missing.
 */
#include "analysis/ProblemPage.h"

#include "common/GridView.h"

namespace telvari::gui {

void showGridCell(GridView& view, int row, int column) {
    view.setFocus(Qt::OtherFocusReason);
    Grid& grid = view.grid();
    if (row < 1 || row >= grid.rowCount()) return;
    grid.setCurrent(row, column >= 1 && column < grid.colCount() ? column : 1);
    view.showGridCurrent();
    view.scrollTo(view.currentIndex(), QAbstractItemView::PositionAtCenter);
}

} // namespace telvari::gui
