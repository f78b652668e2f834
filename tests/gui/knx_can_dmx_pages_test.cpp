/*
 * Drives the KNX, CAN and DMX table pages as real widgets: a test writes a project file, opens the
 * page that edits it, looks at captions, grid and cells, presses the page's buttons and compares
 * the file on disk with what is expected. A fixture is built with the name of the button that
 * leads to its page, and the files have to be written before open(), which is when the page reads
 * them. Messages land in the fixture's prompter, so a test that provokes one clears the list
 * before the next expectation. A further test runs the project check on the same folder and wants
 * the same words from it as from the page.
 */
#include "GuiTestSupport.h"

#include "app/Shell.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "pages/ProjectCheck.h"
#include "pages/variants/CanFrames.h"
#include "pages/variants/DmxDefaultValues.h"
#include "pages/variants/KnxAccess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::gui;
using namespace telvari::gui::test;
using K = KnxAccess;
using C = CanFrames;
using D = DmxDefaultValues;

namespace {

// Files as the pages write them, so that OK gives them back byte for byte.
const QByteArray kKnx =
    "<BACnet_to_KNX><KNX_in_Write>"
    "<row Enable=\"Y\" Source_Address=\"1.1.20\" Destination_Address=\"1/2/3\" APCI=\"write\" Priority=\"Low\" "
    "Format=\"None\" Extended=\"N\" ReTest=\"N\" On_Command=\"N\" On_Change=\"Y\" On_Timer=\"N\" Poll_Time=\"\" "
    "Position=\"10\" Bit_Mode=\"No\" Length=\"2\" Mnemonic=\"lamp\"/>"
    "<row Enable=\"N\" Source_Address=\"bad\" Destination_Address=\"230.240\" APCI=\"\" Priority=\"Normal\" "
    "Format=\"None\" Extended=\"N\" ReTest=\"N\" On_Command=\"N\" On_Change=\"N\" On_Timer=\"N\" Poll_Time=\"\" "
    "Position=\"\" Bit_Mode=\"\" Length=\"\" Mnemonic=\"off\"/>"
    "</KNX_in_Write></BACnet_to_KNX><!--SW_VERSION = 1.707-->";
// The values sit on the limits: 2047 is 2^11 - 1, the largest identifier that fits 11 bits, and
// with Dim 2 only Byte1 and Byte2 count, so the text in Byte3 must neither be refused nor lost.
const QByteArray kReceive =
    "<Receive_Frames><row Enable=\"Y\" COBID=\"2047\" CAN_Type=\"2.0A (11 bits)\" Dim=\"2\" TimeOut=\"0\" Byte1=\"10\" "
    "Byte2=\"None\" Byte3=\"abc\" Byte4=\"\" Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" Mnemonic=\"in\"/>"
    "</Receive_Frames><!--SW_VERSION = 1.000-->";
// Again the upper ends: 536870911 is 2^29 - 1, the largest 29-bit identifier, and 511 is the
// highest Byte1 a transmit frame accepts. The test moves Byte1 one step up from here to get it
// refused.
const QByteArray kTransmit =
    "<Transmit_Frames><row Enable=\"Y\" COBID=\"536870911\" CAN_Type=\"2.0B (29 bits)\" Dim=\"1\" OnChange=\"Y\" "
    "OnCMD=\"N\" OnTimer=\"Y\" Time=\"100\" Byte1=\"511\" Byte2=\"\" Byte3=\"\" Byte4=\"\" Byte5=\"\" Byte6=\"\" "
    "Byte7=\"\" Byte8=\"\" Mnemonic=\"out\"/></Transmit_Frames><!--SW_VERSION = 1.000-->";

// The base class depends on Page, so its members are not found by plain name lookup; that is why
// each use goes through this->, and why the call to w needs the word template.
template <typename Page>
struct Fixture : PlantPageFixture<Page> {
    using PlantPageFixture<Page>::PlantPageFixture;
    // Gives the page's own values by reference, so a setText on them changes what the next OK
    // checks and saves, without typing into a grid editor.
    auto& values() { return this->page().values(); }
    GridView* view(const char* name) { return this->template w<GridView>(name); }
    // Rows and columns count from 1 here: row 1 is the first row of the file, and on the KNX page
    // row 1024 is the last. The text is the model's display text, which is what the user sees.
    QString cell(const char* grid, int row, int col) {
        GridModel& m = view(grid)->gridModel();
        return m.data(m.cellIndex(row, col)).toString();
    }
    // The column constants count from 1 but headerData counts sections from 0, hence the minus
    // one. The role selects the caption or, with Qt::ToolTipRole, the hint.
    QString header(const char* grid, int col, int role = Qt::DisplayRole) {
        return view(grid)->gridModel().headerData(col - 1, Qt::Horizontal, role).toString();
    }
    // The page's error messages, each under the file name as the command line gives them,
    // beside what the command line's check says of the project.
    std::pair<QStringList, QStringList> pageAndCommandLine(const char* fileName) {
        // Run before OK is pressed, because an OK that succeeds rewrites the file; this way the
        // check judges the file as the test wrote it. It gets the application's own text table, so
        // that both sides word their messages from the same source.
        const std::vector<PageProblem> problems =
            checkProject(this->app->shell().projectFolder, this->app->shell().texts);
        this->open();
        // The reply to a confirmation has to be queued before the click, since the question would
        // be asked inside it; should one come up, it is declined.
        this->prompter.answers = {false};
        this->click("Btn_OK");
        QStringList cli, page;
        // The page's messages carry no file name, so it is put in front of them to match this
        // form. Comparing the two lists then also compares the number and the order of the
        // messages.
        for (const PageProblem& p : problems) cli << QString::fromStdString(p.fileName + ": " + p.message);
        for (const QString& e : this->prompter.errors()) page << QString::fromLatin1(fileName) + ": " + e;
        return {page, cli};
    }
};

// The length of captions says how many of the six buttons the page must have: with two captions,
// OK and Cancel have to exist and the four row buttons must not. A failed check returns from this
// helper only; the calling test goes on but is marked as failed.
void checkButtons(QWidget* page, const QStringList& captions, const QStringList& hints) {
    const char* names[] = {"Btn_OK", "Btn_Cancel", "Btn_DelRow", "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"};
    for (int i = 0; i < 6; ++i) {
        auto* b = page->findChild<QPushButton*>(QString::fromLatin1(names[i]));
        if (i >= captions.size()) {
            QVERIFY2(!b, names[i]);
            continue;
        }
        QVERIFY2(b, names[i]);
        // The step of 118 is the width of 110 plus a gap of 8, so Btn_DelRow, with i = 2, starts
        // at 16 + 236 = 252.
        QCOMPARE(b->geometry(), QRect(16 + 118 * i, 6, 110, 28));
        QCOMPARE(b->text(), captions[i]);
        // An empty list of hints skips this check; otherwise there must be one hint for each
        // caption. The tool tip need only contain the hint, so it may hold more text.
        if (!hints.isEmpty()) QVERIFY2(b->toolTip().contains(hints[i]), qPrintable(b->toolTip()));
    }
}

} // namespace

