/*
 * Drives the Modbus TCP master page through its own widgets and checks what it shows, saves,
 * refuses and asks. A test writes the XML file into the project folder first, since the page reads
 * it on opening, then edits through the page's values or buttons and reads the file back. Answers
 * to questions are queued before the click that raises them, and messages pile up in the prompter
 * until a test clears them. One test also runs the project check on the same files and compares
 * its findings with the page's errors.
 */
#include "GuiTestSupport.h"

#include "app/Shell.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "pages/ProjectCheck.h"
#include "pages/variants/ModbusTcpMaster.h"

#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::gui;
using namespace telvari::gui::test;
using M = ModbusTcpMaster;

namespace {

const char* kFile = "ModbusTCPM_SetAccess.xml";
// One enabled read request and one disabled write request. The tests search and replace exact
// pieces of this text, and QByteArray::replace does nothing when a piece is not found, so a change
// in spacing or values here must be followed there. OnChange and OnCMD start as "Y" so that their
// change to "N" on saving can be seen.
const QByteArray kRequests =
    "<PROFINET_Master_to_Modbus_TCP_Master><Modbus_Read>"
    "<row Enable=\"Y\" IP_Address=\"192.168.1.125\" Port=\"502\" Slave_ID=\"1\" Type=\"Holding Register\" "
    "Address=\"0\" NPoint=\"10\" PollTime=\"1000\" MaxError=\"0\" Position=\"100\" Bit=\"\" Swap=\"N\" Mnemonic=\"r1\"/>"
    "</Modbus_Read><Modbus_Write>"
    "<row Enable=\"N\" IP_Address=\"10.0.0.2\" Port=\"502\" Slave_ID=\"2\" Type=\"Coil Status\" Address=\"5\" "
    "NPoint=\"8\" PollTime=\"0\" OnChange=\"Y\" OnCMD=\"Y\" MaxError=\"3\" Position=\"7\" Bit=\"0\" Swap=\"Y\" "
    "Mnemonic=\"w1\"/>"
    "</Modbus_Write></PROFINET_Master_to_Modbus_TCP_Master>";

// A configurator with the project "Plant" open and its Modbus TCP master page.
struct PageFixture : PlantPageFixture<TableForm> {
    PageFixture() : PlantPageFixture("Btn_ModM_SetAccess") {}
    // An unchecked downcast: it holds as long as the page behind this button keeps its values in a
    // ModbusTcpMaster.
    M& values() { return static_cast<M&>(page().values()); }
    void write(const QByteArray& content) { PlantPageFixture::write(kFile, content); }
    QByteArray read() const { return PlantPageFixture::read(kFile); }
    QString file() const { return PlantPageFixture::file(kFile); }
    void tab(int index) { w<QTabWidget>("PageControl1")->setCurrentIndex(index); }
    GridView* grid(M::Grids g) { return w<GridView>(g == M::Read ? "ACG_Modbus_Read" : "ACG_Modbus_Write"); }
    // Row and column count from 1, as in the values' grids; cellIndex turns them into a model
    // index.
    void current(M::Grids g, int row, int col) { grid(g)->setCurrentIndex(grid(g)->gridModel().cellIndex(row, col)); }
};

} // namespace

