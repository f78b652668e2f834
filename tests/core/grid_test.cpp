/*
 * Drives the row operations of the editing pages against small grids and compares the outcome as
 * text. The functions come in two families: the plain ones copy and paste only visible columns and
 * leave read-only marks in place, while those ending in Check also carry check box states, hidden
 * columns and, when rows move, the marks. Copy and paste meet in shell.rowClipboard, and the
 * messages a paste raises go to an Asker that records them. Grid builders supply known contents,
 * and rowText turns a row back into one string, so a table of cases can state its expected result
 * in a few characters. The last test covers resizing on a bare Grid.
 */
#include "app/Shell.h"
#include "common/Grid.h"
#include "common/RowEditing.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

using namespace telvari;

namespace {

// Plays the user. Errors and questions land in one list with a prefix for their kind, so a single
// comparison checks kind, wording, order and that nothing else was said.
struct RecordingAsker final : Asker {
    void error(const std::string& text) override { said.push_back("error:" + text); }
    bool confirm(const std::string& text) override {
        said.push_back("confirm:" + text);
        return answer;
    }
    std::vector<std::string> said;
    // The default answer is No, so a paste that succeeds without setting this cannot have depended
    // on a Yes.
    bool answer = false;
};

// GoogleTest builds a new fixture for each test, so clipboard, settings and recorded messages
// never leak between tests. Within one test they persist, which is why the case loops set them
// again on each pass.
struct GridTest : ::testing::Test {
    GridTest() { shell.texts.Set_Default_Texts(); }
    std::string error(int index) const { return "error:" + shell.texts[index]; }
    std::string confirm(int index) const { return "confirm:" + shell.texts[index]; }
    Shell shell{"/nonexistent-program-folder"};
    RecordingAsker asker;
};

// One row as text: per cell (columns 1 .. colCount()-1, hidden ones too) the state of its check box ("Y"/"N") or
// its text ("_" when empty), followed by "!" when the cell is read-only.
std::string rowText(const Grid& g, int row) {
    std::string out;
    // Starts at 1 because column 0 holds the row numbers, which expectNumbersKept checks
    // separately.
    for (int c = 1; c < g.colCount(); ++c) {
        if (c > 1) out += ' ';
        const Cell& x = g.cell(row, c);
        // A cell with a check box shows only its state, even when it also holds a text. Blanks are
        // printed as they are: "Y   ch" is a checked box, a cell holding one space, and "ch".
        out += x.hasCheckBox ? (x.checked ? "Y" : "N") : (x.text.empty() ? "_" : x.text);
        if (x.readOnly) out += '!';
    }
    return out;
}

// Skips the header, so element 0 is grid row 1 and element r - 1 is row r.
std::vector<std::string> rows(const Grid& g) {
    std::vector<std::string> out;
    for (int r = 1; r < g.rowCount(); ++r) out.push_back(rowText(g, r));
    return out;
}

// Numbers belong to positions, not to contents: after rows have moved, row r must still read r in
// column 0.
void expectNumbersKept(const Grid& g) {
    for (int r = 1; r < g.rowCount(); ++r) EXPECT_EQ(g.text(r, 0), std::to_string(r)) << "row " << r;
}

// Plain grid: numbers + 3 data columns, the middle one (2) hidden; rows 1..3 hold a/b/c.
Grid plainGrid() {
    // Row 0 is the header and column 0 the numbers, so a 4 x 4 grid leaves three body rows of
    // three data columns.
    Grid g(4, 4);
    g.setHidden(2, true);
    g.numberRows();
    const char* names[] = {"a", "b", "c"};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) g.setText(r, c, names[r - 1] + std::to_string(c));
    return g;
}