// Qt Test runs the private slots as separate tests. Each builds its own fixtures, so a test does
// not depend on the page state another one left behind.
class KnxCanDmxPagesTest : public QObject {
    Q_OBJECT

private slots:
    // Takes one page through a save without changes, a refused save and a row deleted and inserted
    // again. The last comparison shows that neither the refused OK nor the row buttons touch the
    // file: only an accepted OK writes.
    void knxPageShowsItsRulesAndWritesThemBack() {
        Fixture<TableForm> f("Btn_KNX_Access");
        f.write("KNX_SetAccess.xml", kKnx);
        f.open();
        QCOMPARE(f.page().size(), QSize(1141, 337));
        QCOMPARE(f.page().windowTitle(), QStringLiteral("KNX Set Access"));
        checkButtons(&f.page(), {"OK", "Cancel", "Delete Row", "Insert Row", "Copy Row", "Paste Row"},
                     {"Confirm and save the KNX Set Access List", "Exit without save the KNX Set Access List",
                      "Delete the Selected Row in the table", "Insert a Row in the Table",
                      "Copy all Fields of the Selected Row", "Paste the Copied Fields in the Selected Row"});
        QCOMPARE(f.header("ACG_KNX_in_Write", K::DestGroup), QStringLiteral("Dest/Group"));
        QVERIFY(f.header("ACG_KNX_in_Write", K::OnCmd, Qt::ToolTipRole).contains("on Command", Qt::CaseInsensitive));
        QVERIFY(f.header("ACG_KNX_in_Write", K::Mnemonic, Qt::ToolTipRole).contains("description of the KNX Message"));
        QCOMPARE(f.view("ACG_KNX_in_Write")->gridModel().rowCount(), 1024);
        QCOMPARE(f.view("ACG_KNX_in_Write")->gridColumnWidth(K::Mnemonic), 96);
        QCOMPARE(f.cell("ACG_KNX_in_Write", 1, K::Mnemonic), QStringLiteral("lamp"));
        saveScreenshot(&f.page(), "knx-access");

        // The disabled rule with bad addresses is saved without complaint.
        f.click("Btn_OK");
        QVERIFY2(f.prompter.messages.empty(), qPrintable(f.said().join('\n')));
        QVERIFY(!f.page().isVisible());
        // An exact comparison, so the order of the attributes, the empty ones and the version
        // comment at the end have to survive reading and writing.
        QCOMPARE(f.read("KNX_SetAccess.xml"), kKnx);

        // Switched on, it is checked; Delete Row asks first, naming the row.
        f.open();
        f.values().grid(0).setText(2, K::Enable, "Y");
        f.click("Btn_OK");
        // One message is expected although the destination address of this row is bad too: a
        // refused OK names the first problem and leaves the page open.
        QCOMPARE(f.prompter.errors(),
                 QStringList{"Error row 2!! [KNX in Write] Source Address must be a valid KNX Address (Ex. 1.1.20)"});
        f.prompter.messages.clear();
        // The row buttons work on the row of the current cell, so the cursor goes to row 2 first.
        // The reply is queued before the click because the question is asked while the click is
        // handled.
        f.view("ACG_KNX_in_Write")->setCurrentIndex(f.view("ACG_KNX_in_Write")->gridModel().cellIndex(2, K::Apci));
        f.prompter.answers = {true};
        f.click("Btn_DelRow");
        QCOMPARE(f.said(), QStringList{"confirm: Are you sure to delete the Row number 2"});
        f.click("Btn_InsRow");
        // The inserted row takes the place of the deleted one and starts with Enable at Y and a
        // blank Mnemonic, so nothing of the old rule "off" shows through.
        QCOMPARE(f.values().grid(0).text(2, K::Enable), "Y");
        QCOMPARE(f.values().grid(0).text(2, K::Mnemonic), "");
        QCOMPARE(f.read("KNX_SetAccess.xml"), kKnx);
    }

