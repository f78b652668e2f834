/*
 * Drives a GridView over a small Grid and checks both sides: what the model and widgets show, and
 * what lands in the grid's cells. The fixtures own the shell, a scripted prompter, the grid and
 * the view; tests change the grid directly or through the view and then read the other side. Grid
 * coordinates count the header row and the number column as 0, while model rows, model columns and
 * header sections start at the first data cell, so grid column 4 is section 3. After a direct
 * change to the grid's flags or shape, the view is told through refresh or gridReshaped.
 */
#include "GuiTestSupport.h"

#include "app/Shell.h"
#include "common/GridDelegate.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "common/Look.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>

using namespace telvari;
using namespace telvari::gui;
using telvari::gui::test::ScriptedPrompter;

namespace {

// A small rules-like grid: 1 check box, 2 pick list, 3 list chosen per row, 4 text,
// 5 editable list, 6 data check box, 7 read-only column; hidden column 8.
Grid makeGrid(int rows = 6) {
    // Row 0 holds the headers and column 0 the row numbers, so the default 6 by 9 grid has data
    // rows 1 to 5 and data columns 1 to 8.
    Grid g(rows, 9);
    g.setHidden(8, true);
    g.numberRows();
    const char* headers[] = {"N", "Enable", "Kind", "Type", "Value", "Event", "Flag", "Fixed"};
    for (int c = 0; c < 8; ++c) g.setText(0, c, headers[c]);
    g.setEditor(1, CellEditor::CheckBox);
    g.setEditor(2, CellEditor::PickList, {"Device", "Sensor"});
    // The column gets no items of its own; its list comes from the callback a test sets with
    // setItemsProvider.
    g.setEditor(3, CellEditor::PickList);
    g.setEditor(4, CellEditor::Text);
    g.setEditor(5, CellEditor::EditList, {"Pressed", "Released"});
    g.setEditor(6, CellEditor::DataCheckBox);
    g.setEditor(7, CellEditor::ReadOnly);
    return g;
}

// The view works on the fixture's own grid, so a test can write to the grid and read through the
// view, or the reverse. The view is declared last and is therefore destroyed before the shell,
// prompter and grid it was built over; keep that order.
struct Fixture {
    explicit Fixture(RowFamily family = RowFamily::CheckBox, int rows = 6) : grid(makeGrid(rows)) {
        shell.texts.Set_Default_Texts();
        view = std::make_unique<GridView>(shell, prompter, grid, family);
        view->resize(700, 300);
    }
    // Takes grid coordinates: at(1, 1) is the model's row 0, column 0.
    QModelIndex at(int row, int col) const { return view->gridModel().cellIndex(row, col); }
    // In viewport coordinates, so mouse events made from it must go to the viewport, once the view
    // has been shown and laid out.
    QPoint centre(int row, int col) const { return view->visualRect(at(row, col)).center(); }

    Shell shell{"/nonexistent-program-folder"};
    ScriptedPrompter prompter;
    Grid grid;
    std::unique_ptr<GridView> view;
};

// A plain grid whose middle column 2 is hidden and holds "kept" in row 1: 1 and 3 text,
// 4 pick list. The current cell starts on the hidden column.
struct HiddenFixture {
    // The column is hidden and made current before the view exists, so the view has to cope with
    // that state as it is built.
    HiddenFixture() : grid(5, 5) {
        shell.texts.Set_Default_Texts();
        grid.numberRows();
        const char* headers[] = {"N", "A", "Secret", "C", "D"};
        for (int c = 0; c < 5; ++c) grid.setText(0, c, headers[c]);
        grid.setEditor(4, CellEditor::PickList, {"x", "y"});
        grid.setText(1, 2, "kept");
        grid.setHidden(2, true);
        grid.setCurrent(1, 2);
        view = std::make_unique<GridView>(shell, prompter, grid, RowFamily::Plain);
        view->resize(500, 200);
    }
    QModelIndex at(int row, int col) const { return view->gridModel().cellIndex(row, col); }

