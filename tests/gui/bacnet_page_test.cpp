/*
 * Drives the page that edits the BACnet read and write tables, and its EDE import dialog, by
 * clicking buttons, ticking boxes and typing an address, then checks tables, messages and saved
 * files. A test first writes the project files that set the mode, then opens the page, since the
 * mode is taken up on opening. Imports go through a fixture that answers the file dialog with a
 * prepared file and runs a lambda while the import dialog is up. The lambda's choices land in the
 * tables the page holds, which the test reads once the dialog is closed. Messages pile up in the
 * fixture's prompter, so a test clears them before it compares a new batch.
 */
#include "GuiTestSupport.h"

#include "app/Shell.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "pages/variants/TFBACnetAccess.h"
#include "pages/variants/TFImportEDEFile.h"

#include <QFile>
#include <QFileInfo>
#include <QColor>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::gui;
using namespace telvari::gui::test;
using B = BACnetAccess;
using E = EdeImportTable;

namespace {

const char* kFile = "BACnet_Master_Access.xml";
// One read row whose key is an IP address: valid in IP mode, refused in MS/TP mode. Its mnemonic
// "r1" shows later that an import left the row alone.
const QByteArray kRows =
    "<BACnet_Master_Access><BACnet_Read>"
    "<row Enable=\"Y\" IP_Address_Slave_ID=\"10.0.0.7\" Object_Type=\"Analog Input\" Instance=\"1\" "
    "Property=\"Present Value (85)\" NumByte=\"4\" PollTime=\"1000\" MaxError=\"0\" Position=\"Device 1\" Mnemonic=\"r1\"/>"
    "</BACnet_Read><BACnet_Write/></BACnet_Master_Access>";

// The tests use three modes: "0" takes IP addresses, "1" is MS/TP with slave IDs, and "2" hides
// the key column.
QByteArray parGen(const char* type) {
    return QByteArray("<Par_Gen><BACnet_Type>") + type + "</BACnet_Type></Par_Gen>";
}

// Ends with the "#mandatory" line and the column names, after which the objects start. Used alone
// it is a file without objects.
const QByteArray kEdeHead =
    "#Engineering-Data-Exchange - B.A.C.n.e.t\r\nPROJECT_NAME;Plant\r\nVERSION_OF_REFERENCEFILE;1\r\n"
    "TIMESTAMP_OF_LAST_CHANGE;2026-12-01\r\nAUTHOR_OF_LAST_CHANGE;Service\r\nVERSION_OF_LAYOUT;2.2\r\n"
    "#mandatory;mandatory;mandatory;mandatory;mandatory;optional\r\n# keyname;device obj.-instance;...\r\n";
// Three objects that differ in what may be done with them: the analog input (type 0) can only be
// read, while the analog value (type 2) and the binary output (type 4) are also offered for
// writing.
const QByteArray kEde = kEdeHead +
                        "T;1200;Supply temp;0;1;Supply air;;;;N;Y;;;;62;\r\n"
                        "SP;1200;Setpoint;2;2;Day;21;15;30;Y;Y;;;;62;\r\n"
                        "FAN;1200;Fan;4;3;Fan on/off;;;;Y;N;;;;;\r\n";

// Stands in for the file dialog, which a test could not operate. The chooser reads `chosen` at the
// moment it is called, so edeFile() may name another file while the page is already open. It holds
// `this`, so the fixture must stay where it was built.
struct PageFixture : PlantPageFixture<TFBACnetAccess> {
    PageFixture() : PlantPageFixture("Btn_Set_BACnet_Access") {
        page().setFileChooser([this](QWidget*, const QString& folder) {
            askedIn << folder;
            return chosen;
        });
    }
    B& values() { return page().values(); }
    GridView* grid(B::Grids g) { return w<GridView>(g == B::Read ? "ACG1" : "ACG2"); }
    // Grid columns count from 1 and header sections from 0, hence the - 1. RdKey serves both
    // tables, so the key has to stay in the same column of each.
    bool keyHidden(B::Grids g) { return grid(g)->horizontalHeader()->isSectionHidden(B::RdKey - 1); }
    QString header(B::Grids g, int col) { return grid(g)->gridModel().headerData(col - 1, Qt::Horizontal).toString(); }
    // Writes an EDE file beside the project and makes the file dialog choose it.
    void edeFile(const QByteArray& content) {
        // A later call overwrites the same file, as WriteOnly truncates it. The content reaches
        // the disk when `f` closes on return, before an import can read it.
        chosen = path("site/device.csv");
        QDir(folder.path()).mkpath("site");
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Clicks Import EDE and runs `inDialog` while the import dialog shows.
    void import(std::function<void(TFImportEDEFile&)> inDialog) {
        // The handler is set before the click, because the click brings up the dialog that the
        // handler must work in. Checks on the page's tables belong after import(), when the
        // dialog's OK has been handled.
        TFImportEDEFile* dialog = &page().importDialog();
        whenModalShows([dialog, inDialog](QWidget* w) {
            QCOMPARE(w, static_cast<QWidget*>(dialog));
            inDialog(*dialog);
        });
        click("Btn_Import_CSV");
    }
    QString chosen;
    // The folder the page proposed at each import, in order; it shows whether the last folder is
    // remembered.
    QStringList askedIn;
};

// A click on a check box of the import grid, as the view makes it.
void tick(TFImportEDEFile& d, int row, int col, bool on) {
    // Goes through the model's setData() rather than the table, so that the rules that refuse a
    // tick are run. The result is dropped: a caller reads the cell afterwards to see whether the
    // tick was taken.
    GridModel& m = d.findChild<GridView*>("ACG")->gridModel();
    m.setData(m.cellIndex(row, col), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// Row 0 is the heading, so the first object is in row 1, while objects() counts from 0. Check
// boxes read as "Y" or "N".
QString cell(TFImportEDEFile& d, int row, int col) { return QString::fromStdString(d.table().grid.text(row, col)); }

// The whole screen as a user sees it, when TELVARI_SCREENSHOT_DIR names a folder.
void saveScreen(const QString& name) {
    // Without the variable it returns before the wait, so ordinary runs lose no time.
    const QByteArray dir = qgetenv("TELVARI_SCREENSHOT_DIR");
    if (dir.isEmpty() || !QGuiApplication::primaryScreen()) return;
    QTest::qWait(300); // the window manager-less server maps and paints the dialog first
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png"));
}

} // namespace

// Each slot builds its own PageFixture, so no slot depends on the files, messages or remembered
// folder of another.
class BACnetPageTest : public QObject {
    Q_OBJECT

private slots:
    // Opens the page three times over one project, in MS/TP mode, without ParGen.xml and in mode
    // "2", closing it each time before the file is changed.
    void windowModeListsAndHint() {
        PageFixture f;
        f.write("ParGen.xml", parGen("1"));
        // Only the enabled row may appear among the write sources. With position 40 listed too,
        // the last source below would be "40" and not "12".
        f.write("DALI2_Access.xml", "<DALI2_Access><DALI2_Functions_Rules/><DALI2_SetAccess_Rules>"
                                    "<row Enable=\"Y\" Position=\"12\"/><row Enable=\"N\" Position=\"40\"/>"
                                    "</DALI2_SetAccess_Rules></DALI2_Access>");
        f.write(kFile, kRows);
        f.open();
        QVERIFY2(f.prompter.messages.empty(), qPrintable(f.said().join('\n')));
        QCOMPARE(f.page().windowTitle(), QStringLiteral("Set BACnet Access"));
        // 1305 wide where the window, frame included, fits in the screen's available width, else
        // 1000; where 1000 fits, the whole window stands on the screen.
        const QRect available = f.page().screen()->availableGeometry();
        const QRect outer = f.page().frameGeometry();
        // width() leaves out the window frame and frameGeometry() includes it, so the difference
        // is what the frame adds.
        const int frame = outer.width() - f.page().width();
        // With a frame of 10, an available width of 1280 is less than 1315 and gives 1000, while
        // 1920 gives 1305.
        QCOMPARE(f.page().width(), 1305 + frame <= available.width() ? 1305 : 1000);
        if (1000 + frame <= available.width())
            QVERIFY2(available.left() <= outer.left() && outer.right() <= available.right(),
                     qPrintable(QStringLiteral("%1..%2 on %3..%4")
                                    .arg(outer.left()).arg(outer.right()).arg(available.left()).arg(available.right())));
        saveScreen(QStringLiteral("bacnet-page-%1x%2-screen").arg(available.width()).arg(available.height()));
        auto* tabs = f.w<QTabWidget>("PageControl1");
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), QStringLiteral("BACnet Read"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("BACnet Write"));
        QCOMPARE(f.w<QPushButton>("Btn_Import_CSV")->text(), QStringLiteral("Import EDE"));
        QCOMPARE(f.values().grid(B::Read).colCount(), 18);
        // The count includes row 0, so 513 leaves 512 rows for objects.
        QCOMPARE(f.values().grid(B::Write).rowCount(), 513);
        QCOMPARE(f.values().grid(B::Write).colCount(), 22);
        // MS/TP: column 2 shows the slave ID; the conversion columns stay hidden.
        QVERIFY(!f.keyHidden(B::Read) && !f.keyHidden(B::Write));
        QCOMPARE(f.header(B::Read, B::RdKey), QStringLiteral("Slave ID"));
        QCOMPARE(f.header(B::Write, B::WrKey), QStringLiteral("Slave ID"));
        QVERIFY(f.grid(B::Read)->horizontalHeader()->isSectionHidden(B::RdConvert - 1));
        QVERIFY(f.grid(B::Write)->horizontalHeader()->isSectionHidden(B::WrStartBit - 1));
        const auto& sources = f.values().grid(B::Write).items(B::WrPosition);
        QCOMPARE(static_cast<int>(sources.size()), 65);
        QCOMPARE(sources.back(), "12");
        // The NByte cell hints at what the object type and property give.
        GridModel& m = f.grid(B::Read)->gridModel();
        // Row 1 holds an Analog Input with its Present Value, which takes 4 bytes. Row 2 is empty,
        // so there is nothing to derive a hint from.
        QVERIFY(m.data(m.cellIndex(1, B::RdNByte), Qt::ToolTipRole).toString().contains('4'));
        QVERIFY(m.data(m.cellIndex(1, B::RdInstance), Qt::ToolTipRole).isNull());
        QVERIFY(m.data(m.cellIndex(2, B::RdNByte), Qt::ToolTipRole).isNull());
        // The write table's cells take typed text like the read table's.
        QVERIFY(f.grid(B::Write)->gridModel().flags(f.grid(B::Write)->gridModel().cellIndex(1, B::WrInstance)) &
                Qt::ItemIsEditable);
        saveScreenshot(&f.page(), "bacnet-read");
        // B::Read and B::Write serve as tab indexes as well, so the tabs must keep the order of
        // the tables.
        tabs->setCurrentIndex(B::Write);
        saveScreenshot(&f.page(), "bacnet-write");
        tabs->setCurrentIndex(B::Read);

        // The check runs in MS/TP mode: an IP address is no slave ID.
        f.click("Btn_OK");
        QCOMPARE(f.prompter.errors(), QStringList{"Error in Read, row 1!! Slave ID must be between 0 and 254"});
        QVERIFY(f.page().isVisible());
        // The refused OK left the page open, so it is closed here before the next open().
        f.click("Btn_Cancel");

        // Without ParGen.xml: the error, then IP mode.
        QFile::remove(f.file("ParGen.xml"));
        f.prompter.messages.clear();
        f.open();
        QCOMPARE(f.prompter.errors(), QStringList{"Select the BACnet Type in the \"Set Communication\" section"});
        QCOMPARE(f.header(B::Read, B::RdKey), QStringLiteral("IP Address"));
        f.click("Btn_Cancel");

        // Another mode: column 2 hidden in both tables, and the object type is the key.
        f.write("ParGen.xml", parGen("2"));
        f.prompter.messages.clear();
        f.open();
        QVERIFY(f.prompter.messages.empty());
        QVERIFY(f.keyHidden(B::Read) && f.keyHidden(B::Write));
        // An empty key would mark the row as unused in the other modes. Here the row must survive
        // the check and be saved with the empty attribute.
        f.values().grid(B::Read).setText(1, B::RdKey, "");
        f.values().grid(B::Read).setText(1, B::RdPosition, "Device 1");
        f.click("Btn_OK");
        QVERIFY2(!f.page().isVisible(), qPrintable(f.said().join('\n')));
        QVERIFY(f.read(kFile).contains("IP_Address_Slave_ID=\"\" Object_Type=\"Analog Input\""));
    }

    // Follows one file from the dialog into the tables, through saving and reopening, and then
    // into a second import that chooses nothing.
    void importListsChoosesAndFillsTheTables() {
        PageFixture f;
        f.write("ParGen.xml", parGen("0"));
        // Takes read row 1, so the imported objects have to start in row 2.
        f.write(kFile, kRows);
        f.edeFile(kEde);
        f.open();
        f.import([](TFImportEDEFile& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Import BACnet EDE File"));
            QCOMPARE(d.size(), QSize(863, 337));
            QCOMPARE(d.table().grid.rowCount(), 4);
            QCOMPARE(cell(d, 1, E::Name), QStringLiteral("Supply temp"));
            // The dialog shows the type as the number in the file; the page's tables get its name,
            // such as "Analog Input" for 0.
            QCOMPARE(cell(d, 2, E::Type), QStringLiteral("2"));
            QCOMPARE(cell(d, 1, E::Write), QStringLiteral("N"));
            QCOMPARE(cell(d, 2, E::Write), QStringLiteral("Y"));
            QCOMPARE(cell(d, 1, E::Commandable), QStringLiteral("N"));
            saveScreenshot(&d, "bacnet-ede-import");
            saveScreen("bacnet-ede-import-screen");
            // Writing an object that is only read is refused.
            tick(d, 1, E::Write, true);
            // The cell and the object behind it must both stay unchanged, as a refusal that reset
            // only one would leave them disagreeing.
            QCOMPARE(cell(d, 1, E::Write), QStringLiteral("N"));
            QVERIFY(!d.objects()[0].write);
            // The fan is read only, the setpoint not imported.
            tick(d, 3, E::Write, false);
            // Leaves two objects to import, the supply temperature and the fan, both for reading
            // only.
            tick(d, 2, E::Import, false);
            QVERIFY(!d.objects()[1].import && !d.objects()[2].write);
            // A wrong address keeps the dialog open.
            d.findChild<QLineEdit*>("E_ID_IP")->setText("10.0.0");
            d.findChild<QPushButton*>("Btn_OK")->click();
            QVERIFY(d.isVisible());
            d.findChild<QLineEdit*>("E_ID_IP")->setText("10.0.0.9");
            d.findChild<QPushButton*>("Btn_OK")->click();
        });
        // One message for the refused tick and one for the address "10.0.0", in the order they
        // were caused. The valid address adds none.
        QCOMPARE(f.said(), (QStringList{"error: Error line 1!! The Variable is only in read",
                                        "error: Error!! IP Address is not correct"}));
        const Grid& read = f.values().grid(B::Read);
        QCOMPARE(read.text(1, B::RdMnemonic), "r1");
        // The two objects fill rows 2 and 3 in file order, without a gap for the setpoint, and row
        // 4 stays empty. The mnemonic joins the object's name and description with " - ".
        QCOMPARE(read.text(2, B::RdKey), "10.0.0.9");
        QCOMPARE(read.text(2, B::RdObjectType), "Analog Input");
        QCOMPARE(read.text(2, B::RdMnemonic), "Supply temp - Supply air");
        QCOMPARE(read.text(3, B::RdObjectType), "Binary Output");
        QCOMPARE(read.text(4, B::RdKey), "");
        QCOMPARE(f.values().grid(B::Write).text(1, B::WrKey), ""); // nothing was chosen for writing
        // No import came before this one, so the page has no folder to propose.
        QCOMPARE(f.askedIn, QStringList{QString()});
        QCOMPARE(f.page().lastEdeFolder(), QFileInfo(f.chosen).absolutePath());
        saveScreenshot(&f.page(), "bacnet-imported");
        saveScreen("bacnet-imported-screen");

        // Positions chosen, the page saves; the file round-trips.
        f.values().grid(B::Read).setText(2, B::RdPosition, "Device 2");
        f.values().grid(B::Read).setText(3, B::RdPosition, "Group 1");
        f.click("Btn_OK");
        QVERIFY2(!f.page().isVisible(), qPrintable(f.said().join('\n')));
        const QByteArray saved = f.read(kFile);
        QVERIFY(saved.contains("<!--SW_VERSION = 1.000-->"));
        f.open();
        QCOMPARE(f.values().grid(B::Read).text(3, B::RdPosition), "Group 1");
        // The EDE file gives no poll time; the imported row has 1000 all the same, and it survives
        // saving and loading.
        QCOMPARE(f.values().grid(B::Read).text(2, B::RdPollTime), "1000");
        f.click("Btn_OK");
        // Saving a loaded file unchanged must give the same bytes.
        QCOMPARE(f.read(kFile), saved);

        // The next import starts in the folder of the last; Unselect All imports nothing.
        f.open();
        f.import([](TFImportEDEFile& d) {
            d.findChild<QPushButton*>("Btn_Unselect_All")->click();
            QCOMPARE(cell(d, 3, E::Import), QStringLiteral("N"));
            d.findChild<QPushButton*>("Btn_OK")->click(); // the address is kept from before
        });
        QCOMPARE(f.askedIn.last(), QFileInfo(f.chosen).absolutePath());
        // Rows 1 to 3 were loaded from the saved file, so row 4 is where an imported object would
        // have landed.
        QCOMPARE(f.values().grid(B::Read).text(4, B::RdKey), "");
    }

    void importWithoutObjectsOrRoomAndInMsTpMode() {
        PageFixture f;
        f.write("ParGen.xml", parGen("1"));
        f.edeFile(kEdeHead);
        f.open();
        // No objects: the reason once the dialog shows, and one empty row whose boxes take no click.
        f.import([&f](TFImportEDEFile& d) {
            // The message may arrive after this lambda starts, so the check retries while events
            // run. A plain QCOMPARE could look too early.
            QTRY_COMPARE(f.prompter.errors().size(), 1);
            saveScreen("bacnet-ede-no-objects-screen");
            QCOMPARE(d.table().grid.rowCount(), 2);
            tick(d, 1, E::Import, true);
            QCOMPARE(cell(d, 1, E::Import), QString());
            // 255 is one above the highest slave ID and keeps the dialog open; 7 is accepted and
            // closes it.
            d.findChild<QLineEdit*>("E_ID_IP")->setText("255");
            d.findChild<QPushButton*>("Btn_OK")->click();
            QVERIFY(d.isVisible());
            d.findChild<QLineEdit*>("E_ID_IP")->setText("7");
            d.findChild<QPushButton*>("Btn_OK")->click();
        });
        QCOMPARE(f.prompter.errors(), (QStringList{"The EDE file holds no object to import: no line of objects follows "
                                                   "the \"#mandatory\" line and the column names.",
                                                   "Error!! Slave ID must be between 0 and 254"}));
        QCOMPARE(f.values().grid(B::Read).text(1, B::RdKey), "");

        // Room for one read row only: the rest is named, nothing is written beyond the table.
        for (int r = 1; r < B::kRows; ++r) f.values().grid(B::Read).setText(r, B::RdKey, "1");
        for (int r = 1; r <= B::kRows; ++r) f.values().grid(B::Write).setText(r, B::WrKey, "1");
        f.edeFile(kEde);
        f.prompter.messages.clear();
        // The address is not typed again: the 7 from the import above is still in the field and
        // shows up in the last row.
        f.import([](TFImportEDEFile& d) { d.findChild<QPushButton*>("Btn_OK")->click(); });
        // All three objects are chosen for reading and one finds the free row, which leaves 2. The
        // setpoint and the fan are chosen for writing by default, and neither finds room.
        QCOMPARE(f.prompter.errors(), QStringList{"Not every object chosen could be imported: 2 found no free row in "
                                                  "BACnet Read and 2 none in BACnet Write."});
        QCOMPARE(f.values().grid(B::Read).text(B::kRows, B::RdKey), "7");
        QCOMPARE(f.values().grid(B::Read).text(B::kRows, B::RdMnemonic), "Supply temp - Supply air");
    }

    // A file as spreadsheets write it: quoted fields with ";", doubled quotes and line breaks;
    // an instance the page cannot take is marked and not imported; objects whose write row
    // the page check refuses are not offered for writing.
    void importOfAQuotedFileOffersWhatThePageTakes() {
        PageFixture f;
        f.write("ParGen.xml", parGen("0"));
        QFile quoted(QStringLiteral(TELVARI_EDE_FIXTURES "/quoted.csv"));
        QVERIFY(quoted.open(QIODevice::ReadOnly));
        f.edeFile(quoted.readAll());
        f.open();
        f.import([&f](TFImportEDEFile& d) {
            // Six objects and the heading row: the line break inside a quoted description must not
            // start a new object.
            QCOMPARE(d.table().grid.rowCount(), 7);
            QCOMPARE(cell(d, 1, E::Name), QStringLiteral("Supply temp; AHU 2"));
            QCOMPARE(cell(d, 1, E::Description), QStringLiteral("Supply air \"after\" the coil"));
            QCOMPARE(cell(d, 2, E::Description), QStringLiteral("Day setpoint\n(comfort)"));
            // Written only where the write table's check takes the row.
            const QString writes[] = {"N", "Y", "Y", "N", "N", "Y"};
            // Row 1 is an Analog Input and row 4 a Life Safety Point, types the write table does
            // not take; row 5 fails on its instance.
            for (int r = 1; r <= 6; ++r) QCOMPARE(cell(d, r, E::Write), writes[r - 1]);
            // The meter's instance is beyond 4194303: marked, and not chosen.
            GridModel& m = d.findChild<GridView*>("ACG")->gridModel();
            // BACnet instances have 22 bits, so 4194303 is the highest and this one is just beyond
            // it.
            QCOMPARE(cell(d, 5, E::Instance), QStringLiteral("4194304"));
            QCOMPARE(cell(d, 5, E::Import), QStringLiteral("N"));
            // Compared with the unmarked row 6 rather than a fixed colour, so the test holds
            // whatever colour the mark has.
            QVERIFY(m.data(m.cellIndex(5, E::Instance), Qt::BackgroundRole).value<QColor>() !=
                    m.data(m.cellIndex(6, E::Instance), Qt::BackgroundRole).value<QColor>());
            QVERIFY(m.data(m.cellIndex(5, E::Instance), Qt::ToolTipRole)
                        .toString()
                        .contains(QStringLiteral("Instance 4194304 is not between 0 and 4194303")));
            QVERIFY(m.data(m.cellIndex(6, E::Instance), Qt::ToolTipRole).isNull());
            saveScreenshot(&d, "bacnet-ede-import-quoted");
            saveScreen("bacnet-ede-import-quoted-screen");
            // Three ticks that must be refused, each with its own reason; the messages are
            // compared below in this order.
            tick(d, 1, E::Write, true);
            tick(d, 4, E::Write, true);
            tick(d, 5, E::Import, true);
            QCOMPARE(cell(d, 1, E::Write), QStringLiteral("N"));
            QCOMPARE(cell(d, 5, E::Import), QStringLiteral("N"));
            d.findChild<QLineEdit*>("E_ID_IP")->setText("10.0.0.9");
            d.findChild<QPushButton*>("Btn_OK")->click();
        });
        QCOMPARE(f.prompter.errors(),
                 (QStringList{"Error line 1!! The BACnet Write table takes no objects of type Analog Input",
                              "Error line 4!! The BACnet Write table takes no objects of type Life Safety Point",
                              "Error line 5!! The object cannot be imported, as its instance is not between 0 and "
                              "4194303: 4194304"}));
        const Grid& read = f.values().grid(B::Read);
        const Grid& write = f.values().grid(B::Write);
        QCOMPARE(read.text(1, B::RdMnemonic), "Supply temp; AHU 2 - Supply air \"after\" the coil");
        // Row 5 of the dialog was left out, so the fan from row 6 moves up to read row 5. In the
        // write table, dialog rows 2, 3 and 6 become rows 1, 2 and 3.
        QCOMPARE(read.text(5, B::RdMnemonic), "Fan - Fan on/off");
        QCOMPARE(read.text(6, B::RdKey), "");
        QCOMPARE(write.text(1, B::WrObjectType), "Analog Value");
        QCOMPARE(write.text(2, B::WrObjectType), "Analog Output");
        QCOMPARE(write.text(3, B::WrObjectType), "Binary Output");
        QCOMPARE(write.text(4, B::WrKey), "");
        // What was imported passes the page check once its positions are chosen.
        for (int r = 1; r <= 5; ++r) f.values().grid(B::Read).setText(r, B::RdPosition, "Device 1");
        for (int r = 1; r <= 3; ++r) f.values().grid(B::Write).setText(r, B::WrPosition, "Device 1");
        QVERIFY(!f.values().Controllo_dati());
    }

    void mainWindowButtonOpensThePage() {
        PageFixture f;
        QVERIFY(mainWindowButtonOpens(*f.app, "Btn_Set_BACnet_Access", &f.page()));
    }
};

// Registers the tests under this file's name without folder and extension, so they run as
// `gui_tests bacnet_page_test`. The .moc include below is needed because the Q_OBJECT class is
// defined in a source file.
QTEST_MAIN(BACnetPageTest)
#include "bacnet_page_test.moc"