    void knxPageReadsWhatOtherToolsWriteAheadOfTheRoot() {
        Fixture<TableForm> f("Btn_KNX_Access");
        // The declared encoding matters for one byte: 0x80 is the euro sign in windows-1252, but a
        // control character in Latin-1 and invalid on its own in UTF-8. The constant is copied
        // first because replace changes the array it is called on.
        f.write("KNX_SetAccess.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<!-- exported -->\r\n" +
                                         QByteArray(kKnx).replace("Mnemonic=\"lamp\"", "Mnemonic=\"lamp \x80\""));
        f.open();
        QVERIFY2(f.prompter.messages.empty(), qPrintable(f.said().join('\n')));
        QCOMPARE(f.cell("ACG_KNX_in_Write", 1, K::SourceAdd), QStringLiteral("1.1.20"));
        QCOMPARE(f.cell("ACG_KNX_in_Write", 1, K::Mnemonic), QStringLiteral("lamp \u20AC"));
        QCOMPARE(f.cell("ACG_KNX_in_Write", 2, K::Mnemonic), QStringLiteral("off"));
        saveScreenshot(&f.page(), "knx-declaration-and-comment");
    }

    void knxPageOnAHugeFileShowsItsFirstRowsAndTheReason() {
        Fixture<TableForm> f("Btn_KNX_Access");
        // Cuts the first row out of the sample; the 2 added to end takes in both characters of its
        // closing "/>".
        const qsizetype begin = kKnx.indexOf("<row "), end = kKnx.indexOf("/>") + 2;
        const QByteArray row = kKnx.mid(begin, end - begin);
        QByteArray rows;
        for (int i = 0; i < 200000; ++i) rows += row;
        f.write("KNX_SetAccess.xml", "<BACnet_to_KNX><KNX_in_Write>" + rows + "</KNX_in_Write></BACnet_to_KNX>");
        // The time is only logged and has no limit, so a slow machine cannot fail the test.
        QElapsedTimer timer;
        timer.start();
        f.open();
        qInfo("opened on 200000 rows in %lld ms", static_cast<long long>(timer.elapsed()));
        // One message for the whole file, not one for each of the 198976 rows beyond the 1024
        // shown.
        QCOMPARE(f.prompter.errors().size(), 1);
        QVERIFY2(f.prompter.errors()[0].contains("holds 200000 rows in KNX_in_Write, more than the 1024"),
                 qPrintable(f.prompter.errors()[0]));
        // The last row of the grid is filled, so the leading rows are kept and the file is not
        // rejected as a whole.
        QCOMPARE(f.cell("ACG_KNX_in_Write", 1024, K::Mnemonic), QStringLiteral("lamp"));
    }

