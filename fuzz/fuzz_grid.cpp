// The row routines driven by a sequence of operations read from the input, on a grid of
// each family whose hidden columns (one in the middle at first) change at random. Whatever
// the sequence: the numbers column and the header stay, the grid keeps its shape, a
// check-box cell keeps its check box, a plain copy holds the visible columns only, and Enter
// never lands on a hidden column.
#include "FuzzSupport.h"
#include "app/Shell.h"
#include "common/Grid.h"
#include "common/RowEditing.h"

using namespace telvari;

namespace {

struct ScriptedAsker final : Asker {
    bool answer = false;
    void error(const std::string&) override {}
    bool confirm(const std::string&) override { return answer; }
};

Grid makeGrid(bool checkFamily) {
    Grid g(9, 7);
    g.numberRows();
    for (int c = 0; c < g.colCount(); ++c) g.setText(0, c, "H" + std::to_string(c));
    g.setHidden(3, true);
    g.setHidden(6, true);
    if (checkFamily) {
        g.setEditor(1, CellEditor::CheckBox);
        g.addCheckBox(3, 2, true); // a check box inside a text column
    } else {
        g.setEditor(2, CellEditor::DataCheckBox);
    }
    return g;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Shell shell("/nonexistent-program-folder");
    static bool textsReady = false;
    if (!textsReady) {
        shell.texts.Set_Default_Texts();
        textsReady = true;
    }
    shell.rowClipboard = {};
    ScriptedAsker asker;
    Grid grids[2] = {makeGrid(false), makeGrid(true)};
    for (std::size_t i = 0; i + 2 < size; i += 3) {
        const int op = data[i] % 10;
        Grid& g = grids[data[i] / 10 % 2];
        const bool check = &g == &grids[1];
        const int row = 1 + data[i + 1] % (g.rowCount() - 1);
        const int col = 1 + data[i + 2] % (g.colCount() - 1);
        asker.answer = data[i + 2] & 1;
        switch (op) {
        case 0:
            if (check) {
                Copy_Row_Check(shell, g, row);
            } else {
                Copy_Row(shell, g, row);
                if (shell.rowClipboard.texts.size() != g.visibleDataColumns().size()) broken("a copy took a hidden column");
            }
            break;
        case 1: check ? (void)Paste_Row_Check(shell, asker, g, row, data[i + 1] & 1)
                      : (void)Paste_Row(shell, asker, g, row, data[i + 1] & 1); break;
        case 2: check ? Delete_Row_Check(row, g, asker.answer) : Delete_Row(row, g); break;
        case 3: check ? Insert_Row_Check(row, g, asker.answer) : Insert_Row(row, g, asker.answer); break;
        case 4: g.setText(row, col, std::string(data[i + 2] % 5, static_cast<char>('a' + data[i + 1] % 26))); break;
        case 5: g.setReadOnly(row, col, !g.readOnly(row, col)); break;
        case 6: g.setChecked(row, col, !g.checked(row, col)); break;
        case 7: { int key = data[i + 1] % 2 ? kKeyEnter : 9; shell.settings.enableJumpFieldTables = data[i + 2] & 2;
                  g.setCurrent(row, col % g.colCount()); Jump_Next_Cell(shell, g, key);
                  if (key == 0 && g.currentCol() > 0 && g.hidden(g.currentCol()) && !g.visibleDataColumns().empty())
                      broken("Enter moved onto a hidden column");
                  break; }
        case 8: g.setHidden(col, !g.hidden(col)); break;
        default: (void)Auto_Size_Column(shell, data[i + 1] % 3, col); break;
        }
        if (g.currentRow() < 0 || g.currentRow() >= g.rowCount() || g.currentCol() < 0 || g.currentCol() >= g.colCount())
            broken("the current cell left the grid");
    }
    for (Grid& g : grids) {
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.text(r, 0) != std::to_string(r)) broken("a row number moved");
        for (int c = 0; c < g.colCount(); ++c)
            if (g.text(0, c) != "H" + std::to_string(c)) broken("a header changed");
    }
    for (int r = 1; r < grids[1].rowCount(); ++r)
        if (!grids[1].hasCheckBox(r, 1)) broken("a check-box cell lost its check box");
    return 0;
}
