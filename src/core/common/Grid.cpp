#include "common/Grid.h"

#include <stdexcept>

namespace telvari {

Grid::Grid(int rows, int visibleColumns, int hiddenColumns) { resize(rows, visibleColumns, hiddenColumns); }

void Grid::resize(int rows, int visibleColumns, int hiddenColumns) {
    if (rows < 0 || visibleColumns < 0 || hiddenColumns < 0) throw std::invalid_argument("negative grid size");
    rows_ = rows;
    visible_ = visibleColumns;
    hidden_ = hiddenColumns;
    cells_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(allColCount()), Cell{});
    columns_.assign(static_cast<std::size_t>(allColCount()), Column{});
    currentRow_ = rows > 1 ? 1 : 0;
    currentCol_ = visibleColumns > 1 ? 1 : 0;
}

std::size_t Grid::index(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= allColCount()) throw std::out_of_range("grid cell outside the grid");
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(allColCount()) + static_cast<std::size_t>(col);
}

std::size_t Grid::checkedCol(int col) const {
    if (col < 0 || col >= allColCount()) throw std::out_of_range("grid column outside the grid");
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
    if (allColCount() == 0) return;
    for (int r = 1; r < rows_; ++r) cell(r, 0).text = std::to_string(r);
}

void Grid::clearBody() {
    for (int r = 1; r < rows_; ++r)
        for (int c = 1; c < allColCount(); ++c) {
            Cell& x = cell(r, c);
            x.text.clear();
            x.checked = false;
            x.readOnly = false;
        }
}

} // namespace telvari