    void canPagesShowTheirFramesAndWriteThemBack() {
        Fixture<TableForm> rx("Btn_J1939_Rec_Frame");
        rx.write("CAN_Rec_Frames.xml", kReceive);
        rx.open();
        QCOMPARE(rx.page().size(), QSize(1010, 337));
        QCOMPARE(rx.page().windowTitle(), QStringLiteral("Receive CAN Frames Set Access"));
        checkButtons(&rx.page(), {"OK", "Cancel", "Delete Row", "Insert Row", "Copy Row", "Paste Row"},
                     {"Confirm and save the Receive CAN Frames List", "Exit without save the Receive CAN Frames List",
                      "Delete the selected Row in the table", "Insert a Row in the Table",
                      "Copy all Fields of the Selected Row", "Paste the Copied Fields in the Selected Row"});
        QCOMPARE(rx.view("ACG_CAN_Receive")->gridModel().rowCount(), 512);
        QCOMPARE(rx.header("ACG_CAN_Receive", C::RxTimeOut), QStringLiteral("TimeOut"));
        QVERIFY(rx.header("ACG_CAN_Receive", C::RxTimeOut, Qt::ToolTipRole).contains("insert 0 do disable"));
        // The byte columns follow one another, so RxByte1 + 2 is the column of Byte3.
        QCOMPARE(rx.cell("ACG_CAN_Receive", 1, C::RxByte1 + 2), QStringLiteral("abc"));
        saveScreenshot(&rx.page(), "can-receive");
        rx.click("Btn_OK"); // Byte3 lies beyond the dimension
        QVERIFY2(rx.prompter.messages.empty(), qPrintable(rx.said().join('\n')));
        QCOMPARE(rx.read("CAN_Rec_Frames.xml"), kReceive);

        Fixture<TableForm> tx("Btn_J1939_Send_Frame");
        tx.write("CAN_Send_Frames.xml", kTransmit);
        tx.open();
        QCOMPARE(tx.page().size(), QSize(1100, 337));
        QCOMPARE(tx.page().windowTitle(), QStringLiteral("Transmit CAN Frames Set Access"));
        QCOMPARE(tx.header("ACG_CAN_Transmit", C::TxOnCmd), QStringLiteral("OnCMD"));
        QCOMPARE(tx.cell("ACG_CAN_Transmit", 1, C::TxByte1), QStringLiteral("511"));
        saveScreenshot(&tx.page(), "can-transmit");
        // 512 is one above the limit. The refused OK must leave the file as it was and the page
        // open, so that the value can be put right below and saved from the same page.
        tx.values().grid(0).setText(1, C::TxByte1, "512");
        tx.click("Btn_OK");
        QCOMPARE(tx.prompter.errors(), QStringList{"Error row 1!! Byte1 must be between 0 and 511 or None"});
        QCOMPARE(tx.read("CAN_Send_Frames.xml"), kTransmit);
        tx.prompter.messages.clear();
        tx.values().grid(0).setText(1, C::TxByte1, "511");
        tx.click("Btn_OK");
        QVERIFY2(tx.prompter.messages.empty(), qPrintable(tx.said().join('\n')));
        QCOMPARE(tx.read("CAN_Send_Frames.xml"), kTransmit);
    }

