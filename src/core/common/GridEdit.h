#pragma once

#include "common/Grid.h"

#include <cstddef>
#include <vector>

namespace telvari {

// One user action on a grid, kept so that it can be taken back and done again. It is
// recorded around the change: made from the grid before it (the cells are copied), told
// which rows the change moved, and finished after it, when only what the moves do not
// explain is kept. A row deletion on a full grid so keeps one row, not the grid.
// The header row belongs to no edit (a language switch rewrites it), and the columns of the
// grid must stay the same from start to finish; the row count may change.
class GridEdit {
public:
    explicit GridEdit(const Grid& before);

    // Rows first .. last each moved one place, data columns only: `up` as a deletion at
    // `first` moves them (the row below takes each place), else as an insertion at `first`.
    // Several moves are told in the order they were made.
    void rowsMoved(int first, int last, bool up);
    // Keeps what changed and drops the copy. False when the grid holds what it held before.
    bool finish(const Grid& after);

    // Both need the grid as the edit left it (undo) or as it found it (redo).
    void undo(Grid& grid) const;
    void redo(Grid& grid) const;

    // Whether the edit changes the row count (the view must be reset, not told of cells).
    bool reshapes() const { return rowsBefore_ != rowsAfter_; }
    // The first and last rows the edit touched, for telling a view.
    int firstRow() const { return firstRow_; }
    int lastRow() const { return lastRow_; }
    // The current cell before the change (shown after an undo) and after it (after a redo).
    int rowBefore() const { return rowBefore_; }
    int colBefore() const { return colBefore_; }
    int rowAfter() const { return rowAfter_; }
    int colAfter() const { return colAfter_; }

    // Heap and object bytes the edit holds, roughly, for a memory budget.
    std::size_t bytes() const;

private:
    struct Move {
        int first;
        int last;
        bool up;
    };
    struct Change {
        int row;
        int col;
        Cell before;
        Cell after;
    };
    static void move(Grid& grid, const Move& m, bool forward);
    void write(Grid& grid, bool after) const;

    Grid copy_;
    std::vector<Move> moves_;
    std::vector<Change> changes_;
    int rowsBefore_ = 0;
    int rowsAfter_ = 0;
    int firstRow_ = 0;
    int lastRow_ = -1;
    int rowBefore_ = 0;
    int colBefore_ = 0;
    int rowAfter_ = 0;
    int colAfter_ = 0;
};

} // namespace telvari
