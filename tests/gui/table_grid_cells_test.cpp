#include "GuiTestSupport.h"

#include "common/GridDelegate.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "pages/variants/KnxAccess.h"
#include "pages/variants/ModbusTcpMaster.h"
#include "pages/variants/TFBACnetAccess.h"
#include "pages/variants/TFImportEDEFile.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::gui;
using namespace telvari::gui::test;
using K = KnxAccess;
using M = ModbusTcpMaster;

namespace {

// One rule each, switched on by a lower-case "y" and failing its check when tested: the Modbus
// page reads Enable ignoring case, the KNX page does not.
const QByteArray kModbus =
    "<PROFINET_Master_to_Modbus_TCP_Master><Modbus_Read>"
    "<row Enable=\"y\" IP_Address=\"192.168.1.125\" Port=\"port\" Slave_ID=\"1\" Type=\"Holding Register\" "
    "Address=\"0\" NPoint=\"10\" PollTime=\"1000\" MaxError=\"0\" Position=\"100\" Bit=\"\" Swap=\"N\" Mnemonic=\"r1\"/>"
    "</Modbus_Read><Modbus_Write/></PROFINET_Master_to_Modbus_TCP_Master>";
const QByteArray kKnx =
    "<BACnet_to_KNX><KNX_in_Write>"
    "<row Enable=\"y\" Source_Address=\"bad\" Destination_Address=\"230.240\" APCI=\"\" Priority=\"Normal\" "
    "Format=\"None\" Extended=\"N\" ReTest=\"N\" On_Command=\"N\" On_Change=\"N\" On_Timer=\"N\" Poll_Time=\"\" "
    "Position=\"\" Bit_Mode=\"\" Length=\"\" Mnemonic=\"off\"/>"
    "</KNX_in_Write></BACnet_to_KNX><!--SW_VERSION = 1.707-->";

template <typename Page>
struct Fixture : PlantPageFixture<Page> {
    Fixture(const char* step, const char* file, const QByteArray& content, const char* grid)
        : PlantPageFixture<Page>(step), grid_(grid) {
        this->write(file, content);
        this->open();
    }
    GridView* view() { return this->template w<GridView>(grid_); }
    QModelIndex at(int row, int col) { return view()->gridModel().cellIndex(row, col); }
    Qt::CheckState state(int row, int col) { return static_cast<Qt::CheckState>(at(row, col).data(Qt::CheckStateRole).toInt()); }
    void clickCell(int row, int col) {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(at(row, col)).center());
    }
    // Opens the list of cell (row, col) by typing `key` on the grid, as a user starts an edit.
    QComboBox* typeInto(int row, int col, char key) {
        view()->setCurrentIndex(at(row, col));
        QTest::keyClick(view(), key);
        return view()->template findChild<QComboBox*>();
    }

private:
    const char* grid_;
};

// An EDE file of two objects, for the import dialog's list.
const QByteArray kEde =
    "#Engineering-Data-Exchange - B.A.C.n.e.t\r\nPROJECT_NAME;Plant\r\nVERSION_OF_REFERENCEFILE;1\r\n"
    "TIMESTAMP_OF_LAST_CHANGE;2026-12-01\r\nAUTHOR_OF_LAST_CHANGE;Service\r\nVERSION_OF_LAYOUT;2.2\r\n"
    "#mandatory;mandatory;mandatory;mandatory;mandatory;optional\r\n# keyname;device obj.-instance;...\r\n"
    "T;1200;Supply temp;0;1;Supply air;;;;N;Y;;;;62;\r\n"
    "SP;1200;Setpoint;2;2;Day;21;15;30;Y;Y;;;;62;\r\n";

