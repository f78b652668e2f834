/*
 * Exercises the SNMP trap page, the MIB export that works from the saved project, and the naming
 * and saving of the PROFINET GSDML file. PageFixture supplies the project Plant and access to the
 * page; tests change its values either through the cell editors or directly in values(). Save
 * dialogs and questions are answered by the prompter from savePaths and answers, which must be
 * filled before the click that asks. Results are then checked in the recorded messages and in the
 * files under PROJECTS/Plant.
 */
#include "GuiTestSupport.h"

#include "app/Shell.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "pages/variants/Gsdml.h"
#include "pages/variants/SnmpMibExport.h"
#include "pages/variants/TFProfinetFileName.h"
#include "pages/variants/TFSNMP_Trap_Access.h"

#include <QDate>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::gui;
using namespace telvari::gui::test;
using S = SnmpTrap;

namespace {

const char* kFile = "SNMP_Trap.xml";

struct PageFixture : PlantPageFixture<TFSNMP_Trap_Access> {
    PageFixture() : PlantPageFixture("Btn_SNMP_Trap") {}
    // A reference to the page's own data: writing here bypasses the cell editors and their length
    // limit.
    S& values() { return page().values(); }
    GridView* grid(S::Grids g) { return w<GridView>(g == S::Read ? "ACG_SNMP_Read" : "ACG_SNMP_Write"); }
    QString project() const { return path("PROJECTS/Plant"); }
    // click() runs the connected slots before it returns, so any answers the prompter is to give
    // must be queued first.
    void mainButton(const char* name) {
        app->mainWindow().findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
    }
    // What the save dialogs were opened with: "folder | name | filter".
    QStringList asked() const {
        QStringList out;
        for (const auto& m : prompter.messages)
            if (m.kind == "save") out << m.text;
        return out;
    }
};

} // namespace

