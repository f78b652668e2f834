#include "GuiTestSupport.h"

#include "app/Shell.h"
#include "common/GridFindBar.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "common/PageDialog.h"
#include "pages/dali/DaliAccess.h"
#include "pages/dali/TFDALI_Access.h"
#include "pages/variants/ModbusTcpMaster.h"
#include "pages/variants/TableForm.h"

#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QUndoStack>

using namespace telvari;
using namespace telvari::dali;
using namespace telvari::gui;
using namespace telvari::gui::test;

namespace {

// DALI rules 1 .. count, rule n with the mnemonic "rule n" and the position 2n.
QByteArray editingRules(int count) {
    QByteArray xml = "<DALI2_Access><DALI2_Functions_Rules>"
                     "<row Function=\"Toggle\" Condition=\"No Condition\" Value=\"1\" Mnemonic=\"Hall\"/>"
                     "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>";
    for (int n = 1; n <= count; ++n)
        xml += QStringLiteral("<row Enable=\"Y\" DeviceSensor=\"Device\" Type=\"Dimmer\" ChannelNumber=\"%1\" "
                              "Instance=\"0\" Command=\"0\" TimeSend=\"0\" TimeOut=\"0\" Function=\"1 - Hall\" "
                              "Position=\"%2\" NumBytes=\"\" Mnemonic=\"rule %1\"/>")
                   .arg(n)
                   .arg(2 * n)
                   .toUtf8();
    return xml + "</DALI2_SetAccess_Rules></DALI2_Access>";
}

// The DALI Access page open on its rules, over `count` rules.
struct DaliEditing : PlantPageFixture<TFDALI_Access> {
    explicit DaliEditing(int count = 12) : PlantPageFixture(&Application::daliAccess) {
        write("DALI2_Access.xml", editingRules(count));
        open();
        w<QTabWidget>("PC_DALI")->setCurrentIndex(TFDALI_Access::SetAccess);
        rules()->setFocus();
    }
    GridView* rules() { return w<GridView>("ASG"); }
    Grid& grid() { return page().values().rules; }
    QString mnemonic(int row) { return QString::fromStdString(grid().text(row, RuleMnemonic)); }
    QStringList mnemonics(int first, int last) {
        QStringList out;
        for (int r = first; r <= last; ++r) out << mnemonic(r);
        return out;
    }
    void key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier) { QTest::keyClick(rules(), key, mods); }
    void current(int row, int col) { rules()->setCurrentIndex(rules()->gridModel().cellIndex(row, col)); }
    // A click on row `row`'s number.
    void clickNumber(int row, Qt::KeyboardModifiers mods = {}) {
        QHeaderView* numbers = rules()->verticalHeader();
        QTest::mouseClick(numbers->viewport(), Qt::LeftButton, mods,
                          QPoint(numbers->width() / 2, numbers->sectionViewportPosition(row - 1) + 5));
    }
    void selectCells(int firstRow, int lastRow, int col) {
        GridModel& m = rules()->gridModel();
        current(firstRow, col);
        rules()->selectionModel()->select(QItemSelection(m.cellIndex(firstRow, col), m.cellIndex(lastRow, col)),
                                          QItemSelectionModel::ClearAndSelect);
    }
    bool changed() { return static_cast<PageDialog&>(page()).changedSinceShown(); }
};