// What a user can see each helper do on grid `g`, with both options on: Return on cell (1, 1)
// moves the current cell, a double-click on the header of a narrowed column 1 widens it, and a
// click on the number of row 2 selects that row.
struct Helpers {
    bool enterJump, autoSize, rowClick;
};
Helpers helpersAt(GridView& g) {
    GridModel& m = g.gridModel();
    g.setFocus();
    g.setCurrentIndex(m.cellIndex(1, 1));
    QTest::keyClick(&g, Qt::Key_Return);
    const bool jumped = g.currentIndex() != m.cellIndex(1, 1);

    const int narrow = 30; // above the header's least section width
    g.setColumnWidth(0, narrow);
    QHeaderView* header = g.horizontalHeader();
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {},
                       QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    const bool sized = g.gridColumnWidth(1) > narrow;

    g.clearSelection();
    QHeaderView* numbers = g.verticalHeader();
    QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {},
                      QPoint(numbers->width() / 2, numbers->sectionViewportPosition(1) + 5));
    return {jumped, sized, g.selectionModel()->isRowSelected(m.cellIndex(2, 1).row(), {})};
}

} // namespace

class TableGridCellsTest : public QObject {
    Q_OBJECT

private slots:
    void enableBoxesShowWhatThePageWillDoWithTheRow() {
        {
            Fixture<TableForm> f("Btn_ModM_SetAccess", "ModbusTCPM_SetAccess.xml", kModbus, "ACG_Modbus_Read");
            QCOMPARE(f.state(1, M::RdEnable), Qt::Checked);
            saveScreenshot(&f.page(), "modbus-lower-case-y-checked");
            f.click("Btn_OK");
            QCOMPARE(f.prompter.errors().size(), 1); // the row drawn on is tested
            QVERIFY(f.page().isVisible());
            // A click on a box drawn on from "y" switches it off, the next on again.
            f.clickCell(1, M::RdEnable);
            QCOMPARE(f.page().values().grid(M::Read).text(1, M::RdEnable), "N");
            QCOMPARE(f.state(1, M::RdEnable), Qt::Unchecked);
            f.clickCell(1, M::RdEnable);
            QCOMPARE(f.page().values().grid(M::Read).text(1, M::RdEnable), "Y");
            QCOMPARE(f.state(1, M::RdEnable), Qt::Checked);
        }
        {
            Fixture<TableForm> f("Btn_KNX_Access", "KNX_SetAccess.xml", kKnx, "ACG_KNX_in_Write");
            QCOMPARE(f.state(1, K::Enable), Qt::Unchecked);
            f.click("Btn_OK");
            QVERIFY2(f.prompter.messages.empty(), "the row drawn off is not tested");
            QVERIFY(!f.page().isVisible());
        }
    }

    // The Enter jump and the header double-click sizing go together; they and the click on a
    // row number act on a grid exactly as its definition says.
    void cellHelpersAndRowClickAsEachGridIsDeclared() {
        const struct {
            const char* step; // the step button of the page; none for the EDE import dialog
            const char* grid;
            int tab;          // the tab that shows the grid; -1 on a page of one grid
            bool helpers, rowClick;
        } cases[] = {
            {"Btn_SNMP_Trap", "ACG_SNMP_Read", 0, true, false},
            {"Btn_SNMP_Trap", "ACG_SNMP_Write", 1, true, false},
            {"Btn_PDO_CANopen", "sga", 0, true, true},
            {"Btn_PDO_CANopen", "sgb", 1, true, true},
            {"Btn_SDO_Client_CANopen", "sga", 0, true, true},
            {"Btn_SDO_Client_CANopen", "sgb", 1, true, true},
            {"Btn_SDO_Server_CANopen", "sga", 0, true, true},
            {"Btn_SDO_Server_CANopen", "sgb", 1, false, false},
            {"Btn_KNX_Access", "ACG_KNX_in_Write", -1, true, true},
            {"Btn_ModM_SetAccess", "ACG_Modbus_Read", 0, false, true},
            {"Btn_ModM_SetAccess", "ACG_Modbus_Write", 1, false, true},
            {"Btn_Set_BACnet_Access", "ACG1", 0, false, false},
            {"Btn_Set_BACnet_Access", "ACG2", 1, false, false},
            {"Btn_J1939_Rec_Frame", "ACG_CAN_Receive", -1, false, false},
            {"Btn_J1939_Send_Frame", "ACG_CAN_Transmit", -1, false, false},
            {"Btn_DMX_Default", "ACG_DMX_Def_Val", -1, false, false},
            {nullptr, "ACG", -1, false, false},
        };
        PlantPageFixture<TableForm> f("Btn_KNX_Access");
        f.app->shell().settings.enableJumpFieldTables = true;
        f.app->shell().settings.doubleClickAutoSize = true;
        f.write("site.csv", kEde);
        for (const auto& c : cases) {
            QDialog* window = nullptr;
            if (c.step) {
                window = &f.app->tablePage(c.step);
            } else {
                TFImportEDEFile& dialog = f.app->tablePage<TFBACnetAccess>("Btn_Set_BACnet_Access").importDialog();
                dialog.setSource(0, f.file("site.csv").toStdString());
                window = &dialog;
            }
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            if (c.tab >= 0) window->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(c.tab);
            auto* grid = window->findChild<GridView*>(c.grid);
            QVERIFY2(grid, c.grid);
            const Helpers seen = helpersAt(*grid);
            const QByteArray where = QByteArray(c.step ? c.step : "EDE import") + " " + c.grid;
            QVERIFY2(seen.enterJump == c.helpers, where);
            QVERIFY2(seen.autoSize == c.helpers, where);
            QVERIFY2(seen.rowClick == c.rowClick, where);
            window->hide();
        }
    }