    Shell shell{"/nonexistent-program-folder"};
    ScriptedPrompter prompter;
    Grid grid;
    std::unique_ptr<GridView> view;
};

} // namespace

// Qt Test calls the slots in the order they are declared, and each builds its own fixture, so
// copied rows, options and edits do not carry over. The slot ending in _data is not a test itself;
// it feeds rows to the slot of the same name.
class GridViewTest : public QObject {
    Q_OBJECT
private slots:
    void modelPassesTheTesterThroughEditsAndRowRoutines();
    void cellFlagsAndValues_data();
    void cellFlagsAndValues();
    void editorFollowsTheColumnAndThePageList();
    void headersHintsAndHiddenColumns();
    void clickTogglesCheckBoxesUnlessReadOnly();
    void enterMovesToTheNextCellWhenTheOptionIsOn();
    void headerDoubleClickSizesOnlyWithTheOption();
    void numbersColumnClickSelectsTheRowAndHeaderRightClickReachesTheHook();
    void rowButtonsShareTheClipboardAndRefreshTheView();
    void headerClicksLeaveTheCurrentCell();
    void lockedCheckBoxesLookLocked();
    void middleHiddenColumnIsSkippedAndEditsLandInTheirCells();
    void hiddenColumnsFollowTheGridAtRunTime();
};

void GridViewTest::modelPassesTheTesterThroughEditsAndRowRoutines() {
    Fixture f;
    // Attached before the first edit, so the model's signals are checked during each later step; a
    // broken model rule becomes a test failure.
    QAbstractItemModelTester tester(&f.view->gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&f.view->gridModel(), &QAbstractItemModel::dataChanged);
    auto& model = f.view->gridModel();
    QVERIFY(model.setData(f.at(1, 4), "12"));
    QVERIFY(model.setData(f.at(1, 1), Qt::Unchecked, Qt::CheckStateRole));
    f.view->setCurrentIndex(f.at(1, 4));
    f.view->copyRow();
    f.view->setCurrentIndex(f.at(3, 2));
    QVERIFY(f.view->pasteRow(true));
    f.view->insertRow(true);
    f.view->deleteRow(true);
    // The grid changes shape first and the model is told afterwards. 3 rows less the header row
    // give the row count of 2 expected below.
    f.grid.resize(3, 4);
    model.gridReshaped();
    QCOMPARE(model.rowCount(), 2);
    // Two setData calls, the paste, the insert and the delete account for the five; further
    // signals are allowed.
    QVERIFY(changed.count() >= 5);
}

// Each row gives a column, whether its cell is marked read-only, and the two flags expected.
// Editable means that an editor opens, checkable that the box toggles in place, so no cell has
// both. The mark takes either away, and a read-only column has neither without a mark.
void GridViewTest::cellFlagsAndValues_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("readOnlyMark");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("checkable");
    QTest::newRow("check box") << 1 << false << false << true;
    QTest::newRow("check box, read-only") << 1 << true << false << false;
    QTest::newRow("pick list") << 2 << false << true << false;
    QTest::newRow("text") << 4 << false << true << false;
    QTest::newRow("text, read-only") << 4 << true << false << false;
    QTest::newRow("data check box") << 6 << false << false << true;
    QTest::newRow("read-only column") << 7 << false << false << false;
}