class SnmpGsdmlTest : public QObject {
    Q_OBJECT

private slots:
    void pageShowsDefaultsAndNumbersEnabledRowsOnEveryClick() {
        PageFixture f;
        QVERIFY(mainWindowButtonOpens(*f.app, "Btn_SNMP_Trap", &f.page()));
        f.open();
        QCOMPARE(f.page().size(), QSize(1256, 337));
        QCOMPARE(f.page().windowTitle(), QStringLiteral("Set SNMP Trap Access"));
        auto* tabs = f.w<QTabWidget>("PageControl1");
        QCOMPARE(tabs->tabText(0), QStringLiteral("SNMP Read"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("SNMP Write"));
        QCOMPARE(f.w<QPushButton>("Btn_OK")->toolTip(), QStringLiteral("Confirm and save the SNMP Trap List"));
        GridModel& read = f.grid(S::Read)->gridModel();
        // The column constants count from 1, header sections from 0, hence the - 1.
        QCOMPARE(read.headerData(S::RdConversion - 1, Qt::Horizontal).toString(), QStringLiteral("Conversion"));
        QCOMPARE(read.data(read.cellIndex(64, S::RdDescription)).toString(), QStringLiteral("lampADV63"));
        saveScreenshot(&f.page(), "snmp-read");

        // The user unticks row 2: the rows below it move up by one number at once.
        QVERIFY(read.setData(read.cellIndex(2, S::RdEnable), Qt::Unchecked, Qt::CheckStateRole));
        // Header sections count from 0, so section 1 is grid row 2, now without a number, and
        // section 2 is row 3, which takes over the "2" until row 2 is ticked again.
        QCOMPARE(read.headerData(1, Qt::Vertical).toString(), QString());
        QCOMPARE(read.headerData(2, Qt::Vertical).toString(), QStringLiteral("2"));
        QVERIFY(read.setData(read.cellIndex(2, S::RdEnable), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(read.headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
        QVERIFY2(f.prompter.messages.empty(), qPrintable(f.said().join('\n')));
    }

    // The page opens at its laid-out size and can be made larger: the grids take the room,
    // so a wide enough window shows every read column without scrolling.
    void pageResizesAndItsGridsGrowWithIt() {
        PageFixture f;
        f.open();
        QCOMPARE(f.page().size(), QSize(1256, 337));
        GridView* read = f.grid(S::Read);
        QVERIFY(read->horizontalScrollBar()->maximum() > 0);
        f.page().resize(1400, 520);
        // The tab widget gets 520 - 69 - 40 = 411 of height; its tabs and frame take 28 more and 6
        // of the width, leaving 1394 x 383 for the grid. The comparison retries because layout may
        // need a turn of the event loop.
        QTRY_COMPARE(read->size(), QSize(1400 - 6, 520 - 69 - 40 - 28));
        QCOMPARE(f.w<QTabWidget>("PageControl1")->geometry(), QRect(0, 69, 1400, 520 - 69 - 40));
        QCOMPARE(f.w<QFrame>("P_Buttons")->geometry(), QRect(0, 520 - 40, 1400, 40));
        QCOMPARE(f.w<QFrame>("P_Title")->width(), 1400);
        QTRY_COMPARE(read->horizontalScrollBar()->maximum(), 0);
        // The Write tab is brought to the front before its grid is measured, as a hidden tab's
        // contents may not have been laid out yet.
        f.w<QTabWidget>("PageControl1")->setCurrentIndex(1);
        QCOMPARE(f.grid(S::Write)->size(), read->size());
        f.w<QTabWidget>("PageControl1")->setCurrentIndex(0);
        saveScreenshot(&f.page(), "snmp-resized");
        // Not narrower than the band's buttons.
        f.page().resize(300, 100);
        // The width may shrink below the opening 1256, down to 732, but the height stops at the
        // opening 337.
        QCOMPARE(f.page().size(), QSize(732, 337));
    }

    // Community Name and Description take at most 15 typed characters; a longer name read
    // from the file is kept as it is until the user shortens it.
    void namesTakeAtMostFifteenTypedCharacters() {
        PageFixture f;
        f.open();
        GridView* read = f.grid(S::Read);
        // Twenty characters, five over the limit, put in directly as if read from a file.
        f.values().grid(S::Read).setText(2, S::RdCommunity, "abcdefghijklmnopqrst");
        // The value was changed behind the view's back, so the view has to be told.
        read->refreshCells();
        for (const int col : {int{S::RdCommunity}, int{S::RdDescription}}) {
            for (const int row : {1, 2}) {
                read->setCurrentIndex(read->gridModel().cellIndex(row, col));
                read->edit(read->currentIndex());
                auto* editor = read->findChild<QLineEdit*>();
                QVERIFY(editor);
                editor->selectAll();
                // Row 1 is overtyped with 20 characters, of which 15 must remain. Row 2 is opened
                // and confirmed without typing, which must not cut its text.
                if (row == 1) QTest::keyClicks(editor, QStringLiteral("x").repeated(20));
                else editor->end(false);
                QTest::keyClick(editor, Qt::Key_Return);
                // Qt deletes a closed editor later, from the event loop. Without this wait the
                // next findChild() could return the old one.
                QTRY_VERIFY(read->findChildren<QLineEdit*>().isEmpty());
            }
            QCOMPARE(QString::fromStdString(f.values().grid(S::Read).text(1, col)), QStringLiteral("x").repeated(15));
        }
        // An editor that simply capped its length would have written back "abcdefghijklmno".
        QCOMPARE(f.values().grid(S::Read).text(2, S::RdCommunity), "abcdefghijklmnopqrst");
        // OK refuses it all the same.
        f.click("Btn_OK");
        // Row 1 now has exactly 15 characters and passes, so the first error names row 2.
        QCOMPARE(f.prompter.errors(), QStringList{"Error row 2!! [SNMP Read] Community Name must be at most 15 characters long"});
    }

    void okSavesAndTheMibExportsTheSavedObjects() {
        PageFixture f;
        f.open();
        f.values().grid(S::Read).setText(1, S::RdDescription, "hallTemp");
        // Type and NumBits together decide the syntax in the MIB: String with 12 becomes OCTET
        // STRING (SIZE (0..12)) below.
        f.values().grid(S::Write).setText(2, S::WrType, "String");
        f.values().grid(S::Write).setText(2, S::WrNumBits, "12");
        f.click("Btn_OK");
        QVERIFY2(!f.page().isVisible(), qPrintable(f.said().join('\n')));
        QVERIFY(f.read(kFile).contains("Description=\"hallTemp\""));

        // A name without an ending gets ".mib"; an existing file is replaced only on Yes.
        f.prompter.savePaths.push_back(f.project() + "/plant");
        f.mainButton("Btn_SNMP_MIB");
        // The middle part is empty: the dialog opens in the project folder without suggesting a
        // name.
        QCOMPARE(f.asked(), QStringList{f.project() + " |  | Management Information Base (*.mib)"});
        const QByteArray mib = f.read("plant.mib");
        QVERIFY(mib.contains("hallTemp OBJECT-TYPE SYNTAX Integer32 (0..255) MAX-ACCESS read-only"));
        QVERIFY(mib.contains("lamp1 OBJECT-TYPE SYNTAX OCTET STRING (SIZE (0..12)) MAX-ACCESS read-write"));
        // The description must also reach the notification, not only the object's own definition.
        QVERIFY(mib.contains("trapval1 NOTIFICATION-TYPE OBJECTS { hallTemp }"));

        // Different contents replace the export, so an overwrite despite the No would show.
        f.write("plant.mib", "old");
        f.prompter.savePaths.push_back(f.project() + "/plant.mib");
        f.prompter.answers = {false};
        f.mainButton("Btn_SNMP_MIB");
        QCOMPARE(f.said().last(), QStringLiteral("confirm: File already exists! Do you want to overwrite the file?"));
        QCOMPARE(f.read("plant.mib"), QByteArray("old"));
    }

    void mibExportRefusesAProjectThePageCheckRefuses() {
        PageFixture f;
        // The file goes straight into the project and the page is never opened, so the refusal has
        // to come from the export. The two descriptions, lampA and lampa, differ only in case.
        f.write(kFile, "<SNMP_Trap><SNMP_Trap_Read><row Enable=\"Y\" Community_Name=\"c\" Type=\"Int\" Position=\"0\" "
                       "Bit=\"0\" NumBits=\"8\" Description=\"lampA\" IP_Address=\"1.2.3.4\" Conversion=\"None\"/>"
                       "</SNMP_Trap_Read><SNMP_Trap_Write><row Community_Name=\"c\" Type=\"Int\" Position=\"0\" "
                       "Bit=\"0\" NumBits=\"8\" Description=\"lampa\" Conversion=\"None\"/></SNMP_Trap_Write></SNMP_Trap>");
        // A path is queued even though a refusal is expected, so a missing check would really
        // produce the file tested for below.
        f.prompter.savePaths.push_back(f.project() + "/x.mib");
        f.mainButton("Btn_SNMP_MIB");
        QCOMPARE(f.prompter.errors(),
                 QStringList{"Error row 1!! [SNMP Write] Description is already a name in the MIB file (a name of its "
                             "own, or another Description that differs only in letter case)"});
        QVERIFY(!QFile::exists(f.project() + "/x.mib"));
    }

    void gsdmlNameDialogComposesTheNameAndTheFileGoesIntoTheChosenFolder() {
        PageFixture f;
        const QDate today = QDate::currentDate();
        const QString last = QString::fromStdString(gsdml::fixedLastPart(today.year(), today.month(), today.day()));
        const QString first = QStringLiteral("GSDML-V2.31-Tarvix-DALIGateway");
        // Each run: the user part typed, then what the dialog says and the name it composes.
        struct Run {
            QString user;
            QString name; // empty: refused
        };
        // "DALI" gets an underscore put before it, while "_A" has one already and gets no second.
        // Blanks alone count as no user part. A path or a space inside the name is refused.
        const Run runs[] = {{"DALI", first + "_DALI" + last}, {"_A", first + "_A" + last}, {"  ", first + last},
                            {"../up", QString()}, {"a b", QString()}};
        for (const Run& run : runs) {
            TFProfinetFileName& dialog = f.app->profinetFileName();
            // Every run uses the app's one dialog object, so a name left from the previous run
            // would hide a refusal.
            dialog.Name_File_XML.clear();
            f.prompter.messages.clear();
            // Set up before the click, because the modal dialog keeps the click from returning
            // until it closes.
            whenModalShows([&](QWidget* w) {
                QCOMPARE(w, &dialog);
                QCOMPARE(f.find<QLabel>(w, "L_XML_Fix1")->text(), first);
                QCOMPARE(f.find<QLabel>(w, "L_XML_Fix2")->text(), last);
                f.find<QLineEdit>(w, "E_XML_User")->setText(run.user);
                f.find<QPushButton>(w, "Btn_OK")->click();
            });
            f.mainButton("Btn_PROFINET_XML"); // the save dialog is cancelled
            QCOMPARE(QString::fromStdString(dialog.Name_File_XML), run.name);
            // An error must appear exactly when no name was composed.
            QCOMPARE(f.prompter.errors().isEmpty(), !run.name.isEmpty());
        }

        // Another name typed in the save dialog: only its folder counts.
        f.prompter.messages.clear();
        QDir(f.project()).mkpath("out");
        f.prompter.savePaths.push_back(f.project() + "/out/other.xml");
        // Called directly with a fixed name, so the name dialog and the date play no part here.
        f.app->profinetExport().Save_GSDML(&f.app->mainWindow(), "GSDML-x.xml");
        // Only the save dialog: no question, no error.
        QCOMPARE(f.said(), QStringList{"save: " + f.project() + " | GSDML-x.xml | PROFINET XML (GSDML-x.xml)"});
        QVERIFY(!QFile::exists(f.project() + "/out/other.xml"));
        const QByteArray xml = f.read("out/GSDML-x.xml");
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"));
        QVERIFY(xml.contains("DNS_CompatibleName=\"serial\""));
    }
};

// Defines main() for these tests, so this file has to be built as a program of its own.
QTEST_MAIN(SnmpGsdmlTest)
#include "snmp_gsdml_test.moc"
