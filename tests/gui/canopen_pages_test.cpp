/*
 * Drives the CANopen PDO and SDO table pages, and the EDS export that uses what they saved, inside
 * a running application: cells are typed, buttons clicked, and the project's files compared. A
 * fixture binds a page to the name of its main-window button and adds helpers for its two grids.
 * Tests seed files before open(), which loads them, then edit through a cell editor or straight
 * into values(), and press OK to check and save. Answers and save paths are queued in the prompter
 * before the click that needs them; afterwards said() and errors() give back what the program
 * asked or reported.
 */
#include "GuiTestSupport.h"

#include "app/Shell.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "i18n/TextTable.h"
#include "pages/variants/CanopenPdo.h"
#include "pages/variants/CanopenSdo.h"
#include "pages/variants/EdsExport.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::gui;
using namespace telvari::gui::test;
using P = CanopenPdo;
using S = CanopenSdo;

namespace {

// What the CANopen pages have in common: two grids, numbered 0 and 1, each on the tab with the
// same index. Rows and columns passed to these helpers count from 1. The base class depends on the
// template parameter, so its members have to be reached through this->.
template <typename Page>
struct Fixture : PlantPageFixture<Page> {
    using Base = PlantPageFixture<Page>;
    using Base::Base;
    void tab(int index) { this->template w<QTabWidget>("PageControl1")->setCurrentIndex(index); }
    // Grid 0 is the receive or read table; another number gives the transmit or write table.
    GridView* grid(std::size_t g) { return this->template w<GridView>(g == 0 ? "sga" : "sgb"); }
    void current(std::size_t g, int row, int col) {
        grid(g)->setCurrentIndex(grid(g)->gridModel().cellIndex(row, col));
    }
    // Grid columns count from 1 but Qt's header sections from 0, so column 1 is section 0. With
    // Qt::ToolTipRole it returns the column's hint, which is a null QString where there is none.
    QString header(std::size_t g, int col, int role = Qt::DisplayRole) {
        return grid(g)->gridModel().headerData(col - 1, Qt::Horizontal, role).toString();
    }
    // Types `text` into a cell through its editor, as a user does.
    void type(std::size_t g, int row, int col, const QString& text) {
        // The grid number doubles as the tab index. The tab comes to the front first so that the
        // editor opens in a grid that is on show, as it would for a user.
        tab(static_cast<int>(g));
        current(g, row, col);
        grid(g)->edit(grid(g)->gridModel().cellIndex(row, col));
        auto* editor = grid(g)->template findChild<QLineEdit*>();
        // QVERIFY returns from the function it stands in, so a failure here ends type() and not
        // the calling test, which runs on but is marked as failed.
        QVERIFY(editor);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view deletes a closed editor later, from the event loop, not during the key press.
        // Waiting until none is left keeps the next type() from finding the old editor instead of
        // its own.
        QTRY_VERIFY(grid(g)->template findChildren<QLineEdit*>().isEmpty());
    }
};

// The button name selects the page: the application's tablePage() takes the same string, so one
// page class, TableForm, serves the three fixtures.
struct PdoFixture : Fixture<TableForm> {
    PdoFixture() : Fixture("Btn_PDO_CANopen") {}
};
struct ClientFixture : Fixture<TableForm> {
    ClientFixture() : Fixture("Btn_SDO_Client_CANopen") {}
};
struct ServerFixture : Fixture<TableForm> {
    ServerFixture() : Fixture("Btn_SDO_Server_CANopen") {}
};

// One receive row with COB-ID 513 (0x201) and one transmit row with COB-ID 385 (0x181). Dimension
// matches the number of filled address fields: 2 with addresses 0 and 1, then 1 with address 9.
// Tests compare the saved file with these bytes, so spacing and attribute order count.
const QByteArray kPdos =
    "<PDO_CANopen><Receive_PDO><row COB-ID=\"513\" Dimension=\"2\" Address_B1=\"0\" Address_B2=\"1\" Address_B3=\"\" "
    "Address_B4=\"\" Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\" TimeOut=\"0\" Mnemonic=\"r1\"/>"
    "</Receive_PDO><Transmit_PDO><row COB-ID=\"385\" Dimension=\"1\" Address_B1=\"9\" Address_B2=\"\" "
    "Address_B3=\"\" Address_B4=\"\" Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\" "
    "Send_Time=\"100\" On_Change=\"Y\" Mnemonic=\"t1\"/></Transmit_PDO></PDO_CANopen><!--SW_VERSION = 1.000-->";

// Checks the six buttons along the top, which have the same places and captions on the three
// pages. Only the hints differ, so the caller passes them in button order, one for each button; a
// fragment of the tooltip is enough.
void checkBand(QWidget* page, const QStringList& hints) {
    const char* names[] = {"Btn_OK", "Btn_Cancel", "Btn_DelRow", "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"};
    const char* captions[] = {"OK", "Cancel", "Delete Row", "Insert Row", "Copy Row", "Paste Row"};
    for (int i = 0; i < 6; ++i) {
        auto* b = page->findChild<QPushButton*>(names[i]);
        QVERIFY(b);
        // Buttons are 110 wide and start 118 apart, leaving gaps of 8: the first is at x = 16, the
        // sixth at 16 + 118 * 5 = 606.
        QCOMPARE(b->geometry(), QRect(16 + 118 * i, 6, 110, 28));
        QCOMPARE(b->text(), QString::fromLatin1(captions[i]));
        QVERIFY2(b->toolTip().contains(hints[i]), qPrintable(b->toolTip()));
    }
}

} // namespace