class ModbusPageTest : public QObject {
    Q_OBJECT

private slots:
    void windowTabsButtonsAndHiddenColumns() {
        PageFixture f;
        f.write(kRequests);
        f.open();
        QCOMPARE(f.page().size(), QSize(1007, 337));
        QCOMPARE(f.page().windowTitle(), QStringLiteral("Set Modbus TCP Master Access"));
        auto* tabs = f.w<QTabWidget>("PageControl1");
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Modbus Read"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Modbus Write"));
        QVERIFY(f.w("TS_Modbus_Read") && f.w("TS_Modbus_Write"));
        const char* names[] = {"Btn_OK", "Btn_Cancel", "Btn_DelRow", "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"};
        const char* captions[] = {"OK", "Cancel", "Delete Row", "Insert Row", "Copy Row", "Paste Row"};
        for (int i = 0; i < 6; ++i) {
            // Buttons are 110 wide at steps of 118, which leaves gaps of 8. The last one starts at
            // 16 + 118 * 5 = 606.
            QCOMPARE(f.w(names[i])->geometry(), QRect(16 + 118 * i, 6, 110, 28));
            QCOMPARE(f.w<QPushButton>(names[i])->text(), QString::fromLatin1(captions[i]));
        }
        QCOMPARE(f.grid(M::Read)->gridModel().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Slave IP Address"));
        QCOMPARE(f.grid(M::Read)->gridModel().data(f.grid(M::Read)->gridModel().cellIndex(1, M::RdMnemonic)).toString(),
                 QStringLiteral("r1"));
        saveScreenshot(&f.page(), "modbus-read");

        f.tab(M::Write);
        GridView* write = f.grid(M::Write);
        QVERIFY(write->isVisible());
        // Header sections count from 0 and the column constants from 1, hence the - 1.
        QVERIFY(write->horizontalHeader()->isSectionHidden(M::WrOnChange - 1));
        QVERIFY(write->horizontalHeader()->isSectionHidden(M::WrOnCmd - 1));
        QVERIFY(!write->horizontalHeader()->isSectionHidden(M::WrMaxError - 1));
        QCOMPARE(write->gridColumnWidth(M::WrMnemonic), 212);
        QCOMPARE(write->gridColumnWidth(M::WrIp), 101);
        // Hiding the column leaves its value loaded: the "Y" from the file is still in the grid.
        QCOMPARE(f.values().grid(M::Write).text(1, M::WrOnChange), "Y");
        saveScreenshot(&f.page(), "modbus-write");
        QVERIFY2(f.prompter.messages.empty(), qPrintable(f.said().join('\n')));
    }

    void okWritesTheFileAndCancelDropsEdits() {
        PageFixture f;
        f.write(kRequests);
        f.open();
        f.values().grid(M::Read).setText(1, M::RdMnemonic, "renamed");
        f.click("Btn_OK");
        QVERIFY(!f.page().isVisible());
        QVERIFY2(f.prompter.messages.empty(), qPrintable(f.said().join('\n')));
        // Kept as the reference for Cancel below, which must leave the file the same byte for
        // byte.
        const QByteArray saved = f.read();
        QVERIFY(saved.contains("Mnemonic=\"renamed\""));
        // The disabled write request is kept, its On Change and On CMD written as "N".
        QVERIFY(saved.contains("<row Enable=\"N\" IP_Address=\"10.0.0.2\""));
        QVERIFY(saved.contains("OnChange=\"N\" OnCMD=\"N\""));

        f.open();
        QCOMPARE(f.values().grid(M::Read).text(1, M::RdMnemonic), "renamed");
        f.values().grid(M::Read).setText(1, M::RdMnemonic, "not kept");
        f.click("Btn_Cancel");
        QCOMPARE(f.read(), saved);
        f.open();
        // Opening reads the file again, so the cancelled text is gone from the page as well as
        // from the file.
        QCOMPARE(f.values().grid(M::Read).text(1, M::RdMnemonic), "renamed");
    }

    void failedCheckNamesTheRowAndWritesNothing() {
        PageFixture f;
        f.open();
        // No file was written, so the page starts empty and this address is the row's one filled
        // cell. Its last part, 300, is above the limit of 255.
        f.values().grid(M::Write).setText(1, M::WrIp, "10.0.0.300");
        f.click("Btn_OK");
        QVERIFY(f.page().isVisible());
        QCOMPARE(f.prompter.errors(),
                 QStringList{"Error row 1!! [Modbus Write] Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"});
        // A file here could only have come from the refused save, as the test wrote none.
        QVERIFY(!QFile::exists(f.file()));
    }

    void okAsksBeforeDroppingRowsAndBeforeReplacingAnUnreadableFile() {
        PageFixture f;
        QByteArray lacking = kRequests;
        // Takes the attribute from the write row, the one row that has it. The copy detaches on
        // this change, so kRequests itself stays whole.
        lacking.replace(" OnChange=\"Y\"", "");
        f.write(lacking);
        f.open();
        QCOMPARE(f.prompter.errors(), QStringList{"\"" + QDir::toNativeSeparators(f.file()) +
                                                  "\": row 1 of Modbus_Write has no attribute OnChange"});
        // The fault in the write table does not keep the read table from loading.
        QCOMPARE(f.values().grid(M::Read).text(1, M::RdMnemonic), "r1");
        // Clears the loading error, so that the next comparison sees just the questions OK asks.
        f.prompter.messages.clear();

        // Row 1 is filled and row 2 is empty, so row 3 lies beyond the point where saving stops.
        f.values().grid(M::Read).setText(3, M::RdMnemonic, "below a gap");
        // Answers are used in the order of the questions: Yes to losing row 3, then No to
        // replacing the file. The No stops the save and keeps the page open.
        f.prompter.answers = {true, false};
        f.click("Btn_OK");
        QVERIFY(f.page().isVisible());
        QCOMPARE(f.said(), (QStringList{"confirm: Modbus Read - Row 3 is filled but lies below row 2, whose Slave IP "
                                        "Address is empty. Rows are saved only up to the first empty Slave IP Address, "
                                        "so row 3 and the rows after it would be lost. Save without them?",
                                        "confirm: ModbusTCPM_SetAccess.xml could not be read completely when this page "
                                        "opened, so the page shows only what could be read. Replace the file with what "
                                        "is shown?"}));
        QCOMPARE(f.read(), lacking);

        // The earlier Yes is not remembered: a new OK asks both questions again.
        f.prompter.answers = {true, true};
        f.click("Btn_OK");
        QVERIFY(!f.page().isVisible());
        QVERIFY(!f.read().contains("below a gap"));
        // The write row could not be loaded, so replacing the file leaves this table empty.
        QVERIFY(f.read().contains("<Modbus_Write/>"));
    }

    // What the command line's check says of a project is what the page says of it.
    void commandLineCheckAgreesWithThePage() {
        // The edits add up, because content lives outside the loop. The slave ID 248, one above
        // the highest Modbus unit address, passes while its row is off and is tested from the
        // second round on. There the row is switched on by " y", so case and the leading space do
        // not matter.
        const std::pair<QByteArray, QByteArray> edits[] = {
            {"Slave_ID=\"2\"", "Slave_ID=\"248\""},            // switched off: passes
            {"Enable=\"N\"", "Enable=\" y\""},                  // now the bad slave is tested
            {" Position=\"100\"", ""},                           // a required attribute missing
        };
        QByteArray content = kRequests;
        for (const auto& [from, to] : edits) {
            PageFixture f;
            content.replace(from, to);
            f.write(content);
            // The check runs before the page opens, so it reads the file as written here and not
            // one the page has saved.
            const std::vector<PageProblem> problems =
                checkProject(f.app->shell().projectFolder, f.app->shell().texts);
            f.open();
            // Holds a No ready in case OK asks to replace a file that was not read completely, as
            // when Position is missing. The page then stays open.
            f.prompter.answers = {false};
            f.click("Btn_OK");
            QStringList cli;
            for (const PageProblem& p : problems) cli << QString::fromStdString(p.fileName + ": " + p.message);
            QStringList page;
            // The page's errors do not name the file, while the check's problems carry it
            // separately, so it is put in front to make the two lists comparable.
            for (const QString& e : f.prompter.errors()) page << QStringLiteral("ModbusTCPM_SetAccess.xml: ") + e;
            QCOMPARE(cli, page);
            // The page must close exactly when there was nothing to report.
            QCOMPARE(f.page().isVisible(), !page.isEmpty());
        }
    }

    void rowButtonsActOnTheTabInFront() {
        PageFixture f;
        f.write(kRequests);
        f.open();
        f.tab(M::Write);
        f.current(M::Write, 1, M::WrMnemonic);
        f.click("Btn_CopyRow");
        QVERIFY(f.page().copied(M::Write));
        f.tab(M::Read);
        f.current(M::Read, 2, M::RdIp);
        f.click("Btn_PasteRow"); // copied on the other grid
        QCOMPARE(f.prompter.errors(), QStringList{"Error!!! Copy a valid row before Paste it"});
        f.prompter.messages.clear();

        f.current(M::Read, 1, M::RdIp);
        f.click("Btn_CopyRow");
        QVERIFY(f.page().copied(M::Read));
        // Copying on one grid drops the copy held for the other, so a single copied row exists at
        // a time.
        QVERIFY(!f.page().copied(M::Write));
        f.current(M::Read, 2, M::RdIp);
        f.click("Btn_PasteRow");
        QCOMPARE(f.values().grid(M::Read).text(2, M::RdMnemonic), "r1");

        // Row 2 is still current, so the blank row goes in there and the pasted "r1" moves down to
        // row 3.
        f.click("Btn_InsRow");
        QCOMPARE(f.values().grid(M::Read).text(2, M::RdEnable), "");
        QCOMPARE(f.values().grid(M::Read).text(3, M::RdMnemonic), "r1");

        f.current(M::Read, 3, M::RdIp);
        // The question comes before the deletion, and No leaves the row as it was.
        f.prompter.answers = {false};
        f.click("Btn_DelRow");
        QCOMPARE(f.said(), QStringList{"confirm: Are you sure to delete the Row number 3"});
        QCOMPARE(f.values().grid(M::Read).text(3, M::RdMnemonic), "r1");
        f.prompter.answers = {true};
        f.click("Btn_DelRow");
        QCOMPARE(f.values().grid(M::Read).text(3, M::RdMnemonic), "");

        // Reopened, the page is on Modbus Read with nothing copied.
        f.tab(M::Write);
        // The page is left on the write tab with a row copied, so the checks after reopening show
        // that both are reset.
        f.click("Btn_Cancel");
        f.open();
        QCOMPARE(f.w<QTabWidget>("PageControl1")->currentIndex(), 0);
        QVERIFY(!f.page().copied(M::Read));
    }

    // The main window's hidden Modbus TCP master button opens the page (shown with the
    // variant build setting).
    void mainWindowButtonOpensThePage() {
        PageFixture f;
        // The page is not opened beforehand; it is passed as the one the button is expected to
        // bring up.
        QVERIFY(mainWindowButtonOpens(*f.app, "Btn_ModM_SetAccess", &f.page()));
    }
};

QTEST_MAIN(ModbusPageTest)
#include "modbus_page_test.moc"