void GridViewTest::cellFlagsAndValues() {
    QFETCH(int, col);
    QFETCH(bool, readOnlyMark);
    QFETCH(bool, editable);
    QFETCH(bool, checkable);
    Fixture f;
    // The mark belongs to one cell, not to the column: here only row 2 gets it.
    f.grid.setReadOnly(2, col, readOnlyMark);
    auto& model = f.view->gridModel();
    const QModelIndex index = f.at(2, col);
    QCOMPARE(model.flags(index).testFlag(Qt::ItemIsEditable), editable);
    QCOMPARE(model.flags(index).testFlag(Qt::ItemIsUserCheckable), checkable);
    // setData must agree with the flags: it accepts a write exactly where the flag allows it. The
    // pick list takes "x" as well, though its items are Device and Sensor, so the model does not
    // hold a value to the list.
    QCOMPARE(model.setData(index, "x"), editable);
    QCOMPARE(model.setData(index, Qt::Checked, Qt::CheckStateRole), checkable);
    if (checkable) {
        QCOMPARE(index.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        // The data check box keeps its state as the text "Y" / "N" and shows no text.
        if (col == 6) {
            QCOMPARE(f.grid.text(2, 6), std::string("Y"));
            QVERIFY(model.setData(index, Qt::Unchecked, Qt::CheckStateRole));
            QCOMPARE(f.grid.text(2, 6), std::string("N"));
            QVERIFY(!index.data(Qt::DisplayRole).isValid());
        }
    } else {
        // Row 2 starts with blank cells, so a refused write must leave the text empty.
        QCOMPARE(f.grid.text(2, col), std::string(editable ? "x" : ""));
    }
}

// Calls the delegate directly to see which editor each column gets, then opens one in the view to
// follow a pick into the grid.
void GridViewTest::editorFollowsTheColumnAndThePageList() {
    Fixture f;
    auto& delegate = f.view->gridDelegate();
    // Owns the editors made below, which are deleted with it before the view and its delegate go.
    QWidget parent;
    QStyleOptionViewItem option;
    auto editorAt = [&](int row, int col) { return delegate.createEditor(&parent, option, f.at(row, col)); };

    QVERIFY(qobject_cast<QLineEdit*>(editorAt(1, 4)));
    // Check boxes and read-only columns get no editor at all, not a disabled one.
    QVERIFY(editorAt(1, 1) == nullptr);
    QVERIFY(editorAt(1, 6) == nullptr);
    QVERIFY(editorAt(1, 7) == nullptr);
    auto* pick = qobject_cast<QComboBox*>(editorAt(1, 2));
    QVERIFY(pick && !pick->isEditable());
    QCOMPARE(pick->count(), 2);
    auto* edit = qobject_cast<QComboBox*>(editorAt(1, 5));
    QVERIFY(edit && edit->isEditable());

    // The type list follows the row's kind, through the page's callback.
    f.view->setItemsProvider([&f](int row, int col) -> QStringList {
        if (col != 3) return {};
        const std::string& kind = f.grid.text(row, 2);
        if (kind == "Sensor") return {"Push Button", "Light Sensor"};
        if (kind == "Device") return {"Dimmer"};
        return {};
    });
    f.grid.setText(1, 2, "Sensor");
    f.grid.setText(2, 2, "Device");
    QCOMPARE(qobject_cast<QComboBox*>(editorAt(1, 3))->count(), 2);
    QCOMPARE(qobject_cast<QComboBox*>(editorAt(2, 3))->itemText(0), QString("Dimmer"));
    // Row 3 has no kind, so its list is empty, but the cell still gets a drop-down editor.
    QCOMPARE(qobject_cast<QComboBox*>(editorAt(3, 3))->count(), 0);

    // A pick in the view's editor is written at once and reported; a pick-only list opens
    // on the cell's item.
    QSignalSpy picked(f.view.get(), &GridView::itemPicked);
    // "Light Sensor" is the second item, so opening on it shows that the editor does not simply
    // start at the first.
    f.grid.setText(1, 3, "Light Sensor");
    f.view->setCurrentIndex(f.at(1, 3));
    f.view->edit(f.at(1, 3));
    auto* types = f.view->findChild<QComboBox*>();
    QVERIFY(types);
    QCOMPARE(types->currentText(), QString("Light Sensor"));
    types->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it by hand.
    emit types->activated(0);
    QCOMPARE(f.grid.text(1, 3), std::string("Push Button"));
    QCOMPARE(picked.count(), 1);
    // The signal carries the grid row and column, 1 and 3, not the model's 0 and 2.
    QCOMPARE(picked.at(0).at(0).toInt(), 1);
    QCOMPARE(picked.at(0).at(1).toInt(), 3);
}

void GridViewTest::headersHintsAndHiddenColumns() {
    Fixture f;
    auto& model = f.view->gridModel();
    // 9 grid columns less the number column make 8.
    QCOMPARE(model.columnCount(), 8); // the hidden column is in the model, hidden by the view
    QVERIFY(f.view->isColumnHidden(7) && !f.view->isColumnHidden(6));
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Enable"));
    QCOMPARE(model.headerData(4, Qt::Vertical).toString(), QString("5"));
    f.view->setHints({"first hint", "second hint"});
    // Hints start at the first data column: entry 0 belongs to section 0, entry 1 to section 1.
    // Section 2 has no entry and gives an invalid value, not an empty text. Cells carry no hint
    // themselves.
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), QString("second hint"));
    QVERIFY(!model.headerData(2, Qt::Horizontal, Qt::ToolTipRole).isValid());
    QVERIFY(!model.data(f.at(1, 1), Qt::ToolTipRole).isValid());

    // Column 0 is the row numbers, which are no model column, yet its width is set and read
    // through the same calls as the others.
    f.view->setColumnLook(0, 40);
    f.view->setColumnLook(2, 80, QColor(0xE0, 0xFA, 0xFE));
    QCOMPARE(f.view->gridColumnWidth(0), 40);
    QCOMPARE(f.view->gridColumnWidth(2), 80);
    // The colour given for a column is the background of its cells.
    QCOMPARE(f.at(3, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(0xE0, 0xFA, 0xFE));
}

