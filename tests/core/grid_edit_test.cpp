#include "app/Shell.h"
#include "common/Grid.h"
#include "common/GridEdit.h"
#include "common/GridFill.h"
#include "common/RowEditing.h"
#include "tables/TableCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace telvari;

namespace grid_edit_test {

enum class Family { Plain, CheckBox };

struct YesAsker final : Asker {
    void error(const std::string&) override {}
    bool confirm(const std::string&) override { return true; }
};

// A grid of each family as the pages build them: a data check box, a pick-only list and text
// columns; the check-box family with real check boxes and read-only rows at the end.
Grid makeGrid(Family family) {
    Grid g(24, 6);
    g.numberRows();
    g.setEditor(2, CellEditor::PickList, {"Off", "Low", "High"});
    if (family == Family::CheckBox) {
        g.setEditor(1, CellEditor::CheckBox);
        for (int r = 20; r < g.rowCount(); ++r)
            for (int c = 1; c < g.colCount(); ++c) g.setReadOnly(r, c, true);
    } else {
        g.setEditor(1, CellEditor::DataCheckBox);
        g.setHidden(5, true);
    }
    for (int r = 1; r < 20; ++r) {
        g.setText(r, 3, "T" + std::to_string(r));
        g.setText(r, 4, std::to_string(r * 2));
        g.setText(r, 5, r % 3 ? "hidden" : "");
    }
    return g;
}

bool sameCells(const Grid& a, const Grid& b) {
    if (a.rowCount() != b.rowCount() || a.colCount() != b.colCount()) return false;
    for (int r = 0; r < a.rowCount(); ++r)
        for (int c = 0; c < a.colCount(); ++c) {
            const Cell &x = a.cell(r, c), &y = b.cell(r, c);
            if (x.text != y.text || x.hasCheckBox != y.hasCheckBox || x.checked != y.checked || x.readOnly != y.readOnly)
                return false;
        }
    return a.currentRow() == b.currentRow() && a.currentCol() == b.currentCol();
}

// One random user action, done as the grid views do it: recorded around the change.
class Editor {
public:
    Editor(Family family, unsigned seed) : family_(family), random_(seed) { shell_.texts.Set_Default_Texts(); }

    void act(Grid& g, std::vector<GridEdit>& done) {
        const int last = g.rowCount() - 1;
        const int row = pick(1, last), col = pick(1, g.colCount() - 1);
        g.setCurrent(row, col);
        GridEdit edit(g);
        const bool check = family_ == Family::CheckBox;
        switch (pick(0, 9)) {
        case 0: // typing, or a pick from a list
            g.setText(row, col, pick(0, 3) ? "v" + std::to_string(pick(0, 99)) : std::string());
            break;
        case 1: // a click on a check box
            if (g.hasCheckBox(row, col)) g.setChecked(row, col, !g.checked(row, col));
            else g.setText(row, 1, g.text(row, 1) == "Y" ? "N" : "Y");
            break;
        case 2: // Delete Row
            if (check) Delete_Row_Check(row, g, pick(0, 1));
            else Delete_Row(row, g);
            edit.rowsMoved(row, last, true);
            break;
        case 3: // Insert Row
            if (check) Insert_Row_Check(row, g, pick(0, 1));
            else Insert_Row(row, g, pick(0, 1));
            edit.rowsMoved(row, last, false);
            break;
        case 4: { // Delete Row on several selected rows, the lowest first
            std::vector<int> rows{row, pick(1, last), pick(1, last)};
            std::sort(rows.rbegin(), rows.rend());
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
            for (int r : rows) {
                if (check) Delete_Row_Check(r, g, false);
                else Delete_Row(r, g);
                edit.rowsMoved(r, last, true);
            }
            break;
        }
        case 5: { // Copy Row then Paste Row on another
            if (check) Copy_Row_Check(shell_, g, pick(1, last));
            else Copy_Row(shell_, g, pick(1, last));
            if (check) Paste_Row_Check(shell_, asker_, g, row, true);
            else Paste_Row(shell_, asker_, g, row, true);
            break;
        }
        case 6: { // fill down or a series on a few rows
            std::vector<int> rows;
            for (int r = row; r <= std::min(last, row + pick(1, 6)); ++r) rows.push_back(r);
            if (pick(0, 1)) fillDown(g, rows, col);
            else fillSeries(g, rows, 4);
            break;
        }
        case 7: { // a block pasted from a spreadsheet
            std::vector<int> cols = g.visibleDataColumns();
            cols.erase(cols.begin(), cols.begin() + pick(0, static_cast<int>(cols.size()) - 1));
            std::vector<int> rows;
            for (int r = row; r <= last; ++r) rows.push_back(r);
            tables::pasteBlock(g, rows, cols, "Y\tLow\tx\t12\r\nN\tHigh\t\t14\r\n1\tnone\ty\t");
            break;
        }
        case 8: // an import that changes the row count
            g.setRowCount(pick(20, 30));
            if (g.rowCount() > 21) g.setText(21, 3, "imported");
            break;
        default: // Select All / Clear All on a column
            for (int r = 1; r <= last; ++r)
                if (g.hasCheckBox(r, 1)) g.setChecked(r, 1, pick(0, 1));
                else g.setText(r, 1, pick(0, 1) ? "Y" : "N");
            break;
        }
        if (edit.finish(g)) done.push_back(std::move(edit));
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    Family family_;
    std::mt19937 random_;
    Shell shell_{"/nonexistent-program-folder"};
    YesAsker asker_;
};

class GridEditProperty : public ::testing::TestWithParam<Family> {};

TEST_P(GridEditProperty, UndoingEverythingGivesTheOpenedGridAndRedoingItTheEditedOne) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Grid grid = makeGrid(GetParam());
        const Grid opened = grid;
        std::vector<GridEdit> done;
        Editor editor(GetParam(), seed);
        for (int i = 0; i < 500; ++i) editor.act(grid, done);
        ASSERT_GT(done.size(), 400u);
        const Grid edited = grid;
        for (auto e = done.rbegin(); e != done.rend(); ++e) e->undo(grid);
        grid.setCurrent(opened.currentRow(), opened.currentCol());
        EXPECT_TRUE(sameCells(grid, opened));
        for (const GridEdit& e : done) e.redo(grid);
        EXPECT_TRUE(sameCells(grid, edited));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, GridEditProperty, ::testing::Values(Family::Plain, Family::CheckBox));

TEST(GridEdit, RowDeletionOnAFullGridKeepsAboutOneRowAndPutsTheCurrentCellBack) {
    Grid g(257, 12);
    g.numberRows();
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 1; c < g.colCount(); ++c) g.setText(r, c, "a rather long cell text " + std::to_string(r * c));
    const Grid before = g;
    g.setCurrent(7, 3);
    GridEdit edit(g);
    Delete_Row(7, g);
    edit.rowsMoved(7, 256, true);
    g.setCurrent(9, 4);
    ASSERT_TRUE(edit.finish(g));
    // The deleted row and the emptied last one, nothing of the 249 rows that moved up.
    EXPECT_LT(edit.bytes(), 4000u);
    edit.undo(g);
    EXPECT_EQ(g.currentRow(), 7);
    EXPECT_EQ(g.currentCol(), 3);
    g.setCurrent(before.currentRow(), before.currentCol());
    EXPECT_TRUE(sameCells(g, before));
}

