/*
 * Records one edit of a grid as row moves plus the cells they do not explain, so that it can be
 * undone and redone without keeping two whole grids. The constructor copies the grid before the
 * edit, rowsMoved notes moves while it happens, and finish compares and drops the copy. undo and
 * redo then apply the record in opposite orders, and expect the grid in the state the other one
 * left.
 */
#include "common/GridEdit.h"

#include <algorithm>
#include <utility>

namespace telvari {

namespace {

bool same(const Cell& a, const Cell& b) {
    return a.text == b.text && a.hasCheckBox == b.hasCheckBox && a.checked == b.checked && a.readOnly == b.readOnly;
}

// Estimates what a text owns outside the cell: the capacity and its terminator.
std::size_t heapBytes(const Cell& cell) {
    // Short texts live inside the string itself.
    return cell.text.capacity() > std::string().capacity() ? cell.text.capacity() + 1 : 0;
}

void putCurrent(Grid& grid, int row, int col) {
    // setCurrent throws outside the grid, so a position that no longer fits is skipped.
    if (row >= 0 && row < grid.rowCount() && col >= 0 && col < grid.colCount()) grid.setCurrent(row, col);
}

} // namespace

GridEdit::GridEdit(const Grid& before)
    : copy_(before), rowsBefore_(before.rowCount()), rowBefore_(before.currentRow()), colBefore_(before.currentCol()) {}

void GridEdit::rowsMoved(int first, int last, bool up) {
    if (first < last) moves_.push_back({first, last, up});
}

void GridEdit::move(Grid& grid, const Move& m, bool forward) {
    const int cols = grid.colCount();
    // Swapping neighbours carries one row across the range and shifts the others by one. Rows 2 to
    // 4 holding A, B, C become B, C, A when moved up; the same move with forward false takes the
    // other branch and restores A, B, C. Column 0 is left out, so the row numbers stay in place.
    if (m.up == forward) {
        for (int r = m.first; r < m.last; ++r)
            for (int c = 1; c < cols; ++c) std::swap(grid.cell(r, c), grid.cell(r + 1, c));
    } else {
        for (int r = m.last; r > m.first; --r)
            for (int c = 1; c < cols; ++c) std::swap(grid.cell(r, c), grid.cell(r - 1, c));
    }
}

bool GridEdit::finish(const Grid& after) {
    rowsAfter_ = after.rowCount();
    rowAfter_ = after.currentRow();
    colAfter_ = after.currentCol();
    const int cols = after.colCount();
    const int common = std::min(rowsBefore_, rowsAfter_);
    bool changed = rowsBefore_ != rowsAfter_;
    // Compares content, not recorded moves: rows moved and moved back, or moves among equal rows,
    // count as no change. The header is not compared, and both grids are taken to have the same
    // columns.
    for (int r = 1; r < common && !changed; ++r)
        for (int c = 0; c < cols && !changed; ++c) changed = !same(copy_.cell(r, c), after.cell(r, c));

    if (changed) {
        if (reshapes())
            moves_.clear();
        else
            for (const Move& m : moves_) move(copy_, m, true);
        // What the moves do not explain, and every row only one side has.
        for (int r = 1; r < std::max(rowsBefore_, rowsAfter_); ++r)
            for (int c = 0; c < cols; ++c) {
                const Cell none;
                const Cell& b = r < rowsBefore_ ? copy_.cell(r, c) : none;
                const Cell& a = r < rowsAfter_ ? after.cell(r, c) : none;
                // Rows present on one side only are stored even when empty. Going from 5 rows to 7
                // stores rows 5 and 6 with blank before cells.
                if (r < common && same(b, a)) continue;
                changes_.push_back({r, c, b, a});
            }
        changes_.shrink_to_fit();
        for (const Change& x : changes_) {
            // A last row below the first means that the range is still empty.
            firstRow_ = lastRow_ < firstRow_ ? x.row : std::min(firstRow_, x.row);
            lastRow_ = std::max(lastRow_, x.row);
        }
        for (const Move& m : moves_) {
            firstRow_ = lastRow_ < firstRow_ ? m.first : std::min(firstRow_, m.first);
            lastRow_ = std::max(lastRow_, m.last);
        }
    } else {
        moves_.clear();
    }
    moves_.shrink_to_fit();
    copy_ = Grid();
    return changed;
}

void GridEdit::write(Grid& grid, bool after) const {
    const int rows = after ? rowsAfter_ : rowsBefore_;
    // Rows the target side lacks are skipped, as the grid has already been cut to its size.
    for (const Change& x : changes_)
        if (x.row < rows) grid.cell(x.row, x.col) = after ? x.after : x.before;
}

void GridEdit::undo(Grid& grid) const {
    if (reshapes()) grid.setRowCount(rowsBefore_);
    // Cells first, then the moves from last to first: the stored cells fit the moved layout. The
    // row count comes before both, so that restored rows exist.
    write(grid, false);
    for (auto m = moves_.rbegin(); m != moves_.rend(); ++m) move(grid, *m, false);
    putCurrent(grid, rowBefore_, colBefore_);
}

void GridEdit::redo(Grid& grid) const {
    if (reshapes()) grid.setRowCount(rowsAfter_);
    for (const Move& m : moves_) move(grid, m, true);
    write(grid, true);
    putCurrent(grid, rowAfter_, colAfter_);
}

std::size_t GridEdit::bytes() const {
    // Counts capacity rather than size, since that is the memory held.
    std::size_t n = sizeof(*this) + moves_.capacity() * sizeof(Move) + changes_.capacity() * sizeof(Change);
    for (const Change& x : changes_) n += heapBytes(x.before) + heapBytes(x.after);
    return n;
}

} // namespace telvari