void GridViewTest::clickTogglesCheckBoxesUnlessReadOnly() {
    Fixture f;
    f.view->show();
    // Cell rectangles are used as click targets, so the window must be up before they are asked
    // for.
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    f.grid.setReadOnly(2, 1, true);
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.centre(1, 1));
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.centre(2, 1));
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.centre(3, 6));
    // Row 1 goes from unticked to ticked, and the read-only box in row 2 stays as it was. In
    // column 6 a blank text counts as unticked, so its first click writes "Y".
    QCOMPARE(f.grid.checked(1, 1), true);
    QCOMPARE(f.grid.checked(2, 1), false);
    QCOMPARE(f.grid.text(3, 6), std::string("Y"));
}

void GridViewTest::enterMovesToTheNextCellWhenTheOptionIsOn() {
    Fixture f;
    f.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    f.shell.settings.enableJumpFieldTables = true;
    f.view->setCurrentIndex(f.at(5, 7));
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    // From the last visible cell, row 5 column 7, Enter wraps to the first data cell and passes
    // over hidden column 8.
    QCOMPARE(f.view->currentIndex(), f.at(1, 1));

    // Enter in an open editor commits, then moves on.
    f.view->setCurrentIndex(f.at(2, 4));
    f.view->edit(f.at(2, 4));
    auto* editor = f.view->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText("42");
    QTest::keyClick(editor, Qt::Key_Return);
    // Polled, because the commit and the move may come only once the event loop runs.
    QTRY_COMPARE(f.grid.text(2, 4), std::string("42"));
    QTRY_COMPARE(f.view->currentIndex(), f.at(2, 5));
    // The grid keeps its own current cell, and it must follow the view's.
    QCOMPARE(f.grid.currentCol(), 5);

    // So does Enter in a drop-down list.
    f.view->edit(f.at(2, 5));
    auto* list = f.view->findChild<QComboBox*>();
    QVERIFY(list);
    // The text is not among the column's items, which an editable list allows. The move then ends
    // on column 6, a check box, so cells without an editor are not skipped.
    list->setEditText("7.5");
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_COMPARE(f.grid.text(2, 5), std::string("7.5"));
    QTRY_COMPARE(f.view->currentIndex(), f.at(2, 6));

    // The option is switched on a live view, so it has to be read at the key press and not when
    // the view is built.
    f.shell.settings.enableJumpFieldTables = false;
    f.view->setCurrentIndex(f.at(2, 4));
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QCOMPARE(f.view->currentIndex(), f.at(2, 4));
}

