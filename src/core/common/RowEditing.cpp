#include "common/RowEditing.h"

#include "app/Shell.h"
#include "common/Text.h"

#include <algorithm>

namespace telvari {

namespace {

constexpr int kTextRowUsed = 900;
constexpr int kTextWrongWidth = 901;
constexpr int kTextNothingCopied = 902;

bool blankOnly(const std::string& text) { return trimmed(text).empty(); }

// Moves the texts of row `from` into row `to`, columns 1 .. colCount()-1, hidden ones too.
void moveTexts(Grid& grid, int from, int to) {
    for (int c = 1; c < grid.colCount(); ++c) grid.cell(to, c).text = std::move(grid.cell(from, c).text);
}

// Copies a check-box family cell: the state when the source has a check box, else the
// text; then the read-only mark. The source keeps its text: where the neighbouring row has
// a check box in this column, nothing overwrites it afterwards.
void copyCheckCell(Grid& grid, int from, int to, int col) {
    const Cell& src = grid.cell(from, col);
    Cell& dst = grid.cell(to, col);
    if (src.hasCheckBox) {
        if (dst.hasCheckBox) dst.checked = src.checked;
    } else {
        dst.text = src.text;
    }
    dst.readOnly = src.readOnly;
}

void blankCheckRow(Grid& grid, int row, bool markFirst, bool readOnly) {
    for (int c = 1; c < grid.colCount(); ++c) {
        Cell& x = grid.cell(row, c);
        if (x.hasCheckBox)
            x.checked = markFirst && c == 1;
        else
            x.text.clear();
        x.readOnly = readOnly;
    }
}

// The refusals that every paste checks first: nothing copied on this grid, or a clipboard
// row of another width than the `width` data columns the paste writes.
bool clipboardFits(Shell& shell, Asker& asker, bool copied, std::size_t width) {
    if (!copied) {
        asker.error(shell.texts[kTextNothingCopied]);
        return false;
    }
    if (width != shell.rowClipboard.texts.size()) {
        asker.error(shell.texts[kTextWrongWidth]);
        return false;
    }
    return true;
}

bool overwriteAllowed(Shell& shell, Asker& asker, bool rowUsed) {
    return !rowUsed || asker.confirm(shell.texts[kTextRowUsed]);
}

} // namespace

void Copy_Row(Shell& shell, const Grid& grid, int row) {
    auto& texts = shell.rowClipboard.texts;
    texts.clear();
    for (int c : grid.visibleDataColumns()) texts.push_back(grid.text(row, c));
}

bool Paste_Row(Shell& shell, Asker& asker, Grid& grid, int row, bool copied) {
    const std::vector<int> columns = grid.visibleDataColumns();
    if (!clipboardFits(shell, asker, copied, columns.size())) return false;
    bool used = false;
    for (std::size_t i = 0; i < columns.size() && !used; ++i)
        used = grid.editor(columns[i]) != CellEditor::DataCheckBox && !blankOnly(grid.text(row, columns[i]));
    if (!overwriteAllowed(shell, asker, used)) return false;
    for (std::size_t i = 0; i < columns.size(); ++i) grid.setText(row, columns[i], shell.rowClipboard.texts[i]);
    return true;
}

void Delete_Row(int row, Grid& grid) {
    const int last = grid.rowCount() - 1;
    for (int r = row; r < last; ++r) moveTexts(grid, r + 1, r);
    for (int c = 1; c < grid.colCount(); ++c) grid.cell(last, c).text.clear();
}

void Insert_Row(int row, Grid& grid, bool markFirst) {
    for (int r = grid.rowCount() - 2; r >= row; --r) moveTexts(grid, r, r + 1);
    for (int c = 1; c < grid.colCount(); ++c) grid.cell(row, c).text.clear();
    if (markFirst && grid.colCount() > 1) grid.cell(row, 1).text.assign(1, 'Y');
}

void Copy_Row_Check(Shell& shell, const Grid& grid, int row) {
    auto& clip = shell.rowClipboard;
    clip.texts.clear();
    clip.fromCheckBox.clear();
    for (int c = 1; c < grid.colCount(); ++c) {
        const Cell& x = grid.cell(row, c);
        clip.fromCheckBox.push_back(x.hasCheckBox);
        clip.texts.push_back(x.hasCheckBox ? (x.checked ? "Y" : "N") : x.text);
    }
}

bool Paste_Row_Check(Shell& shell, Asker& asker, Grid& grid, int row, bool copied) {
    const int n = grid.colCount();
    if (!clipboardFits(shell, asker, copied, static_cast<std::size_t>(std::max(n - 1, 0)))) return false;
    bool used = false;
    for (int c = 1; c < n && !used; ++c) {
        const Cell& x = grid.cell(row, c);
        used = !x.hasCheckBox && !x.text.empty();
    }
    if (!overwriteAllowed(shell, asker, used)) return false;
    const auto& clip = shell.rowClipboard;
    for (int c = 1; c < n; ++c) {
        const auto i = static_cast<std::size_t>(c - 1);
        // A plain copy leaves the marks of an earlier check-box copy, which may be shorter
        // than the row now held; a missing mark means a text.
        const bool fromCheckBox = i < clip.fromCheckBox.size() && clip.fromCheckBox[i];
        if (fromCheckBox)
            grid.setChecked(row, c, clip.texts[i] == "Y");
        else
            grid.setText(row, c, clip.texts[i]);
    }
    return true;
}

void Delete_Row_Check(int row, Grid& grid, bool markFirst) {
    const int last = grid.rowCount() - 1;
    for (int r = row; r < last; ++r)
        for (int c = 1; c < grid.colCount(); ++c) copyCheckCell(grid, r + 1, r, c);
    blankCheckRow(grid, last, markFirst, true);
}

void Insert_Row_Check(int row, Grid& grid, bool markFirst) {
    for (int r = grid.rowCount() - 2; r >= row; --r)
        for (int c = 1; c < grid.colCount(); ++c) copyCheckCell(grid, r, r + 1, c);
    blankCheckRow(grid, row, markFirst, false);
}

bool Auto_Size_Column(const Shell& shell, int row, int /*col*/) {
    return shell.settings.doubleClickAutoSize && row == 0;
}

void Jump_Next_Cell(const Shell& shell, Grid& grid, int& key) {
    if (!shell.settings.enableJumpFieldTables || key != kKeyEnter) return;
    const int row = grid.currentRow();
    const int col = grid.currentCol();
    const std::vector<int> columns = grid.visibleDataColumns();
    if (row > 0 && col > 0 && !columns.empty()) {
        // From a hidden current column too, the next cell is the first visible one after it.
        const auto next = std::upper_bound(columns.begin(), columns.end(), col);
        if (next != columns.end())
            grid.setCurrent(row, *next);
        else
            grid.setCurrent(row == grid.rowCount() - 1 ? 1 : row + 1, columns.front());
    }
    key = 0;
}

} // namespace telvari