// Check-box grid: column 1 check boxes, column 2 text, hidden column 3 text. Row 2 is
// read-only in its text columns.
Grid checkGrid() {
    Grid g(4, 4);
    g.setHidden(3, true);
    g.numberRows();
    // Must come before setChecked, which is ignored on a cell without a check box.
    g.setEditor(1, CellEditor::CheckBox);
    const char* names[] = {"a", "b", "c"};
    for (int r = 1; r <= 3; ++r) {
        g.setChecked(r, 1, r != 2);
        g.setText(r, 2, names[r - 1]);
        g.setText(r, 3, std::string(names[r - 1]) + "h");
    }
    // The marks cover only the text columns, so the box of row 2 stays editable and the row reads
    // "N b! bh!".
    g.setReadOnly(2, 2, true);
    g.setReadOnly(2, 3, true);
    return g;
}

} // namespace

TEST_F(GridTest, CellAccessIsCheckedAndCheckBoxColumnsCarryBoxes) {
    Grid g(3, 3);
    g.setHidden(2, true);
    EXPECT_THROW(g.text(3, 0), std::out_of_range);
    EXPECT_THROW(g.text(0, 3), std::out_of_range);
    EXPECT_THROW(g.setText(-1, 0, "x"), std::out_of_range);
    // Hiding a column does not close it to code: its cells are still written and read.
    EXPECT_NO_THROW(g.setText(2, 2, "hidden"));
    EXPECT_THROW(g.hidden(3), std::out_of_range);
    EXPECT_THROW(g.setHidden(-1, false), std::out_of_range);
    // Column 0 exists, so this is a forbidden request and not a bad index, hence the different
    // exception. The column must stay visible afterwards.
    EXPECT_THROW(g.setHidden(0, true), std::invalid_argument);
    EXPECT_FALSE(g.hidden(0));

    g.setChecked(1, 1, true); // no check box: ignored
    EXPECT_FALSE(g.checked(1, 1));
    g.setEditor(1, CellEditor::CheckBox);
    // The editor puts boxes into the body rows only; the header cell stays a text.
    EXPECT_FALSE(g.hasCheckBox(0, 1));
    EXPECT_TRUE(g.hasCheckBox(1, 1) && g.hasCheckBox(2, 1));
    g.setChecked(1, 1, true);
    g.setReadOnly(1, 1, true);
    g.setText(1, 2, "x");
    // Before this, row 1 would read "Y! x". Clearing unchecks the box, empties the hidden text as
    // well and lifts the read-only mark, but the box itself stays.
    g.clearBody();
    EXPECT_EQ(rowText(g, 1), "N _");
    EXPECT_TRUE(g.hasCheckBox(1, 1));
}