TEST(GridEdit, AChangeMadeAndTakenBackIsNoEdit) {
    Grid g = makeGrid(Family::Plain);
    GridEdit edit(g);
    g.setText(3, 3, "other");
    g.setText(3, 3, "T3");
    EXPECT_FALSE(edit.finish(g));
}

// The block clipboard: what a spreadsheet copies lands cell by cell, and what a cell may not
// take is listed with its reason while the rest is pasted.
TEST(BlockClipboard, PastesWhatCellsTakeAndListsTheRest) {
    Shell shell("/nonexistent-program-folder");
    shell.texts.Set_Default_Texts();
    Grid g = makeGrid(Family::CheckBox);
    for (int c = 0; c < g.colCount(); ++c) g.setText(0, c, "H" + std::to_string(c));
    g.setReadOnly(2, 3, false);
    g.setReadOnly(3, 3, true);
    const std::vector<int> rows{2, 3, 5}; // row 4 hidden by a filter
    const std::vector<int> cols{1, 2, 3};
    const std::vector<tables::BlockSkip> skipped = tables::pasteBlock(
        g, rows, cols, "yes\thigh\tnew 2\textra\r\n0\tMedium\tnew 3\r\n1\t\tnew 5\r\nN\tLow\tx\r\n",
        [](int row, int) { return row == 5 ? std::vector<std::string>{"Only"} : std::vector<std::string>{}; });
    EXPECT_TRUE(g.checked(2, 1));
    EXPECT_EQ(g.text(2, 2), "High");
    EXPECT_EQ(g.text(2, 3), "new 2");
    EXPECT_FALSE(g.checked(3, 1));
    EXPECT_EQ(g.text(3, 3), "T3");
    EXPECT_EQ(g.text(4, 3), "T4");
    EXPECT_EQ(g.text(5, 2), "");
    EXPECT_EQ(g.text(5, 3), "new 5");
    std::vector<std::string> said;
    for (const tables::BlockSkip& s : skipped) said.push_back(std::to_string(s.row) + ": " + s.reason.text(shell.texts));
    EXPECT_EQ(said, (std::vector<std::string>{"2: \"extra\" lies beyond the last column of the grid",
                                              "3: H2: \"Medium\" is not an item of the column's list",
                                              "3: H3: \"new 3\" would change a cell that cannot be edited",
                                              "6: Beyond the 23 rows of the grid"}));

    // Copied back, the block reads as it was pasted, check boxes as Y and N.
    EXPECT_EQ(tables::copyBlock(g, std::vector<int>{2, 5}, cols), "Y\tHigh\tnew 2\r\nY\t\tnew 5\r\n");
}

} // namespace grid_edit_test