void GridViewTest::headerDoubleClickSizesOnlyWithTheOption() {
    Fixture f;
    f.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    // 30 pixels is too narrow for the long text set next, so a sizing cannot go unnoticed.
    f.view->setColumnLook(4, 30);
    f.grid.setText(3, 4, "a rather long value that needs room");
    f.view->refresh();
    QHeaderView* header = f.view->horizontalHeader();
    // Section 3 is grid column 4, and 10 pixels in is still inside its 30.
    const QPoint onHeader(header->sectionViewportPosition(3) + 10, header->height() / 2);

    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, onHeader);
    QCOMPARE(f.view->gridColumnWidth(4), 30);
    f.shell.settings.doubleClickAutoSize = true;
    f.view->doubleClickCell(2, 4); // a data cell never sizes
    QCOMPARE(f.view->gridColumnWidth(4), 30);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, onHeader);
    // The exact width depends on the font, so this only asks for clearly more than 30; the loop
    // below compares exact widths.
    QVERIFY(f.view->gridColumnWidth(4) > 150);
    // The width is the one the table's own measure gives, also for a check-box column.
    for (int col : f.grid.visibleDataColumns()) {
        f.view->resizeColumnToContents(col - 1);
        const int qtWidth = f.view->gridColumnWidth(col);
        // Shrunk to 5 first, so that fitColumn has to reach the width by itself and cannot pass by
        // leaving the column alone.
        f.view->setColumnLook(col, 5);
        f.view->fitColumn(col);
        QCOMPARE(f.view->gridColumnWidth(col), qtWidth);
    }
}

void GridViewTest::numbersColumnClickSelectsTheRowAndHeaderRightClickReachesTheHook() {
    Fixture f;
    f.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    f.view->setCurrentIndex(f.at(1, 3));
    QHeaderView* numbers = f.view->verticalHeader();
    // Section 3 is grid row 4; the current cell starts in row 1, so it has to move.
    QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {}, QPoint(numbers->width() / 2, numbers->sectionViewportPosition(3) + 5));
    QVERIFY(f.view->selectionModel()->isRowSelected(3, {}));
    QCOMPARE(f.grid.currentRow(), 4);

    // -1 is no column, so it would show that the hook was never called. The hook gets the grid
    // column: section 2 arrives as 3.
    int menuColumn = -1;
    f.view->setHeaderMenu([&](int col, const QPoint&) { menuColumn = col; });
    QHeaderView* header = f.view->horizontalHeader();
    const QPoint pos(header->sectionViewportPosition(2) + 5, header->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, header->viewport()->mapToGlobal(pos));
    // sendEvent delivers before it returns, so the result can be checked on the next line.
    QApplication::sendEvent(header->viewport(), &event);
    QCOMPARE(menuColumn, 3);
}

