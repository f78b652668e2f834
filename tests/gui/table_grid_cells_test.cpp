#include "GuiTestSupport.h"

#include "common/GridDelegate.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "pages/variants/TFKNXAccess.h"
#include "pages/variants/TFModbus_TCP_Master_Set_Access.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>
#include <QScrollBar>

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
    Fixture(Page& (Application::*getter)(), const char* file, const QByteArray& content, const char* grid)
        : PlantPageFixture<Page>(getter), grid_(grid) {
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

} // namespace

class TableGridCellsTest : public QObject {
    Q_OBJECT

private slots:
    void enableBoxesShowWhatThePageWillDoWithTheRow() {
        {
            Fixture<TFModbus_TCP_Master_Set_Access> f(&Application::modbusTcpMaster, "ModbusTCPM_SetAccess.xml",
                                                      kModbus, "ACG_Modbus_Read");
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
            Fixture<TFKNXAccess> f(&Application::knxAccess, "KNX_SetAccess.xml", kKnx, "ACG_KNX_in_Write");
            QCOMPARE(f.state(1, K::Enable), Qt::Unchecked);
            f.click("Btn_OK");
            QVERIFY2(f.prompter.messages.empty(), "the row drawn off is not tested");
            QVERIFY(!f.page().isVisible());
        }
    }

    void longListsShowTwentyRowsAndJumpToTypedDigits() {
        Fixture<TFKNXAccess> f(&Application::knxAccess, "KNX_SetAccess.xml", kKnx, "ACG_KNX_in_Write");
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