// Five Modbus read rows, row n reading `points` holding registers into `position` (and
// named m<n>), from the pair `of(n)` gives.
void writeModbusReads(PlantPageFixture<TableForm>& f, const std::function<std::pair<int, int>(int n)>& of) {
    QByteArray rows = "<PROFINET_Master_to_Modbus_TCP_Master><Modbus_Read>";
    for (int n = 1; n <= 5; ++n) {
        const auto [points, position] = of(n);
        rows += QStringLiteral("<row Enable=\"Y\" IP_Address=\"10.0.0.%1\" Port=\"502\" Slave_ID=\"1\" "
                               "Type=\"Holding Register\" Address=\"0\" NPoint=\"%2\" PollTime=\"1000\" "
                               "MaxError=\"0\" Position=\"%3\" Bit=\"\" Swap=\"N\" Mnemonic=\"m%1\"/>")
                    .arg(n)
                    .arg(points)
                    .arg(position)
                    .toUtf8();
    }
    f.write("ModbusTCPM_SetAccess.xml", rows + "</Modbus_Read><Modbus_Write/></PROFINET_Master_to_Modbus_TCP_Master>");
}

} // namespace

class GridEditingTest : public QObject {
    Q_OBJECT

private slots:
    // Typing, a check box, Delete Row, Insert Row and Paste Row are one step each: Ctrl+Z
    // takes back the last, Ctrl+Y and Ctrl+Shift+Z make it again, and the page counts as
    // changed exactly while the stack is away from where it opened.
    void everyChangeIsOneStepOfTheKeys() {
        DaliEditing f;
        QVERIFY(!f.changed());
        f.current(3, RuleMnemonic);
        QTest::keyClick(f.rules(), Qt::Key_F2);
        auto* editor = f.rules()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "hall 3");
        QTest::keyClick(editor, Qt::Key_Tab);
        QTRY_COMPARE(f.page().undoStack()->count(), 1);
        QCOMPARE(f.mnemonic(3), QStringLiteral("hall 3"));

        GridModel& m = f.rules()->gridModel();
        QVERIFY(m.setData(m.cellIndex(5, RuleEnable), Qt::Unchecked, Qt::CheckStateRole));
        QTRY_COMPARE(f.page().undoStack()->count(), 2);

        f.current(2, RuleMnemonic);
        f.prompter.answers = {true};
        f.click("Btn_DelRow");
        QCOMPARE(f.said().last(), QStringLiteral("confirm: Are you sure to delete the Row number 2"));
        f.current(4, RuleChannel);
        f.click("Btn_InsRow");
        QCOMPARE(f.page().undoStack()->count(), 4);
        const QStringList edited = f.mnemonics(1, 14);
        QCOMPARE(edited, (QStringList{"rule 1", "hall 3", "rule 4", "", "rule 5", "rule 6", "rule 7", "rule 8",
                                      "rule 9", "rule 10", "rule 11", "rule 12", "", ""}));

        f.key(Qt::Key_Z);
        QCOMPARE(f.mnemonics(1, 5), (QStringList{"rule 1", "hall 3", "rule 4", "rule 5", "rule 6"}));
        // The current cell goes to the change.
        QCOMPARE(f.grid().currentRow(), 4);
        f.key(Qt::Key_Z);
        QCOMPARE(f.mnemonics(1, 3), (QStringList{"rule 1", "rule 2", "hall 3"}));
        QCOMPARE(f.grid().currentRow(), 2);
        f.key(Qt::Key_Z);
        QVERIFY(f.grid().checked(5, RuleEnable));
        f.key(Qt::Key_Z);
        QCOMPARE(f.mnemonic(3), QStringLiteral("rule 3"));
        QVERIFY(!f.changed());
        f.key(Qt::Key_Z); // nothing left
        QVERIFY(!f.changed());