TEST_F(GridTest, PlainPaste) {
    // Each case pastes into row 3. The first three are refused with an error and no question; the
    // others reach the check whether the row is in use, which asks only when a visible text cell
    // holds more than blanks.
    const struct {
        const char* name;
        bool copied;
        int clipWidth; // columns in the clipboard
        const char* target[2]; // visible columns 1 and 3; hidden column 2 holds "c2"
        bool dataCheckBoxColumn3;
        bool answer;
        std::vector<std::string> said; // text indices as "e902", "c900"
        const char* after;
    } cases[] = {
        {"nothing copied", false, 2, {"", ""}, false, true, {"e902"}, "_ c2 _"},
        // The width counts the visible data columns: 3 is every data column, yet too wide.
        {"clipboard as wide as all columns", true, 3, {"", ""}, false, true, {"e901"}, "_ c2 _"},
        {"clipboard too narrow", true, 1, {"", ""}, false, true, {"e901"}, "_ c2 _"},
        // The filled hidden cell neither counts as used nor receives a text.
        {"empty row, no question", true, 2, {"", ""}, false, false, {}, "X1 c2 X2"},
        {"blanks count as empty", true, 2, {"  ", "\t"}, false, false, {}, "X1 c2 X2"},
        {"used row, No", true, 2, {"", "z"}, false, false, {"c900"}, "_ c2 z"},
        {"used row, Yes", true, 2, {" z", ""}, false, true, {"c900"}, "X1 c2 X2"},
        {"only a data check box filled", true, 2, {"", "Y"}, true, false, {}, "X1 c2 X2"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Grid g = plainGrid();
        // Such a column keeps its state as text in the cell, unlike CellEditor::CheckBox, so
        // rowText prints "X2" there after the paste. Its "Y" does not make the row count as used.
        if (t.dataCheckBoxColumn3) g.setEditor(3, CellEditor::DataCheckBox);
        g.setText(3, 1, t.target[0]);
        g.setText(3, 3, t.target[1]);
        // Fills the clipboard directly with "X1", "X2" and so on, so widths that Copy_Row would
        // not take from this grid can be tried too.
        shell.rowClipboard.texts.assign(static_cast<std::size_t>(t.clipWidth), "");
        for (int i = 0; i < t.clipWidth; ++i) shell.rowClipboard.texts[static_cast<std::size_t>(i)] = "X" + std::to_string(i + 1);
        asker = {};
        asker.answer = t.answer;

        const bool pasted = Paste_Row(shell, asker, g, 3, t.copied);

        // The first letter picks the kind and the rest is the text index: "c900" becomes
        // confirm(900).
        std::vector<std::string> expectedSaid;
        for (const auto& s : t.said)
            expectedSaid.push_back(s[0] == 'e' ? error(std::stoi(s.substr(1))) : confirm(std::stoi(s.substr(1))));
        EXPECT_EQ(asker.said, expectedSaid);
        EXPECT_EQ(rowText(g, 3), t.after);
        // Each case that pastes puts "X1" into column 1 and no refused one does, so the first
        // letter tells which return value to expect.
        EXPECT_EQ(pasted, std::string(t.after).starts_with("X"));
        EXPECT_EQ(rowText(g, 1), "a1 a2 a3");
        expectNumbersKept(g);
    }
}

TEST_F(GridTest, PlainCopyTakesVisibleColumnsAndKeepsMarks) {
    // Marks left by an earlier check copy. The plain copy replaces the texts and must leave these
    // alone.
    shell.rowClipboard.fromCheckBox = {true, false, true};
    Copy_Row(shell, plainGrid(), 2);
    EXPECT_EQ(shell.rowClipboard.texts, (std::vector<std::string>{"b1", "b3"}));
    EXPECT_EQ(shell.rowClipboard.fromCheckBox, (std::vector<bool>{true, false, true}));
}

TEST_F(GridTest, RowCopiedOnOnePagePastesOnAnotherThatHasCopiedBefore) {
    const Grid pageA = plainGrid();
    Grid pageB = plainGrid();
    // Empties the hidden cell too, so the "_" expected in the middle shows that "b2" was not
    // carried over from page A.
    pageB.clearBody();
    Copy_Row(shell, pageA, 2);
    // Page B has never copied: its own flag refuses although the clipboard is full.
    EXPECT_FALSE(Paste_Row(shell, asker, pageB, 1, false));
    EXPECT_EQ(asker.said, std::vector<std::string>{error(902)});
    EXPECT_TRUE(Paste_Row(shell, asker, pageB, 1, true));
    EXPECT_EQ(rowText(pageB, 1), "b1 _ b3");
}

TEST_F(GridTest, CheckCopyAndPaste) {
    Grid source = checkGrid();
    Copy_Row_Check(shell, source, 2);
    // Three texts although column 3 is hidden: the check family takes every data column and writes
    // a box as "Y" or "N".
    EXPECT_EQ(shell.rowClipboard.texts, (std::vector<std::string>{"N", "b", "bh"}));
    EXPECT_EQ(shell.rowClipboard.fromCheckBox, (std::vector<bool>{true, false, false}));

    // Row 3 starts with its box checked, so a pasted "N" has to clear it. That checked box alone
    // does not make the row count as used, so an empty column 2 brings no question.
    const struct {
        const char* name;
        std::vector<std::string> clip;
        const char* target; // text of column 2 of the target row
        bool answer;
        std::vector<std::string> said;
        const char* after; // row 3 afterwards
    } cases[] = {
        {"check box state from N, text cells, marks kept", {"N", "p", "q"}, "", false, {}, "N p q"},
        {"only Y checks", {"y", "p", "q"}, "", false, {}, "N p q"},
        {"Y checks", {"Y", "p", "q"}, "", false, {}, "Y p q"},
        {"blanks count as used, No", {"N", "p", "q"}, " ", false, {"c900"}, "Y   ch"},
        {"blanks count as used, Yes", {"N", "p", "q"}, " ", true, {"c900"}, "N p q"},
        {"width counts the hidden columns", {"N", "p"}, "", true, {"e901"}, "Y _ _"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Grid g = checkGrid();
        g.setText(3, 2, t.target);
        // An empty target has '\0' as its first character, which leaves the hidden cell empty too;
        // otherwise the hidden cell would make the row count as used. A blank target keeps "ch"
        // there.
        g.setText(3, 3, t.target[0] ? "ch" : "");
        // The paste writes into this read-only cell all the same and keeps its mark, hence the "!"
        // added to each expected row below.
        g.setReadOnly(3, 3, true);
        shell.rowClipboard.texts = t.clip;
        shell.rowClipboard.fromCheckBox = {true, false, false};
        asker = {};
        asker.answer = t.answer;

        Paste_Row_Check(shell, asker, g, 3, true);

        std::vector<std::string> expectedSaid;
        for (const auto& s : t.said)
            expectedSaid.push_back(s[0] == 'e' ? error(std::stoi(s.substr(1))) : confirm(std::stoi(s.substr(1))));
        EXPECT_EQ(asker.said, expectedSaid);
        EXPECT_EQ(rowText(g, 3), std::string(t.after) + "!");
        expectNumbersKept(g);
    }
}

TEST_F(GridTest, CheckPasteOfAPlainCopyWithShorterMarksTakesTexts) {
    Grid g = checkGrid();
    g.clearBody();
    shell.rowClipboard.texts = {"Y", "p", "q"};
    // One mark for three texts: columns without a mark must be taken as plain text, not read past
    // the end of the list.
    shell.rowClipboard.fromCheckBox = {true};
    EXPECT_TRUE(Paste_Row_Check(shell, asker, g, 1, true));
    EXPECT_EQ(rowText(g, 1), "Y p q");
}

TEST_F(GridTest, HidingAndShowingAColumnKeepsItsCellsAndChangesWhatCopyTakes) {
    Grid g = plainGrid();
    const std::vector<std::string> before = rows(g);
    // The steps build on one another on the same grid. It starts with column 2 hidden; after the
    // fourth step only column 2 is visible, and the last step brings back column 1 while 3 stays
    // hidden.
    const struct {
        int col;
        bool hidden;
        std::vector<int> visible;
        std::vector<std::string> copied; // row 2
    } steps[] = {
        {2, false, {1, 2, 3}, {"b1", "b2", "b3"}},
        {1, true, {2, 3}, {"b2", "b3"}},
        {3, true, {2}, {"b2"}},
        {3, true, {2}, {"b2"}}, // hiding twice changes nothing
        {1, false, {1, 2}, {"b1", "b2"}},
    };
    for (const auto& t : steps) {
        SCOPED_TRACE(testing::Message() << "column " << t.col << (t.hidden ? " hidden" : " shown"));
        g.setHidden(t.col, t.hidden);
        EXPECT_EQ(g.hidden(t.col), t.hidden);
        EXPECT_EQ(g.visibleDataColumns(), t.visible);
        Copy_Row(shell, g, 2);
        EXPECT_EQ(shell.rowClipboard.texts, t.copied);
        // rows() reads hidden columns as well, so this shows that changing visibility loses no
        // text.
        EXPECT_EQ(rows(g), before);
    }
}

// A delete or an insert at `row` and the body rows expected after it.
struct RowMoveCase {
    const char* name;
    bool insert;
    int row;
    // Marks column 1 of the row that was opened: the plain family writes the text "Y", the check
    // family checks the box. For a check delete it applies to the emptied last row.
    bool markFirst;
    std::vector<std::string> after;
};

// The row count stays at three: a delete leaves an empty last row, and an insert pushes the last
// row out, so "insert last" simply loses the c texts.
TEST_F(GridTest, PlainDeleteAndInsertMoveTextsIncludingHiddenColumns) {
    const RowMoveCase cases[] = {
        {"delete first", false, 1, false, {"b1 b2 b3", "c1 c2 c3", "_ _ _"}},
        {"delete last", false, 3, false, {"a1 a2 a3", "b1 b2 b3", "_ _ _"}},
        {"insert first", true, 1, false, {"_ _ _", "a1 a2 a3", "b1 b2 b3"}},
        {"insert first, mark", true, 1, true, {"Y _ _", "a1 a2 a3", "b1 b2 b3"}},
        {"insert last", true, 3, false, {"a1 a2 a3", "b1 b2 b3", "_ _ _"}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Grid g = plainGrid();
        g.setReadOnly(2, 1, true); // the plain family leaves marks where they are
        if (t.insert)
            Insert_Row(t.row, g, t.markFirst);
        else
            Delete_Row(t.row, g);
        std::vector<std::string> got = rows(g);
        // The mark stays at row 2 whichever texts move there, so it is taken out before comparing.
        // Were it gone, find would return npos and erase would throw, failing the test.
        got[1].erase(got[1].find('!'), 1);
        EXPECT_EQ(got, t.after);
        EXPECT_TRUE(g.readOnly(2, 1));
        expectNumbersKept(g);
    }
}

// Here the marks travel with their row. The last row emptied by a delete becomes read-only in
// every data column, its box included, while a row opened by an insert is editable even where a
// read-only row stood.
TEST_F(GridTest, CheckDeleteAndInsertMoveStatesAndReadOnlyMarks) {
    const RowMoveCase cases[] = {
        // Before: "Y a ah", "N b! bh!", "Y c ch"
        {"delete first", false, 1, true, {"N b! bh!", "Y c ch", "Y! _! _!"}},
        {"delete first, no mark", false, 1, false, {"N b! bh!", "Y c ch", "N! _! _!"}},
        {"delete last", false, 3, true, {"Y a ah", "N b! bh!", "Y! _! _!"}},
        {"insert first", true, 1, true, {"Y _ _", "Y a ah", "N b! bh!"}},
        {"insert into read-only row", true, 2, false, {"Y a ah", "N _ _", "N b! bh!"}},
        {"insert last", true, 3, true, {"Y a ah", "N b! bh!", "Y _ _"}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Grid g = checkGrid();
        if (t.insert)
            Insert_Row_Check(t.row, g, t.markFirst);
        else
            Delete_Row_Check(t.row, g, t.markFirst);
        EXPECT_EQ(rows(g), t.after);
        expectNumbersKept(g);
    }
}

// A column whose cells mix check boxes and texts: a cell whose neighbour has a check box
// receives no text from it and keeps its own.
TEST_F(GridTest, CheckDeleteAndInsertCopyTextsBesideCheckBoxCells) {
    const struct {
        const char* name;
        bool insert;
        int boxRow; // the one cell of column 1 with a check box; the others hold a..d
        std::vector<std::string> after;
    } cases[] = {
        {"delete", false, 3, {"b", "b", "N", "_!"}},
        {"insert", true, 1, {"N", "b", "b", "c"}},
    };
    // In the delete case row 1 takes "b", row 2 keeps its own "b" because the cell below is a box,
    // row 3 keeps its box and row 4 is emptied and locked. The insert works upwards from the
    // bottom: row 4 takes "c", row 3 takes "b", and row 2 lies below the box and keeps "b".
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Grid g(5, 2);
        const char* texts[] = {"a", "b", "c", "d"};
        for (int r = 1; r <= 4; ++r) g.setText(r, 1, texts[r - 1]);
        g.addCheckBox(t.boxRow, 1, false);
        if (t.insert)
            Insert_Row_Check(1, g, false);
        else
            Delete_Row_Check(1, g, false);
        EXPECT_EQ(rows(g), t.after);
    }
}

TEST_F(GridTest, InsertAfterDeleteMovesTheReadOnlyRowDownAndOpensAnEditableOne) {
    Grid g = checkGrid();
    // Leaves "N b! bh!", "Y c ch" and a locked empty last row. The insert then pushes that locked
    // row out, and its marks must not come back in row 1.
    Delete_Row_Check(1, g, true);
    Insert_Row_Check(1, g, true);
    EXPECT_EQ(rows(g), (std::vector<std::string>{"Y _ _", "N b! bh!", "Y c ch"}));
}

TEST_F(GridTest, JumpNextCell) {
    const struct {
        int hidden; // the one hidden data column
        bool option;
        int key;
        int row, col;
        int keyAfter, rowAfter, colAfter;
    } cases[] = {
        {2, true, 13, 1, 1, 0, 1, 3},    // hidden middle column skipped
        {2, true, 13, 1, 2, 0, 1, 3},    // from a hidden current cell to the next visible one
        {2, true, 13, 1, 3, 0, 2, 1},    // last column: next row
        {2, true, 13, 3, 3, 0, 1, 1},    // last cell wraps to row 1
        {1, true, 13, 1, 3, 0, 2, 2},    // next row starts at the first visible column
        {3, true, 13, 1, 2, 0, 2, 1},    // hidden last column skipped
        {2, true, 13, 0, 1, 0, 0, 1},    // header row: swallowed, no move
        {2, true, 13, 2, 0, 0, 2, 0},    // numbers column: swallowed, no move
        {2, true, 9, 1, 1, 9, 1, 1},     // other key
        {2, false, 13, 1, 1, 13, 1, 1},  // option off: the grid sees Enter
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << "hidden " << t.hidden << ", " << t.option << " key " << t.key << " at "
                                        << t.row << "," << t.col);
        shell.settings.enableJumpFieldTables = t.option;
        Grid g = plainGrid();
        // plainGrid already hides column 2. Showing it first leaves exactly one hidden column per
        // case, also when that column is 2 again.
        g.setHidden(2, false);
        g.setHidden(t.hidden, true);
        g.setCurrent(t.row, t.col);
        int key = t.key;
        // The key goes in by reference: 0 afterwards means the key was used up and the grid must
        // not act on it, any other value is passed on unchanged.
        Jump_Next_Cell(shell, g, key);
        EXPECT_EQ(key, t.keyAfter);
        EXPECT_EQ(g.currentRow(), t.rowAfter);
        EXPECT_EQ(g.currentCol(), t.colAfter);
    }
}

TEST_F(GridTest, AutoSizeOnlyOnHeaderRowWithOptionOn) {
    // The function gets only a row number and no grid, so a row far beyond any small grid is
    // simply not the header.
    const struct {
        bool option;
        int row;
        bool sizes;
    } cases[] = {{true, 0, true}, {true, 1, false}, {true, 200, false}, {false, 0, false}};
    for (const auto& t : cases) {
        shell.settings.doubleClickAutoSize = t.option;
        EXPECT_EQ(Auto_Size_Column(shell, t.row, 2), t.sizes) << t.option << " row " << t.row;
    }
}

TEST(Grid, SetRowCountKeepsColumnsAndTheRowsThatStay) {
    Grid g(4, 3);
    g.setEditor(1, CellEditor::PickList, {"a", "b"});
    g.setEditor(2, CellEditor::CheckBox);
    g.setHidden(1, true);
    g.setText(1, 1, "kept");
    g.setText(3, 1, "cut");
    g.setCurrent(3, 1);
    // The count includes the header, so 2 keeps only row 1 of the body and the current row moves
    // from 3 to 1.
    g.setRowCount(2);
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.currentRow(), 1) << "the current row moves into the grid";
    EXPECT_THROW(g.text(2, 1), std::out_of_range);
    g.setRowCount(6);
    EXPECT_EQ(g.text(1, 1), "kept");
    EXPECT_EQ(g.text(3, 1), "") << "a row cut and grown again is empty";
    // Pick list items, visibility and editors belong to the columns and survive both the cut and
    // the growth.
    EXPECT_EQ(g.items(1), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(g.hidden(1));
    EXPECT_TRUE(g.hasCheckBox(5, 2)) << "new rows of a check-box column carry boxes";
    EXPECT_EQ(g.text(5, 1), "");
}