void GridViewTest::rowButtonsShareTheClipboardAndRefreshTheView() {
    Fixture rules;
    // A second page over the same shell and prompter: a plain grid of another width.
    Grid functionsGrid(4, 3);
    functionsGrid.numberRows();
    // Built over the other view's shell and prompter, so its messages land in the same list. It is
    // declared after them and is destroyed first.
    GridView functions(rules.shell, rules.prompter, functionsGrid, RowFamily::Plain);

    rules.grid.setText(1, 4, "rule");
    rules.view->setCurrentIndex(rules.at(1, 4));
    rules.view->copyRow();
    functions.setCurrentIndex(functions.gridModel().cellIndex(2, 1));
    QVERIFY(!functions.pasteRow(false));
    QVERIFY(!functions.pasteRow(true));
    // Both pastes are refused and the flag decides the message: false gives text 902, true gives
    // text 901, in the order of the calls.
    QCOMPARE(rules.prompter.errors(), QStringList({qs(rules.shell.texts[902]), qs(rules.shell.texts[901])}));

    // Deleting the first rule: the view reads the moved rows and the read-only last row.
    rules.grid.setText(2, 4, "second");
    rules.view->setCurrentIndex(rules.at(1, 4));
    // The spy starts just before the delete, so the count of 1 means that one signal covers all
    // the moved rows.
    QSignalSpy changed(&rules.view->gridModel(), &QAbstractItemModel::dataChanged);
    rules.view->deleteRow(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rules.at(1, 4).data().toString(), QString("second"));
    // After the delete the last data row, 5, is read-only with its box ticked, and its number is
    // still 5.
    QVERIFY(!rules.view->gridModel().flags(rules.at(5, 4)).testFlag(Qt::ItemIsEditable));
    QCOMPARE(rules.at(5, 1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QCOMPARE(rules.view->gridModel().headerData(4, Qt::Vertical).toString(), QString("5"));
}

void GridViewTest::headerClicksLeaveTheCurrentCell() {
    // 40 rows make the table taller than the 300 pixels of the view, so it can scroll.
    Fixture f(RowFamily::CheckBox, 40);
    f.shell.settings.doubleClickAutoSize = true;
    f.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    f.view->setCurrentIndex(f.at(30, 4));
    // Set after the current cell, since making a cell current can scroll the view to it. With the
    // top row, row 1 and the current row all different, a jump to either of the first two would
    // show.
    f.view->verticalScrollBar()->setValue(10); // the top visible row is neither 1 nor the current one
    f.grid.setText(30, 4, "picked");
    f.grid.setText(31, 4, "next");
    QHeaderView* header = f.view->horizontalHeader();
    const QPoint onHeader(header->sectionViewportPosition(1) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onHeader);
    // The sizing option is on, so this double click may change the width but must not move the
    // current cell or select the column.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, onHeader);
    QCOMPARE(f.grid.currentRow(), 30);
    QCOMPARE(f.grid.currentCol(), 4);
    QVERIFY(!f.view->selectionModel()->isColumnSelected(1, {}));

    f.view->deleteRow(false);
    // Row 30 is gone and the text of row 31 has moved up into its place.
    QCOMPARE(f.grid.text(30, 4), std::string("next"));
}

void GridViewTest::lockedCheckBoxesLookLocked() {
    Fixture f;
    f.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    // Keeps the mark of the current cell off the two cells whose pictures are compared.
    f.view->setCurrentIndex(f.at(1, 4));
    // Both boxes are ticked, so the tick cannot account for a difference between the pictures.
    f.grid.setChecked(2, 1, true);
    f.grid.setChecked(3, 1, true);
    f.grid.setReadOnly(3, 1, true);
    f.view->refresh();
    // The viewport itself is grabbed, so cell rectangles can be cut from the picture without any
    // offset.
    const QImage shown = f.view->viewport()->grab().toImage();
    const QImage open = shown.copy(f.view->visualRect(f.at(2, 1)));
    const QImage locked = shown.copy(f.view->visualRect(f.at(3, 1)));
    // Pictures of different sizes would be unequal anyway and prove nothing about the look.
    QCOMPARE(locked.size(), open.size());
    QVERIFY(locked != open);
}

void GridViewTest::middleHiddenColumnIsSkippedAndEditsLandInTheirCells() {
    HiddenFixture f;
    QAbstractItemModelTester tester(&f.view->gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    auto& model = f.view->gridModel();
    QCOMPARE(model.columnCount(), 4);
    QVERIFY(f.view->isColumnHidden(1));
    // A hidden column still has valid indexes, but its cells take up no space.
    QVERIFY(f.view->visualRect(f.at(1, 2)).isEmpty());
    QCOMPARE(f.view->currentIndex(), f.at(1, 3)); // moved off the hidden column

    // Arrow keys and Enter pass over the hidden column.
    f.view->setCurrentIndex(f.at(2, 1));
    // From column 1 the next visible one is 3; Left goes back the same way, and Enter then takes
    // the same step as Right.
    QTest::keyClick(f.view.get(), Qt::Key_Right);
    QCOMPARE(f.view->currentIndex(), f.at(2, 3));
    QTest::keyClick(f.view.get(), Qt::Key_Left);
    QCOMPARE(f.view->currentIndex(), f.at(2, 1));
    f.shell.settings.enableJumpFieldTables = true;
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QCOMPARE(f.view->currentIndex(), f.at(2, 3));

    // Edits right of the hidden column land in their own grid cells.
    f.view->edit(f.at(2, 3));
    auto* editor = f.view->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText("typed");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(f.grid.text(2, 3), std::string("typed"));
    // Enter in the editor also moves on, to column 4, where the pick list is opened next.
    QTRY_COMPARE(f.view->currentIndex(), f.at(2, 4));
    f.view->edit(f.at(2, 4));
    auto* list = f.view->findChild<QComboBox*>();
    QVERIFY(list);
    list->setCurrentIndex(1);
    emit list->activated(1);
    QCOMPARE(f.grid.text(2, 4), std::string("y"));
    // If the columns were mapped without counting the hidden one, an edit would land one column
    // off; the hidden cells, blank in row 2 and filled in row 1, show that none did.
    QCOMPARE(f.grid.text(2, 2), std::string());
    QCOMPARE(f.grid.text(1, 2), std::string("kept"));

    // Hints and header menus go by grid column, the hidden one counted.
    f.view->setHints({"hint A", "hint Secret", "hint C"});
    // Section 2 is grid column 3, so it takes the third hint; the hidden column uses up the
    // second.
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), QString("hint C"));
    int menuColumn = -1;
    f.view->setHeaderMenu([&](int col, const QPoint&) { menuColumn = col; });
    QHeaderView* header = f.view->horizontalHeader();
    const QPoint pos(header->sectionViewportPosition(3) + 5, header->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, header->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(header->viewport(), &event);
    QCOMPARE(menuColumn, 4);

    // Sizing measures the column's own cells; sizing the hidden one leaves it hidden.
    f.grid.setText(3, 3, "a rather long value that needs room");
    // Narrowed to 20 first, so the width checked below can come only from fitColumn.
    f.view->setColumnLook(3, 20);
    f.view->fitColumn(3);
    QVERIFY(f.view->gridColumnWidth(3) > 150);
    f.view->fitColumn(2);
    QVERIFY(f.view->isColumnHidden(1));
}

void GridViewTest::hiddenColumnsFollowTheGridAtRunTime() {
    HiddenFixture f;
    QAbstractItemModelTester tester(&f.view->gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));

    // One call changes both the flag in the grid and the column in the view, and the value kept
    // while hidden is shown again.
    f.view->setGridColumnHidden(2, false);
    QVERIFY(!f.grid.hidden(2) && !f.view->isColumnHidden(1));
    QVERIFY(!f.view->visualRect(f.at(1, 2)).isEmpty());
    QCOMPARE(f.at(1, 2).data().toString(), QString("kept"));

    // Hiding the current column moves the current cell to the next visible one.
    f.view->setCurrentIndex(f.at(1, 3));
    f.view->setGridColumnHidden(3, true);
    QVERIFY(f.grid.hidden(3) && f.view->isColumnHidden(2));
    // Column 3 was current in row 1, so the current cell goes to column 4 of the same row, in the
    // view and in the grid alike.
    QCOMPARE(f.view->currentIndex(), f.at(1, 4));
    QCOMPARE(f.grid.currentCol(), 4);
    // Column 0 holds the row numbers and cannot be hidden; the request throws.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.view->setGridColumnHidden(0, true));

    // Flags the page sets on the grid itself apply on refresh, and after a re-dimensioning
    // the view follows the grid's new flags, not the header's old ones.
    f.grid.setHidden(3, false);
    f.grid.setHidden(1, true);
    f.view->refresh();
    QVERIFY(f.view->isColumnHidden(0) && !f.view->isColumnHidden(2));
    // With 4 columns left the data columns are 1 to 3. Column 1, hidden until now, is expected to
    // show again and only column 3, flagged after the resize, to be hidden. The flag is set before
    // gridReshaped, because that call is where the view takes the flags over.
    f.grid.resize(5, 4);
    f.grid.setHidden(3, true);
    f.view->gridModel().gridReshaped();
    QVERIFY(!f.view->isColumnHidden(0) && !f.view->isColumnHidden(1) && f.view->isColumnHidden(2));
}

// Creates the application object the widgets need and then runs the slots. The .moc include has to
// follow because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(GridViewTest)
#include "grid_view_test.moc"