    void dmxPageFollowsTheProjectsChannelCount() {
        Fixture<TableForm> f("Btn_DMX_Default");
        f.write("ParGen.xml", "<Par_Gen><DMX_Num_Channels>16</DMX_Num_Channels></Par_Gen>");
        QByteArray twenty = "<DMX_Default_Values>";
        // Writes 20 rows for a project of 16 channels, each holding its own number, so a cell
        // tells which row of the file it came from.
        for (int i = 1; i <= 20; ++i) twenty += "<Row Default_Value=\"" + QByteArray::number(i) + "\" Mnemonic=\"\"/>";
        f.write("DMX_Default_Values.xml", twenty + "</DMX_Default_Values>");
        f.open();
        QCOMPARE(f.page().size(), QSize(475, 337));
        QCOMPARE(f.page().windowTitle(), QStringLiteral("DMX Default Value"));
        // Two captions mean that the row buttons must be absent, for the number of rows is set by
        // the project. No hints are compared.
        checkButtons(&f.page(), {"OK", "Cancel"}, {});
        GridView* grid = f.view("ACG_DMX_Def_Val");
        QCOMPARE(grid->gridModel().rowCount(), 16);
        QCOMPARE(f.header("ACG_DMX_Def_Val", D::DefaultValue), QStringLiteral("Default Value"));
        QCOMPARE(f.cell("ACG_DMX_Def_Val", 16, D::DefaultValue), QStringLiteral("16"));
        saveScreenshot(&f.page(), "dmx-default-values-16");
        f.click("Btn_OK");
        QVERIFY2(f.prompter.messages.empty(), qPrintable(f.said().join('\n')));
        // Saving writes the rows shown, so rows 17 to 20 of the file are gone afterwards.
        QCOMPARE(f.read("DMX_Default_Values.xml").count("<Row "), 16);

        // Without a count the page shows 512 channels, its columns as wide as before.
        QFile::remove(f.file("ParGen.xml"));
        // Opening again is enough to pick up the change, as the channel count is read at each
        // opening. The file now holds 16 rows; the rest of the 512 are filled with the value 0.
        f.open();
        QCOMPARE(grid->gridModel().rowCount(), 512);
        QCOMPARE(f.cell("ACG_DMX_Def_Val", 512, D::DefaultValue), QStringLiteral("0"));
        QCOMPARE(grid->gridColumnWidth(D::Channel), 100);
        QCOMPARE(grid->gridColumnWidth(D::DefaultValue), 100);
        QCOMPARE(grid->gridColumnWidth(D::Mnemonic), 250);
        saveScreenshot(&f.page(), "dmx-default-values-512");
        f.values().grid(0).setText(300, D::DefaultValue, "256");
        f.click("Btn_OK");
        QCOMPARE(f.prompter.errors(), QStringList{"Error row 300!! Default Value must be between 0 and 255"});
        f.values().grid(0).setText(300, D::DefaultValue, "255");
        f.prompter.messages.clear();
        f.click("Btn_OK");
        QVERIFY(!f.page().isVisible());
        // The file grows from 16 rows to 512, as the rows that were filled in are saved as well.
        QCOMPARE(f.read("DMX_Default_Values.xml").count("<Row "), 512);
    }