class CanopenPagesTest : public QObject {
    Q_OBJECT

private slots:
    // Covers the whole round trip: a seeded file shows in the grids, a second row goes in through
    // the editors, and OK writes it back.
    void pdoPageWindowAndFile() {
        PdoFixture f;
        f.write("PDO_CANopen.xml", kPdos);
        f.open();
        QCOMPARE(f.page().size(), QSize(798, 337));
        QCOMPARE(f.page().windowTitle(), QStringLiteral("Set PDO Access"));
        auto* tabs = f.w<QTabWidget>("PageControl1");
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Receive PDO"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Transmit PDO"));
        QVERIFY(f.w("TS_Receive_PDO") && f.w("TS_Transmit_PDO"));
        checkBand(&f.page(), {"Confirm and save the CANopen PDOs List", "Exit without save the CANopen PDOs List",
                              "Delete the Selected Row", "Insert a Row", "Copy all Fields", "Paste the Copied"});
        QCOMPARE(f.header(P::Receive, P::RxTimeOut), QStringLiteral("TimeOut"));
        QVERIFY(f.header(P::Receive, P::RxAddB1, Qt::ToolTipRole).contains("put the byte 1 of CANopen PDO frame"));
        QCOMPARE(f.header(P::Transmit, P::TxOnChange), QStringLiteral("On Change"));
        // Row 1 of both grids comes from the seeded file, so these two checks show that open() has
        // loaded both lists.
        QCOMPARE(f.page().values().grid(P::Transmit).text(1, P::TxOnChange), "Y");
        QCOMPARE(f.page().values().grid(P::Receive).text(1, P::RxMnemonic), "r1");
        saveScreenshot(&f.page(), "canopen-pdo-receive");
        f.tab(P::Transmit);
        saveScreenshot(&f.page(), "canopen-pdo-transmit");

        // Typed through the editors, saved on OK.
        f.type(P::Receive, 2, P::RxCobId, "514");
        // Dimension 1 calls for one address, so Address_B1 is the only address field typed.
        // TimeOut 65535 is the largest value 16 bits can hold, and it has to pass the check.
        f.type(P::Receive, 2, P::RxDimension, "1");
        f.type(P::Receive, 2, P::RxAddB1, "1439");
        f.type(P::Receive, 2, P::RxTimeOut, "65535");
        f.click("Btn_OK");
        // The messages are checked before the file: if OK had been refused, the failure output
        // shows the program's reason rather than a missing row.
        QVERIFY2(f.prompter.messages.empty(), qPrintable(f.said().join('\n')));
        QVERIFY(!f.page().isVisible());
        const QByteArray saved = f.read("PDO_CANopen.xml");
        QVERIFY(saved.contains("<row COB-ID=\"514\" Dimension=\"1\" Address_B1=\"1439\""));
        QVERIFY(saved.endsWith("</PDO_CANopen><!--SW_VERSION = 1.000-->"));
    }

    // Shows that a refused OK leaves the file alone, then that Insert Row and Delete Row undo each
    // other.
    void pdoCheckDeleteAndInsert() {
        PdoFixture f;
        f.write("PDO_CANopen.xml", kPdos);
        f.open();
        // One above the allowed maximum of 100000000. It is set directly in the values, so the
        // check that OK makes is what has to catch it.
        f.page().values().grid(P::Transmit).setText(1, P::TxSendTime, "100000001");
        f.click("Btn_OK");
        QCOMPARE(f.prompter.errors(), QStringList{"Error row 1!! [Transmit PDO] Send Time must be between 0 and 100000000"});
        // The whole file is compared, so even a rewrite with equal content but other formatting
        // would fail.
        QCOMPARE(f.read("PDO_CANopen.xml"), kPdos);
        // Messages pile up in the prompter. Without clearing, said() below would still hold the
        // Send Time error beside the delete question.
        f.prompter.messages.clear();

        f.current(P::Receive, 1, P::RxCobId);
        // The blank row goes in at the current row and pushes the old one down: r1 moves from row
        // 1 to row 2.
        f.click("Btn_InsRow");
        QCOMPARE(f.page().values().grid(P::Receive).text(1, P::RxCobId), "");
        QCOMPARE(f.page().values().grid(P::Receive).text(2, P::RxMnemonic), "r1");
        f.current(P::Receive, 1, P::RxCobId);
        // Delete Row asks first, and the queued true stands for Yes. With the blank row gone, r1
        // is back in row 1.
        f.prompter.answers = {true};
        f.click("Btn_DelRow");
        QCOMPARE(f.said(), QStringList{"confirm: Are you sure to delete the Row number 1"});
        QCOMPARE(f.page().values().grid(P::Receive).text(1, P::RxMnemonic), "r1");
    }

    void sdoClientPage() {
        ClientFixture f;
        f.open();
        QCOMPARE(f.page().size(), QSize(798, 337));
        QCOMPARE(f.page().windowTitle(), QStringLiteral("Set SDO Client Access"));
        auto* tabs = f.w<QTabWidget>("PageControl1");
        QCOMPARE(tabs->tabText(0), QStringLiteral("SDO Read"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("SDO Write"));
        QVERIFY(f.w("TS_SDO_Read") && f.w("TS_SDO_Write"));
        checkBand(&f.page(), {"Confirm and save the CANopen SDOs Client List", "Exit without save the CANopen SDOs Client List",
                              "Delete the Selected Row", "Insert a Row", "Copy all Fields", "Paste the Copied"});
        QCOMPARE(f.header(S::Write, S::CwOnChange), QStringLiteral("On Change"));
        QVERIFY(f.header(S::Write, S::CwMnemonic, Qt::ToolTipRole).contains("description of the CANopen SDO Request"));
        // No file was seeded, so this is the first row. Device ID 0 lies just below the range of 1
        // to 127, and the refused save must not create the file either.
        f.type(S::Read, 1, S::ClDevice, "0");
        f.click("Btn_OK");
        QCOMPARE(f.prompter.errors(), QStringList{"Error row 1!! [SDO Read] Device ID must be between 1 and 127"});
        QVERIFY(!QFile::exists(f.file("SDO_Client_CANopen.xml")));
        saveScreenshot(&f.page(), "canopen-sdo-client");
    }

    // The server's write grid shows no hints and has no cell helpers; its read grid has both.
    void sdoServerPageAndItsWriteGrid() {
        ServerFixture f;
        // Set before open(), so the jump on Return is switched on while the two grids are
        // compared; otherwise the write grid would stay put for another reason.
        f.app->shell().settings.enableJumpFieldTables = true;
        f.open();
        QCOMPARE(f.page().size(), QSize(749, 337));
        QCOMPARE(f.page().windowTitle(), QStringLiteral("Set SDO Server Access"));
        auto* tabs = f.w<QTabWidget>("PageControl1");
        QCOMPARE(tabs->tabText(0), QStringLiteral("SDO in Read"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("SDO in Write"));
        checkBand(&f.page(), {"Confirm and save the CANopen SDOs Server List", "Exit without save the CANopen SDOs Server List",
                              "Delete the Selected Row", "Insert a Row", "Copy all Fields", "Paste the Copied"});
        QVERIFY(f.header(S::Read, S::SvIndex, Qt::ToolTipRole).contains("Insert the Index of SDO"));
        QCOMPARE(f.header(S::Write, S::SvIndex, Qt::ToolTipRole), QString());
        QVERIFY(f.grid(S::Read)->cellHelpers());
        QVERIFY(!f.grid(S::Write)->cellHelpers());
        QVERIFY(!f.grid(S::Write)->verticalHeader()->sectionsClickable());

        f.current(S::Read, 1, S::SvIndex);
        // In the read grid Return moves on to the next field, from Index to SubIndex. The same key
        // in the write grid below leaves the current cell where it was.
        QTest::keyClick(f.grid(S::Read), Qt::Key_Return);
        QCOMPARE(f.grid(S::Read)->currentIndex(), f.grid(S::Read)->gridModel().cellIndex(1, S::SvSubIndex));
        f.tab(S::Write);
        f.current(S::Write, 1, S::SvIndex);
        QTest::keyClick(f.grid(S::Write), Qt::Key_Return);
        QCOMPARE(f.grid(S::Write)->currentIndex(), f.grid(S::Write)->gridModel().cellIndex(1, S::SvIndex));
        // Measured before the long text goes in. Eighty letters w give the column a reason to
        // widen, so an unchanged width shows that the double-click did not resize it.
        const int width = f.grid(S::Write)->gridColumnWidth(S::SvMnemonic);
        f.page().values().grid(S::Write).setText(1, S::SvMnemonic, QString(80, 'w').toStdString());
        f.grid(S::Write)->doubleClickCell(1, S::SvMnemonic);
        QCOMPARE(f.grid(S::Write)->gridColumnWidth(S::SvMnemonic), width);
        saveScreenshot(&f.page(), "canopen-sdo-server-write");
    }

    // The page takes what its row steps pass: the same object in both lists (one object, read
    // and written) and a SubIndex 0 beside others are saved. The EDS export refuses the
    // latter, naming the rows, and writes nothing.
    void sdoServerSavesWhatOnlyTheEdsExportRefuses() {
        ServerFixture f;
        // Index 8192 is 0x2000. SubIndex 1 stands in both lists at the same byte address, and
        // SubIndex 0 is in row 2 of the read list.
        const QByteArray both =
            R"(<SDO_Server_CANopen><SDO_Read>)"
            R"(<row Index="8192" SubIndex="1" NByte="1" Address_B1="0" Address_B2="" Address_B3="" Address_B4="" Mnemonic=""/>)"
            R"(<row Index="8192" SubIndex="0" NByte="1" Address_B1="1" Address_B2="" Address_B3="" Address_B4="" Mnemonic=""/>)"
            R"(</SDO_Read><SDO_Write>)"
            R"(<row Index="8192" SubIndex="1" NByte="1" Address_B1="0" Address_B2="" Address_B3="" Address_B4="" Mnemonic=""/>)"
            R"(</SDO_Write></SDO_Server_CANopen><!--SW_VERSION = 1.000-->)";
        f.write("SDO_Server_CANopen.xml", both);
        f.open();
        // A small edit makes the saved file differ from the seeded one, so the comparison proves
        // that OK really wrote it.
        f.type(S::Write, 1, S::SvMnemonic, "level");
        f.click("Btn_OK");
        QCOMPARE(f.said(), QStringList{});
        QVERIFY(!f.page().isVisible());
        // replace() works in place, hence the copy. The pattern reaches up to the closing
        // SDO_Write tag, so it hits the write row and leaves the empty mnemonics of the read rows
        // alone.
        QCOMPARE(f.read("SDO_Server_CANopen.xml"), QByteArray(both).replace(R"(Mnemonic=""/></SDO_Write>)",
                                                                              R"(Mnemonic="level"/></SDO_Write>)"));

        f.app->mainWindow().setVariantButtonsShown(true);
        f.prompter.savePaths = {f.file("plant.eds")};
        f.app->mainWindow().findChild<QPushButton*>("Btn_CANopen_EDS")->click();
        // The error names both rows that clash, and gives the Index in hex where the page holds
        // decimal 8192.
        QCOMPARE(f.prompter.errors(),
                 QStringList{"The EDS file cannot be written: row 2 of SDO in Read holds SubIndex 0 of Index 0x2000, "
                             "and row 1 of SDO in Read gives that Index SubIndex 1. In an EDS file, SubIndex 0 of an "
                             "object with SubIndexes is the count of its entries and cannot hold a value."});
        QVERIFY(!QFile::exists(f.file("plant.eds")));
    }

    // The application owns the three pages, so one fixture is enough to open each of them from its
    // own button.
    void mainWindowButtonsOpenThePages() {
        PdoFixture f;
        QVERIFY(mainWindowButtonOpens(*f.app, "Btn_PDO_CANopen", &f.app->tablePage("Btn_PDO_CANopen")));
        QVERIFY(mainWindowButtonOpens(*f.app, "Btn_SDO_Client_CANopen", &f.app->tablePage("Btn_SDO_Client_CANopen")));
        QVERIFY(mainWindowButtonOpens(*f.app, "Btn_SDO_Server_CANopen", &f.app->tablePage("Btn_SDO_Server_CANopen")));
    }

    // The user fills both pages, then the EDS button asks where to save in the project folder,
    // proposing the project's name, and writes the file (".eds" added to a name typed without
    // an ending); a cancelled dialog writes nothing, a refused project says why.
    void edsButtonExportsWhatThePagesSaved() {
        PdoFixture f;
        f.app->mainWindow().setVariantButtonsShown(true);
        // isVisible() is true only if the parent windows are shown too, so the main window has to
        // be up for the check on the EDS button.
        f.app->mainWindow().show();
        f.open();
        f.type(P::Receive, 1, P::RxCobId, "513");
        f.type(P::Receive, 1, P::RxDimension, "2");
        f.type(P::Receive, 1, P::RxAddB1, "0");
        // The address columns follow one another, so RxAddB1 + 1 is the column for byte 2.
        // Dimension 2 needs both.
        f.type(P::Receive, 1, P::RxAddB1 + 1, "1");
        f.type(P::Receive, 1, P::RxTimeOut, "0");
        f.click("Btn_OK");
        // This page is not the fixture's own, so open() and click() do not reach it; it is shown,
        // waited for and confirmed by hand.
        TableForm& server = f.app->tablePage("Btn_SDO_Server_CANopen");
        server.show();
        QVERIFY(QTest::qWaitForWindowExposed(&server));
        server.values().grid(S::Read).setText(1, S::SvIndex, "8192");
        server.values().grid(S::Read).setText(1, S::SvSubIndex, "3");
        server.values().grid(S::Read).setText(1, S::SvNByte, "1");
        server.values().grid(S::Read).setText(1, S::SvAddByte1, "5");
        server.findChild<QPushButton*>("Btn_OK")->click();
        QVERIFY2(f.prompter.messages.empty(), qPrintable(f.said().join('\n')));

        auto* button = f.app->mainWindow().findChild<QPushButton*>("Btn_CANopen_EDS");
        QVERIFY(button->isVisible());
        // No save path is queued, which stands for a cancelled dialog. The question is still
        // recorded, with folder, proposed name and filter.
        button->click(); // cancelled
        const QString folder = QString::fromStdString(f.app->shell().projectFolder.string());
        QCOMPARE(f.said(), QStringList{"save: " + folder + " | Plant.eds | Electronic Data Sheet (*.eds)"});
        QVERIFY(QDir(folder).entryList({"*.eds"}).isEmpty());

        f.prompter.savePaths = {f.file("plant")};
        button->click();
        QVERIFY(!QFile::exists(f.file("plant")));
        const QByteArray eds = f.read("plant.eds");
        // One receive row was typed and no transmit row, hence the counts 1 and 0.
        QVERIFY(eds.contains("NrOfRXPDO=1\r\nNrOfTXPDO=0\r\n"));
        // The typed COB-ID 513 comes out as 0x00000201 in the first receive PDO's object; the
        // server row with Index 8192 and SubIndex 3 becomes section 2000sub3.
        QVERIFY(eds.contains("[1400sub1]\r\nParameterName=COB-ID\r\nObjectType=0x07\r\nDataType=0x0007\r\n"
                             "AccessType=rw\r\nDefaultValue=0x00000201\r\n"));
        QVERIFY(eds.contains("[2000sub3]\r\nParameterName=Application Variable\r\n"));
        QCOMPARE(f.prompter.errors(), QStringList{});

        // Changed on disk behind the page's back. The error further down names this value, so the
        // export works from the saved file and not from what the page holds.
        f.write("SDO_Server_CANopen.xml", f.read("SDO_Server_CANopen.xml").replace("SubIndex=\"3\"", "SubIndex=\"x\""));
        // The file is there: replaced only after Yes.
        f.prompter.savePaths = {f.file("plant.eds")};
        // No answer is queued, so the question to replace the file is not confirmed. The project
        // is now faulty, yet no error appears: the question comes before any complaint about the
        // project.
        button->click();
        QVERIFY(f.said().last().startsWith("confirm: File already exists!"));
        QCOMPARE(f.prompter.errors(), QStringList{});
        f.prompter.savePaths = {f.file("plant.eds")};
        f.prompter.answers = {true};
        button->click();
        QCOMPARE(f.prompter.errors(), QStringList{"Error row 1!! [SDO in Read] SubIndex must be between 0x00 and 0xFF"});
        // Even after Yes, a refused project must leave the earlier export as it was, byte for
        // byte.
        QCOMPARE(f.read("plant.eds"), eds);
        saveScreenshot(&f.app->mainWindow(), "canopen-main-window");
    }
};

// The test class has Q_OBJECT and is defined in a .cpp file, so moc's output for it must be
// included at the end.
QTEST_MAIN(CanopenPagesTest)
#include "canopen_pages_test.moc"
