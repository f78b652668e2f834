#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace telvari {

// How the cells of a column are edited.
enum class CellEditor : std::uint8_t {
    ReadOnly,     // shown, never edited
    Text,         // free text
    PickList,     // drop-down list; only its items can be chosen
    EditList,     // drop-down list that also takes typed text
    DataCheckBox, // check box whose state is stored as the cell text "Y" / "N"
    CheckBox,     // real check-box cells (the cell's check box and state)
};

// One cell. Kept small and flat: the text is the only thing that may own heap memory.
struct Cell {
    std::string text;
    bool hasCheckBox = false;
    bool checked = false;
    bool readOnly = false;
};

// A table of cells with a header row (row 0) and a fixed numbers column (column 0).
// Any data column may be hidden: it keeps its cells under its own number and moves with
// the rows, but is not shown and the visible-only routines pass over it. Rows and columns
// count from 0; every accessor takes (row, column) and throws std::out_of_range outside
// the grid.
class Grid {
public:
    Grid() = default;
    Grid(int rows, int columns);

    // Re-dimensions the grid; every cell and column setting is lost (all columns shown).
    void resize(int rows, int columns);
    // Changes the number of rows and keeps the columns with their settings: the rows that
    // stay keep their cells, new rows are empty (with the check boxes of CheckBox columns).
    void setRowCount(int rows);

    int rowCount() const { return rows_; }
    // All columns, hidden ones included.
    int colCount() const { return cols_; }

    bool hidden(int col) const { return columns_[checkedCol(col)].hidden; }
    // May change at any time; the cells stay. The numbers column cannot be hidden
    // (std::invalid_argument).
    void setHidden(int col, bool hidden);
    // The data columns (from 1) that are not hidden, in order.
    std::vector<int> visibleDataColumns() const;

    Cell& cell(int row, int col) { return cells_[index(row, col)]; }
    const Cell& cell(int row, int col) const { return cells_[index(row, col)]; }

    const std::string& text(int row, int col) const { return cell(row, col).text; }
    void setText(int row, int col, std::string text) { cell(row, col).text = std::move(text); }

    bool hasCheckBox(int row, int col) const { return cell(row, col).hasCheckBox; }
    bool checked(int row, int col) const { return cell(row, col).checked; }
    void addCheckBox(int row, int col, bool checked);
    void removeCheckBox(int row, int col);
    // Sets the state of a cell's check box; a cell without one is left alone.
    void setChecked(int row, int col, bool checked);

    bool readOnly(int row, int col) const { return cell(row, col).readOnly; }
    void setReadOnly(int row, int col, bool readOnly) { cell(row, col).readOnly = readOnly; }

    // Editor of a column and the items of its drop-down list. Making a column CheckBox
    // puts an unchecked check box into each of its cells below the header.
    void setEditor(int col, CellEditor editor, std::vector<std::string> items = {});
    CellEditor editor(int col) const { return columns_[checkedCol(col)].editor; }
    const std::vector<std::string>& items(int col) const { return columns_[checkedCol(col)].items; }
    // The most characters a user may type into a cell of the column; 0 for no limit. Text
    // put in by the program (a file, a paste of a row) is not cut.
    void setMaxLength(int col, int length) { columns_[checkedCol(col)].maxLength = length; }
    int maxLength(int col) const { return columns_[checkedCol(col)].maxLength; }

    // The current (selected) cell.
    int currentRow() const { return currentRow_; }
    int currentCol() const { return currentCol_; }
    void setCurrent(int row, int col);

    // Writes 1 .. rowCount()-1 into column 0.
    void numberRows();
    // Empties every cell below the header and right of the numbers column: no text,
    // check boxes unchecked, no read-only mark. Which cells carry a check box is kept.
    void clearBody();

private:
    struct Column {
        CellEditor editor = CellEditor::Text;
        std::vector<std::string> items;
        bool hidden = false;
        int maxLength = 0;
    };
    std::size_t index(int row, int col) const;
    std::size_t checkedCol(int col) const;

    int rows_ = 0;
    int cols_ = 0;
    int currentRow_ = 0;
    int currentCol_ = 0;
    std::vector<Cell> cells_; // row after row, colCount() cells each
    std::vector<Column> columns_;
};

} // namespace telvari