    // What the command line's check says of a project is what each page says of it.
    void commandLineCheckAgreesWithThePages() {
        {
            // Each case has its own block, so its fixture is destroyed before the next is built.
            // Here the second rule is switched on, and its bad addresses bring a single message.
            Fixture<TableForm> f("Btn_KNX_Access");
            f.write("KNX_SetAccess.xml", QByteArray(kKnx).replace("Enable=\"N\"", "Enable=\"Y\""));
            const auto [page, cli] = f.pageAndCommandLine("KNX_SetAccess.xml");
            QCOMPARE(page.size(), 1);
            QCOMPARE(cli, page);
        }
        {
            Fixture<TableForm> f("Btn_KNX_Access");
            // Only row 1 has Length="2"; row 2 keeps its empty Length. An attribute that is absent
            // is an error, while an empty one in a disabled row is not.
            f.write("KNX_SetAccess.xml", QByteArray(kKnx).replace(" Length=\"2\"", ""));
            const auto [page, cli] = f.pageAndCommandLine("KNX_SetAccess.xml");
            QVERIFY(page.first().endsWith("row 1 of KNX_in_Write has no attribute Length"));
            QCOMPARE(cli, page);
        }
        {
            Fixture<TableForm> f("Btn_J1939_Rec_Frame");
            // 132 is one above the limit for a received byte, which is 131 and not the 511 of the
            // transmit page.
            f.write("CAN_Rec_Frames.xml", QByteArray(kReceive).replace("Byte1=\"10\"", "Byte1=\"132\""));
            const auto [page, cli] = f.pageAndCommandLine("CAN_Rec_Frames.xml");
            QCOMPARE(page, QStringList{"CAN_Rec_Frames.xml: Error row 1!! Byte1 must be between 0 and 131 or None"});
            QCOMPARE(cli, page);
        }
        {
            Fixture<TableForm> f("Btn_J1939_Send_Frame");
            // The row has OnTimer at Y, and emptying its Time has to give exactly one message, the
            // same on both sides.
            f.write("CAN_Send_Frames.xml", QByteArray(kTransmit).replace("Time=\"100\"", "Time=\"\""));
            const auto [page, cli] = f.pageAndCommandLine("CAN_Send_Frames.xml");
            QCOMPARE(page.size(), 1);
            QCOMPARE(cli, page);
        }
        {
            Fixture<TableForm> f("Btn_DMX_Default");
            // With two channels the third row, with its "x", lies beyond the grid, and the
            // expected message is about the empty value in row 2. The rows have no Mnemonic, and
            // no message is expected for that.
            f.write("ParGen.xml", "<Par_Gen><DMX_Num_Channels>2</DMX_Num_Channels></Par_Gen>");
            f.write("DMX_Default_Values.xml",
                    "<DMX_Default_Values><Row Default_Value=\"1\"/><Row Default_Value=\"\"/><Row Default_Value=\"x\"/>"
                    "</DMX_Default_Values>");
            const auto [page, cli] = f.pageAndCommandLine("DMX_Default_Values.xml");
            QCOMPARE(page, QStringList{"DMX_Default_Values.xml: Error row 2!! Default Value must be between 0 and 255"});
            QCOMPARE(cli, page);
        }
    }

    // The main window's hidden buttons open the pages (shown with the variant build setting).
    void mainWindowButtonsOpenThePages() {
        // One fixture is enough here: its application holds all four pages, and tablePage finds
        // each under the name of its button.
        Fixture<TableForm> f("Btn_KNX_Access");
        QVERIFY(mainWindowButtonOpens(*f.app, "Btn_KNX_Access", &f.app->tablePage("Btn_KNX_Access")));
        QVERIFY(mainWindowButtonOpens(*f.app, "Btn_J1939_Rec_Frame", &f.app->tablePage("Btn_J1939_Rec_Frame")));
        QVERIFY(mainWindowButtonOpens(*f.app, "Btn_J1939_Send_Frame", &f.app->tablePage("Btn_J1939_Send_Frame")));
        QVERIFY(mainWindowButtonOpens(*f.app, "Btn_DMX_Default", &f.app->tablePage("Btn_DMX_Default")));
    }
};

// The class with Q_OBJECT stands in a .cpp file, so the moc output has to be included below, after
// the full class.
QTEST_MAIN(KnxCanDmxPagesTest)
#include "knx_can_dmx_pages_test.moc"