        f.key(Qt::Key_Y);
        f.key(Qt::Key_Y);
        f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.mnemonics(1, 14), edited);
        QVERIFY(f.changed());

        // The same text typed back is still a change until it is undone.
        f.key(Qt::Key_Z);
        f.key(Qt::Key_Z);
        f.key(Qt::Key_Z);
        QVERIFY(m.setData(m.cellIndex(3, RuleMnemonic), "x"));
        QTRY_COMPARE(f.page().undoStack()->count(), 2);
        QVERIFY(m.setData(m.cellIndex(3, RuleMnemonic), "hall 3"));
        QTRY_COMPARE(f.page().undoStack()->count(), 3);
        QVERIFY(f.changed());
        f.page().reject();
    }

    // Select All on the devices and an import of a table file are one step each.
    void selectAllAndImportAreOneStepEach() {
        DaliEditing f;
        f.w<QTabWidget>("PC_DALI")->setCurrentIndex(TFDALI_Access::SelectDevice);
        Grid& devices = f.page().values().devices;
        f.click("Btn_SelectAll");
        const int steps = f.page().undoStack()->count();
        f.click("Btn_ClearAll");
        QCOMPARE(f.page().undoStack()->count(), steps + 1);
        QCOMPARE(devices.text(10, DevEnable), "N");
        f.page().undoStack()->undo();
        for (int r = 1; r < devices.rowCount(); ++r) QCOMPARE(devices.text(r, DevEnable), "Y");

        QTemporaryDir dir;
        const QString csv = dir.filePath("rules.csv");
        QFile out(csv);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("Mnemonic\r\nfrom file 1\r\nfrom file 2\r\n");
        out.close();
        f.w<QTabWidget>("PC_DALI")->setCurrentIndex(TFDALI_Access::SetAccess);
        const int before = f.page().undoStack()->index();
        f.prompter.openPaths = {csv};
        f.prompter.answers = {true};
        QMetaObject::invokeMethod(f.rules(), [&] {
            QTimer::singleShot(0, [] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) menu->actions()[1]->trigger();
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) menu->close();
            });
            emit f.rules()->customContextMenuRequested(QPoint(20, 20));
        });
        QTRY_COMPARE(f.mnemonic(2), QStringLiteral("from file 2"));
        QCOMPARE(f.page().undoStack()->index(), before + 1);
        f.key(Qt::Key_Z);
        QCOMPARE(f.mnemonics(1, 3), (QStringList{"rule 1", "rule 2", "rule 3"}));
        f.page().reject();
    }

    // Ctrl- and Shift-clicks on the numbers select rows; Delete Row then asks once for all of
    // them and deletes them as one step. One selected row keeps the page's own question.
    void severalRowsDeletedAfterOneQuestion() {
        DaliEditing f;
        f.clickNumber(2);
        f.clickNumber(4, Qt::ControlModifier);
        f.clickNumber(6, Qt::ControlModifier);
        f.clickNumber(8, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(f.rules()->selectedRows(), (std::vector<int>{2, 4, 6, 7, 8}));
        f.prompter.answers = {true};
        f.click("Btn_DelRow");
        QCOMPARE(f.said(), QStringList{"confirm: Delete the 5 selected rows (2, 4, 6, 7, 8)?"});
        QCOMPARE(f.mnemonics(1, 8), (QStringList{"rule 1", "rule 3", "rule 5", "rule 9", "rule 10", "rule 11",
                                                 "rule 12", ""}));
        QCOMPARE(f.page().undoStack()->count(), 1);
        f.key(Qt::Key_Z);
        for (int r = 1; r <= 12; ++r) QCOMPARE(f.mnemonic(r), QStringLiteral("rule %1").arg(r));

        // A plain click selects one row: the page's own one-row question.
        f.clickNumber(3);
        f.clickNumber(5, Qt::ShiftModifier);
        f.clickNumber(3);
        QCOMPARE(f.rules()->selectedRows(), std::vector<int>{3});
        f.prompter.answers = {false};
        f.click("Btn_DelRow");
        QCOMPARE(f.said().last(), QStringLiteral("confirm: Are you sure to delete the Row number 3"));
        QCOMPARE(f.mnemonic(3), QStringLiteral("rule 3"));
        f.page().reject();
    }

    // Ctrl+C puts the selected block on the clipboard as tab-separated text; Ctrl+V fills the
    // cells from the current one, refusing what a pick-only list does not hold, in one step.
    void blockCopyAndPasteThroughTheSystemClipboard() {
        DaliEditing f;
        GridModel& m = f.rules()->gridModel();
        f.current(2, RuleChannel);
        f.rules()->selectionModel()->select(QItemSelection(m.cellIndex(2, RuleChannel), m.cellIndex(3, RuleCommand)),
                                            QItemSelectionModel::ClearAndSelect);
        f.key(Qt::Key_C);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2\t0\t0\r\n3\t0\t0\r\n"));

        QApplication::clipboard()->setText(QStringLiteral("Sensor\tNo such type\t7\r\nDevice\tDimmer\t8\r\n"));
        f.current(10, RuleDevSen);
        f.rules()->clearSelection();
        f.key(Qt::Key_V);
        QCOMPARE(f.grid().text(10, RuleDevSen), "Sensor");
        QCOMPARE(f.grid().text(10, RuleType), "Dimmer");
        QCOMPARE(f.grid().text(10, RuleChannel), "7");
        QCOMPARE(f.grid().text(11, RuleChannel), "8");
        QCOMPARE(f.prompter.messages.size(), std::size_t(1));
        QCOMPARE(f.prompter.messages[0].kind, QStringLiteral("warning"));
        QVERIFY2(f.prompter.messages[0].text.startsWith("These values were not pasted:\nRow 10: Type: \"No such type\""),
                 qPrintable(f.prompter.messages[0].text));
        QCOMPARE(f.page().undoStack()->count(), 1);
        f.key(Qt::Key_Z);
        QCOMPARE(f.grid().text(10, RuleDevSen), "Device");
        QCOMPARE(f.grid().text(10, RuleChannel), "10");
        QCOMPARE(f.grid().text(11, RuleChannel), "11");

        // One row: Copy Row and Paste Row keep the page's row clipboard.
        f.current(1, RuleMnemonic);
        f.click("Btn_CopyRow");
        f.current(12, RuleMnemonic);
        f.prompter.answers = {true};
        f.click("Btn_PasteRow");
        QCOMPARE(f.mnemonic(12), QStringLiteral("rule 1"));
        f.key(Qt::Key_Z);
        QCOMPARE(f.mnemonic(12), QStringLiteral("rule 12"));
        f.page().reject();
    }

    // Ctrl+D gives the selected cells of a column the first one's value; Ctrl+Shift+D a
    // series stepping as the first two cells do.
    void fillDownAndSeries() {
        DaliEditing f;
        f.selectCells(3, 6, RuleMnemonic);
        f.key(Qt::Key_D);
        QCOMPARE(f.mnemonics(3, 7), (QStringList{"rule 3", "rule 3", "rule 3", "rule 3", "rule 7"}));
        // Positions step by each rule's bytes: 2 for a sensor of 2 bytes, else 1.
        f.grid().setText(2, RulePosition, "10");
        for (int r : {2, 4}) {
            f.grid().setText(r, RuleDevSen, "Sensor");
            f.grid().setText(r, RuleNumBytes, "2");
        }
        f.selectCells(2, 6, RulePosition);
        f.key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QStringList positions;
        for (int r = 2; r <= 7; ++r) positions << QString::fromStdString(f.grid().text(r, RulePosition));
        QCOMPARE(positions, (QStringList{"10", "12", "13", "15", "16", "14"}));
        // Elsewhere a series steps as its first two cells do.
        f.grid().setText(8, RuleChannel, "5");
        f.grid().setText(9, RuleChannel, "8");
        f.selectCells(8, 11, RuleChannel);
        f.key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.grid().text(11, RuleChannel), "14");
        f.key(Qt::Key_Z);
        QCOMPARE(f.grid().text(11, RuleChannel), "11");
        f.key(Qt::Key_Z);
        QCOMPARE(f.grid().text(5, RulePosition), "10");
        f.key(Qt::Key_Z);
        QCOMPARE(f.mnemonic(4), QStringLiteral("rule 4"));
        f.page().reject();
    }

    // Ctrl+F opens the find bar: Enter goes to the next cell holding the text, letter case
    // ignored, Shift+Enter back; the filter hides the rows without it and keeps the numbers.
    void findLandsOnTheCellAndTheFilterHidesRows() {
        DaliEditing f;
        f.current(1, RuleMnemonic);
        f.key(Qt::Key_F);
        GridFindBar* bar = f.rules()->findBar();
        QVERIFY(bar && bar->isVisible());
        QTest::keyClicks(bar->textEdit(), "RULE 1");
        QTest::keyClick(bar->textEdit(), Qt::Key_Return);
        QCOMPARE(f.grid().currentRow(), 10);
        QCOMPARE(f.grid().currentCol(), int(RuleMnemonic));
        QTest::keyClick(bar->textEdit(), Qt::Key_Return);
        QCOMPARE(f.grid().currentRow(), 11);
        QTest::keyClick(bar->textEdit(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(f.grid().currentRow(), 10);

        // From the last match on, the find goes into the page's other grids, tab and all.
        auto* tabs = f.w<QTabWidget>("PC_DALI");
        bar->textEdit()->setText(QStringLiteral("toggle"));
        QTest::keyClick(bar->textEdit(), Qt::Key_Return);
        QCOMPARE(tabs->currentIndex(), int(TFDALI_Access::Functions));
        GridView* functions = f.w<GridView>("ACG");
        QCOMPARE(functions->grid().currentRow(), 1);
        QCOMPARE(functions->grid().text(1, functions->grid().currentCol()), "Toggle");
        QVERIFY(functions->findBar()->isVisible() && !bar->isVisible());
        QTest::keyClick(functions->findBar()->textEdit(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(tabs->currentIndex(), int(TFDALI_Access::Functions)); // the only one: found again
        tabs->setCurrentIndex(TFDALI_Access::SetAccess);
        f.key(Qt::Key_F);
        bar->textEdit()->setText(QStringLiteral("RULE 1"));

        bar->filterBox()->setChecked(true);
        QList<int> shown;
        for (int r = 1; r <= 20; ++r)
            if (!f.rules()->isRowHidden(r - 1)) shown << r;
        QCOMPARE(shown, (QList<int>{1, 10, 11, 12}));
        QCOMPARE(f.rules()->gridModel().headerData(9, Qt::Vertical).toString(), QStringLiteral("10"));
        // Escape closes the bar only, and shows every row again.
        QTest::keyClick(bar->textEdit(), Qt::Key_Escape);
        QVERIFY(f.page().isVisible());
        QVERIFY(!bar->isVisible());
        QVERIFY(!f.rules()->isRowHidden(4));
        f.page().reject();
    }

    // The filter hides rows from the eye only: OK checks and saves every row, and still asks
    // before it drops a typed row below a blank key, hidden or not.
    void theFilterNeverChangesWhatOkSaves() {
        DaliEditing f;
        f.key(Qt::Key_F);
        GridFindBar* bar = f.rules()->findBar();
        QTest::keyClicks(bar->textEdit(), "rule 2");
        bar->filterBox()->setChecked(true);
        QVERIFY(f.rules()->isRowHidden(0));
        // Rows selected across hidden ones delete only the shown ones.
        f.clickNumber(2);
        f.rules()->selectionModel()->select(
            QItemSelection(f.rules()->gridModel().index(0, 0), f.rules()->gridModel().index(11, 0)),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(f.rules()->selectedRows(), std::vector<int>{2});

        // A typed row below the blank key row, hidden by the filter: OK asks all the same.
        f.grid().setText(20, RuleMnemonic, "stray");
        f.rules()->refreshCells();
        QTRY_VERIFY(f.rules()->isRowHidden(19));
        f.prompter.answers = {false};
        f.click("Btn_OK");
        QVERIFY(f.page().isVisible());
        QVERIFY2(f.said().last().contains("Row 20"), qPrintable(f.said().join('\n')));
        f.grid().setText(20, RuleMnemonic, "");
        f.click("Btn_OK");
        QVERIFY2(!f.page().isVisible(), qPrintable(f.said().join('\n')));
        const QByteArray saved = f.read("DALI2_Access.xml");
        for (int n = 1; n <= 12; ++n)
            QVERIFY2(saved.contains(QStringLiteral("Mnemonic=\"rule %1\"").arg(n).toUtf8()), qPrintable(QString::number(n)));
    }

    // A table page: several rows go after one question as one step; one row keeps the
    // page's own question; undoing everything leaves the page unchanged for Escape.
    void tablePagesDeleteSeveralRowsAndUndoToUnchanged() {
        using M = variants::ModbusTcpMaster;
        PlantPageFixture<TableForm> f("Btn_ModM_SetAccess");
        writeModbusReads(f, [](int n) { return std::pair{1, n}; });
        f.open();
        auto* view = f.w<GridView>("ACG_Modbus_Read");
        Grid& grid = f.page().values().grid(M::Read);
        QHeaderView* numbers = view->verticalHeader();
        const auto click = [&](int row, Qt::KeyboardModifiers mods) {
            QTest::mouseClick(numbers->viewport(), Qt::LeftButton, mods,
                              QPoint(numbers->width() / 2, numbers->sectionViewportPosition(row - 1) + 5));
        };
        click(2, Qt::ControlModifier);
        click(4, Qt::ControlModifier);
        f.prompter.answers = {true};
        f.click("Btn_DelRow");
        QCOMPARE(f.said(), QStringList{"confirm: Delete the 2 selected rows (2, 4)?"});
        QCOMPARE(grid.text(2, M::RdMnemonic), "m3");
        QCOMPARE(grid.text(3, M::RdMnemonic), "m5");

        view->clearSelection();
        view->setCurrentIndex(view->gridModel().cellIndex(1, M::RdMnemonic));
        f.prompter.answers = {true};
        f.click("Btn_DelRow");
        QCOMPARE(f.said().last(), QStringLiteral("confirm: Are you sure to delete the Row number 1"));
        QCOMPARE(grid.text(1, M::RdMnemonic), "m3");

        QVERIFY(static_cast<PageDialog&>(f.page()).changedSinceShown());
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        for (int n = 1; n <= 5; ++n) QCOMPARE(grid.text(n, M::RdMnemonic), "m" + std::to_string(n));
        QVERIFY(!static_cast<PageDialog&>(f.page()).changedSinceShown());
        const int asked = static_cast<int>(f.prompter.messages.size());
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!f.page().isVisible());
        QCOMPARE(static_cast<int>(f.prompter.messages.size()), asked);
    }

    // On a table page too, a series of positions leaves each row the bytes it takes: row n
    // reads n registers, two bytes each.
    void tablePageSeriesStepsByEachRowsBytes() {
        using M = variants::ModbusTcpMaster;
        PlantPageFixture<TableForm> f("Btn_ModM_SetAccess");
        writeModbusReads(f, [](int n) { return std::pair{n, n == 1 ? 1 : 0}; });
        f.open();
        auto* view = f.w<GridView>("ACG_Modbus_Read");
        GridModel& m = view->gridModel();
        view->setCurrentIndex(m.cellIndex(1, M::RdPosition));
        view->selectionModel()->select(QItemSelection(m.cellIndex(1, M::RdPosition), m.cellIndex(5, M::RdPosition)),
                                       QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        const Grid& grid = f.page().values().grid(M::Read);
        QStringList positions;
        for (int n = 1; n <= 5; ++n) positions << QString::fromStdString(grid.text(n, M::RdPosition));
        QCOMPARE(positions, (QStringList{"1", "3", "7", "13", "21"}));
        f.page().reject();
    }
};

QTEST_MAIN(GridEditingTest)
#include "grid_editing_test.moc"
