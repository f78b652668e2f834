#pragma once

#include "common/Grid.h"

#include <string>

namespace telvari {

class Shell;

// What the row routines need of a screen: an error box and a Yes/No question.
class Asker {
public:
    virtual ~Asker() = default;
    virtual void error(const std::string& text) = 0;
    // True for Yes.
    virtual bool confirm(const std::string& text) = 0;
};

// Row routines shared by the table pages. Column 0 (the row numbers) is never touched and
// row 0 is never a target. They work on the row clipboard of `shell`, which every grid of
// every page shares, and take their message texts from its text table.
//
// Plain family, for grids of text cells: copy and paste take the visible data columns in
// order (the clipboard holds only those, and a hidden cell is left alone); delete and insert
// take every column, so hidden cells move with their rows.
void Copy_Row(Shell& shell, const Grid& grid, int row);
// Returns true when the row was pasted. `copied` is the page's own flag that a row was
// copied on this grid.
bool Paste_Row(Shell& shell, Asker& asker, Grid& grid, int row, bool copied);
void Delete_Row(int row, Grid& grid);
// With `markFirst` column 1 of the opened row receives "Y".
void Insert_Row(int row, Grid& grid, bool markFirst);

// Check-box family, for grids whose cells may carry a check box and a read-only mark;
// every routine takes every column, hidden or not.
void Copy_Row_Check(Shell& shell, const Grid& grid, int row);
bool Paste_Row_Check(Shell& shell, Asker& asker, Grid& grid, int row, bool copied);
// The rows below move up with their read-only marks; the vacated last row ends read-only,
// its check boxes unchecked (column 1 checked with `markFirst`).
void Delete_Row_Check(int row, Grid& grid, bool markFirst);
// The rows from `row` down move one down (the last one is lost); the opened row ends
// empty and editable, its check boxes unchecked (column 1 checked with `markFirst`).
void Insert_Row_Check(int row, Grid& grid, bool markFirst);

// Key code of Enter as the pages see it.
inline constexpr int kKeyEnter = 13;

// True when a double-click on cell (row, col) should size that column to its contents:
// only on the header row and only while the user's option for it is on.
bool Auto_Size_Column(const Shell& shell, int row, int col);

// Enter moves the current cell to the next visible data column (after the last one, to the
// first visible one of the next row; after the last row, to row 1) while the user's option
// for it is on, and is then swallowed: `key` becomes 0. Any other key, or Enter with the
// option off, is left as it is.
void Jump_Next_Cell(const Shell& shell, Grid& grid, int& key);

} // namespace telvari