    void longListsShowTwentyRowsAndJumpToTypedDigits() {
        Fixture<TableForm> f("Btn_KNX_Access", "KNX_SetAccess.xml", kKnx, "ACG_KNX_in_Write");
        const Grid& grid = f.page().values().grid(0);

        // Typed on the closed list, quickly one after the other, the digits make one number.
        QComboBox* list = f.typeInto(1, K::Position, '1');
        QVERIFY(list);
        QCOMPARE(list->count(), 1500);
        QCOMPARE(list->maxVisibleItems(), GridDelegate::kListRows);
        QTest::keyClicks(list, "23");
        QCOMPARE(list->currentText(), QStringLiteral("123"));
        QCOMPARE(grid.text(1, K::Position), "123");

        // Open, it shows twenty rows and scrolls; typed digits move to their item, Enter picks it.
        list->showPopup();
        QAbstractItemView* items = list->view();
        QTRY_VERIFY(items->isVisible());
        const int rowHeight = items->sizeHintForRow(0);
        QVERIFY2(items->viewport()->height() <= GridDelegate::kListRows * rowHeight,
                 qPrintable(QString::number(items->viewport()->height())));
        QVERIFY(items->viewport()->height() >= (GridDelegate::kListRows - 1) * rowHeight);
        QVERIFY(items->verticalScrollBar()->isVisible());
        if (QScreen* screen = f.page().screen(); qEnvironmentVariableIsSet("TELVARI_SCREENSHOT_DIR")) {
            QTest::qWait(300); // a window system maps the list a little later
            const QPixmap shot = screen->grabWindow(0);
            shot.save(QDir(qEnvironmentVariable("TELVARI_SCREENSHOT_DIR")).filePath("knx-position-list.png"));
        }
        // A pause ends a typed number, as it does for a user.
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        QTest::keyClicks(items, "1024");
        QCOMPARE(items->currentIndex().data().toString(), QStringLiteral("1024"));
        QTest::keyClick(items, Qt::Key_Return);
        QTRY_VERIFY(!items->isVisible());
        QCOMPARE(grid.text(1, K::Position), "1024");
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!f.view()->findChild<QComboBox*>());

        // A short list shows all its items at once.
        QComboBox* priorities = f.typeInto(1, K::Priority, 'L');
        QVERIFY(priorities);
        QCOMPARE(priorities->currentText(), QStringLiteral("Low"));
        priorities->showPopup();
        QTRY_VERIFY(priorities->view()->isVisible());
        QVERIFY(!priorities->view()->verticalScrollBar()->isVisible());
        QVERIFY(priorities->view()->viewport()->height() >= priorities->count() * priorities->view()->sizeHintForRow(0));
        priorities->hidePopup();
    }
};

QTEST_MAIN(TableGridCellsTest)
#include "table_grid_cells_test.moc"
