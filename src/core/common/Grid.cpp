/*
 * Holds a table of cells in one flat vector, row after row, beside a vector of column settings.
 * Cell access goes through index() and column access through checkedCol(), which throw instead of
 * reaching outside. The vectors must keep matching rows_ and cols_, so the sizes change only in
 * resize and setRowCount. Row 0 and column 0 are headings, which is why the loops over data start
 * at 1.
 */
#include "common/Grid.h"

#include <algorithm>
#include <stdexcept>

namespace telvari {

Grid::Grid(int rows, int columns) { resize(rows, columns); }

void Grid::resize(int rows, int columns) {
    if (rows < 0 || columns < 0) throw std::invalid_argument("negative grid size");
    rows_ = rows;
    cols_ = columns;
    cells_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), Cell{});
    columns_.assign(static_cast<std::size_t>(columns), Column{});
    // The selection starts on the first data cell, or at 0 where only the heading exists.
    currentRow_ = rows > 1 ? 1 : 0;
    currentCol_ = columns > 1 ? 1 : 0;
}

void Grid::setRowCount(int rows) {
    if (rows < 0) throw std::invalid_argument("negative grid size");
    const int old = rows_;
    rows_ = rows;
    // Cells lie row after row and the column count stays, so growing or cutting the end leaves the
    // remaining cells in place.
    cells_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols_), Cell{});
    for (int c = 0; c < cols_; ++c)
        if (columns_[static_cast<std::size_t>(c)].editor == CellEditor::CheckBox)
            for (int r = std::max(old, 1); r < rows_; ++r) addCheckBox(r, c, false);
    if (currentRow_ >= rows_) currentRow_ = rows_ > 1 ? 1 : 0;
}

void Grid::setHidden(int col, bool hidden) {
    Column& column = columns_[checkedCol(col)];
    if (col == 0 && hidden) throw std::invalid_argument("the numbers column cannot be hidden");
    column.hidden = hidden;
}

std::vector<int> Grid::visibleDataColumns() const {
    std::vector<int> out;
    for (int c = 1; c < cols_; ++c)
        if (!columns_[static_cast<std::size_t>(c)].hidden) out.push_back(c);
    return out;
}

std::size_t Grid::index(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) throw std::out_of_range("grid cell outside the grid");
    // In a grid of 4 columns, row 2, column 3 is cell 2 * 4 + 3 = 11.
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col);
}

std::size_t Grid::checkedCol(int col) const {
    if (col < 0 || col >= cols_) throw std::out_of_range("grid column outside the grid");
    return static_cast<std::size_t>(col);
}

void Grid::addCheckBox(int row, int col, bool state) {
    Cell& c = cell(row, col);
    c.hasCheckBox = true;
    c.checked = state;
}

void Grid::removeCheckBox(int row, int col) {
    Cell& c = cell(row, col);
    c.hasCheckBox = false;
    // Clearing the state too keeps a cell without a check box from reading as checked.
    c.checked = false;
}

void Grid::setChecked(int row, int col, bool state) {
    Cell& c = cell(row, col);
    if (c.hasCheckBox) c.checked = state;
}

void Grid::setEditor(int col, CellEditor editor, std::vector<std::string> items) {
    Column& column = columns_[checkedCol(col)];
    column.editor = editor;
    column.items = std::move(items);
    if (editor == CellEditor::CheckBox)
        for (int r = 1; r < rows_; ++r) addCheckBox(r, col, false);
}

void Grid::setCurrent(int row, int col) {
    index(row, col); // range check
    currentRow_ = row;
    currentCol_ = col;
}

void Grid::numberRows() {
    // Without columns there is no column 0, and cell() would throw.
    if (cols_ == 0) return;
    for (int r = 1; r < rows_; ++r) cell(r, 0).text = std::to_string(r);
}

void Grid::clearBody() {
    for (int r = 1; r < rows_; ++r)
        for (int c = 1; c < cols_; ++c) {
            Cell& x = cell(r, c);
            x.text.clear();
            x.checked = false;
            x.readOnly = false;
        }
}

} // namespace telvari
