/*
 * Runs the DALI Access page inside a full application: its device table, its Set Access rules and
 * its functions, with the buttons, questions and files that go with them. The page keeps its
 * values in two files, DALI_Access.xml and DALI2_Access.xml, which open() loads and OK checks and
 * then writes one after the other. Much of the testing is about that order: what stays on disk
 * when a check fails, a question is declined, or one of the writes breaks. Answers are queued in
 * the prompter before a click and its messages read afterwards.
 */
#include "GuiTestSupport.h"
#include "DaliRulesFile.h"

#include "app/Shell.h"
#include "common/AtomicFile.h"
#include "common/GridDelegate.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "pages/dali/DaliAccess.h"
#include "pages/dali/TFDALI_Access.h"

#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <cerrno>

using namespace telvari;
using namespace telvari::dali;
using namespace telvari::gui;
using namespace telvari::gui::test;

namespace {

// A configurator with the project "Plant" open and its DALI Access page.
struct PageFixture : PlantPageFixture<TFDALI_Access> {
    // Hands over the accessor that returns the page, so the fixture can fetch it from whichever
    // application it is running.
    PageFixture() : PlantPageFixture(&Application::daliAccess) {}
    DaliAccess& values() { return page().values(); }
    void tab(int index) { w<QTabWidget>("PC_DALI")->setCurrentIndex(index); }
    GridView* grid(const char* name) { return w<GridView>(name); }
    // Makes a cell current, which decides the row that the row buttons work on. Row and column
    // count from 1, as in the values.
    void current(const char* gridName, int row, int col) {
        GridView* g = grid(gridName);
        g->setCurrentIndex(g->gridModel().cellIndex(row, col));
    }
};

// isVisible() also depends on the parents, so a control on a tab that is not in front, or on a
// closed page, counts as not visible.
bool visible(PageFixture& f, const char* name) { return f.w(name)->isVisible(); }

} // namespace

class DaliPageTest : public QObject {
    Q_OBJECT

private slots:
    void windowTabsAndButtonBar() {
        PageFixture f;
        f.open();
        saveScreenshot(&f.page(), "dali-select-device");
        QCOMPARE(f.page().size(), QSize(1200, 496));
        QCOMPARE(f.page().windowTitle(), QStringLiteral("DALI Access"));
        auto* tabs = f.w<QTabWidget>("PC_DALI");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Select Device"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Functions"));
        // Rows count from 1 and DALI IDs from 0, so ID 63 stands in row 64.
        QCOMPARE(f.values().devices.text(64, DevName), "DALI ID Device 63");
        const struct {
            const char* name;
            QRect geometry;
            const char* text;
        } buttons[] = {{"Btn_OK", {16, 6, 110, 28}, "OK"},
                       {"Btn_Cancel", {134, 6, 110, 28}, "Cancel"},
                       {"Btn_SelectAll", {252, 6, 110, 28}, "Select All"},
                       {"Btn_ClearAll", {370, 6, 110, 28}, "Clear All"}};
        for (const auto& b : buttons) {
            QVERIFY2(visible(f, b.name), b.name);
            QCOMPARE(f.w(b.name)->geometry(), b.geometry);
            QCOMPARE(f.w<QPushButton>(b.name)->text(), QString::fromLatin1(b.text));
        }
        // The row buttons belong to the other tabs: the device table has a fixed row per ID, and
        // offers Select All and Clear All instead.
        QVERIFY(!visible(f, "Btn_DelRow"));

        f.tab(TFDALI_Access::SetAccess);
        saveScreenshot(&f.page(), "dali-set-access");
        QVERIFY(!visible(f, "Btn_SelectAll"));
        for (const char* name : {"Btn_DelRow", "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"}) QVERIFY2(visible(f, name), name);
        // The row buttons continue the same spacing of 118 from x = 16: the sixth place is 16 +
        // 118 * 5 = 606.
        QCOMPARE(f.w("Btn_PasteRow")->geometry(), QRect(606, 6, 110, 28));

        // Reopened, the page stays on the tab it was closed on, with that tab's buttons.
        f.click("Btn_Cancel");
        f.open();
        QCOMPARE(f.w<QTabWidget>("PC_DALI")->currentIndex(), int(TFDALI_Access::SetAccess));
        QVERIFY(visible(f, "Btn_InsRow"));
        QVERIFY(!visible(f, "Btn_ClearAll"));
        f.tab(TFDALI_Access::Functions);
        saveScreenshot(&f.page(), "dali-functions");
    }

    // Follows one set of edits through OK into both files, then a second set through Cancel, and
    // reopens the page to see which of them lasted.
    void okWritesBothFilesAndCancelDropsEdits() {
        PageFixture f;
        f.write("DALI2_Access.xml", kDaliRules);
        f.open();
        QCOMPARE(f.values().rules.text(1, RuleMnemonic), "r1");
        f.click("Btn_SelectAll");
        QCOMPARE(f.values().devices.text(64, DevEnable), "Y");
        // Triggers the third entry of the recall menu directly, without popping it up. Its effect
        // is checked in row 1 of the devices.
        f.w<QMenu>("PM_Recall_Level")->actions().at(2)->trigger();
        QCOMPARE(f.values().devices.text(1, DevRecall), "Recall Old Value Level for Switch");
        f.click("Btn_OK");
        QVERIFY(!f.page().isVisible());
        QCOMPARE(f.page().result(), int(QDialog::Accepted));
        QVERIFY2(f.prompter.messages.empty(), qPrintable(f.said().join('\n')));
        // A ticked device is saved as 1 under its ID, so the Y in row 64 ends up in the element
        // for device 63.
        QVERIFY(f.read("DALI_Access.xml").contains("<DALI_ID_DEVICE_63>1</DALI_ID_DEVICE_63>"));
        QVERIFY(f.read("DALI2_Access.xml").contains("Mnemonic=\"r1\""));

        f.open();
        // Changes one value from each file, the device ticks and a rule's mnemonic, so that Cancel
        // is tested against both.
        f.click("Btn_ClearAll");
        f.values().rules.setText(1, RuleMnemonic, "changed");
        f.click("Btn_Cancel");
        // The page object is the same as before, so the old values can return only because open()
        // loads them again.
        f.open();
        QCOMPARE(f.values().devices.text(1, DevEnable), "Y");
        QCOMPARE(f.values().rules.text(1, RuleMnemonic), "r1");
    }

    // A sensor cannot have the type Dimmer. The fault is in the rules, which go into the second
    // file, yet the first must not appear either: the check covers everything before anything is
    // written.
    void failedCheckKeepsThePageOpenAndWritesNothing() {
        PageFixture f;
        f.open();
        f.values().rules.setText(1, RuleDevSen, "Sensor");
        f.values().rules.setText(1, RuleType, "Dimmer");
        f.click("Btn_OK");
        QVERIFY(f.page().isVisible());
        QCOMPARE(f.prompter.errors(),
                 QStringList{"Set Access - Error Row 1!! The Type selected is not compatible with the Sensor"});
        QVERIFY(!QFile::exists(f.file("DALI_Access.xml")));
        QVERIFY(!QFile::exists(f.file("DALI2_Access.xml")));
    }

    void okAsksBeforeDroppingTypedRows() {
        PageFixture f;
        f.write("DALI2_Access.xml", kDaliRules);
        f.open();
        // The seeded rules fill row 1 only, so row 2 has an empty Dev/Sen and saving stops there.
        // Text typed in row 3 would be lost without a word if OK did not ask.
        f.values().rules.setText(3, RuleMnemonic, "typed below a gap");
        f.prompter.answers = {false};
        f.click("Btn_OK");
        QVERIFY(f.page().isVisible());
        QCOMPARE(f.said(), QStringList{"confirm: Set Access - Row 3 is filled but lies below row 2, whose Dev/Sen is "
                                       "empty. Rules are saved only up to the first empty Dev/Sen, so row 3 and the "
                                       "rows after it would be lost. Save without them?"});
        // After No, not even the device file exists, so the question is put before the first
        // write.
        QVERIFY(!QFile::exists(f.file("DALI_Access.xml")));

        f.prompter.answers = {true};
        f.click("Btn_OK");
        QVERIFY(!f.page().isVisible());
        QVERIFY(!f.read("DALI2_Access.xml").contains("typed below a gap"));
    }

    void unreadableFileIsShownAndReplacedOnlyOnYes() {
        PageFixture f;
        // The three elements are never closed, so the text breaks off in the middle of the first
        // rule.
        const QByteArray broken = "<DALI2_Access>\n<DALI2_SetAccess_Rules>\n<row Enable=\"N\" DeviceSensor=\"Device\">\n";
        f.write("DALI2_Access.xml", broken);
        f.open();
        QCOMPARE(f.prompter.errors().size(), 1);
        QVERIFY(f.prompter.errors().at(0).contains("is not well-formed XML"));
        // Drops the error shown on opening, so that the count below covers just the question asked
        // by OK.
        f.prompter.messages.clear();
        f.prompter.answers = {false};
        f.click("Btn_OK");
        QVERIFY(f.page().isVisible());
        QCOMPARE(f.said().size(), 1);
        QVERIFY(f.said().at(0).startsWith("confirm: DALI2_Access.xml could not be read completely"));
        // The unreadable file may be the user's only copy of the rules. After No it has to be
        // there unchanged, byte for byte.
        QCOMPARE(f.read("DALI2_Access.xml"), broken);

        f.prompter.answers = {true};
        f.click("Btn_OK");
        QVERIFY(!f.page().isVisible());
        QVERIFY(f.read("DALI2_Access.xml").startsWith("<DALI2_Access>"));
        QVERIFY(f.read("DALI2_Access.xml") != broken);
    }

    // Breaks the first write and then the second, since the two leave the project in different
    // states: nothing saved, or one file new and the other not.
    void failedWritesAreReportedAndThePageStays() {
        PageFixture f;
        f.open();
        // Makes the write step fail as if the disk were full. The fault is set through a free
        // function and not on the page, so it reaches whatever is written next.
        injectWriteFault(WriteFault{WriteStep::Write, ENOSPC, 10, false});
        f.click("Btn_OK");
        // Cleared before the checks: a failing QVERIFY returns at once and would leave the fault
        // in place for later tests.
        injectWriteFault(std::nullopt);
        QVERIFY(f.page().isVisible());
        QCOMPARE(f.prompter.errors().size(), 1);
        QVERIFY(f.prompter.errors().at(0).contains("DALI_Access.xml"));
        QVERIFY(!QFile::exists(f.file("DALI_Access.xml")));

        // A folder where the second file belongs refuses the rename: the first file is saved.
        f.prompter.messages.clear();
        // A file cannot be renamed over a directory, and the folder inside it keeps that directory
        // from being empty. The first file has no such obstacle and is written.
        QVERIFY(QDir().mkpath(f.file("DALI2_Access.xml") + "/in-the-way"));
        f.click("Btn_OK");
        QVERIFY(f.page().isVisible());
        QCOMPARE(f.prompter.errors().size(), 1);
        // The first file is not rolled back, so the message has to tell the user which of the two
        // holds the new content.
        QVERIFY2(f.prompter.errors().at(0).startsWith(
                     "DALI_Access.xml was saved with the new content, but DALI2_Access.xml could not be written"),
                 qPrintable(f.prompter.errors().at(0)));
        QVERIFY(QFile::exists(f.file("DALI_Access.xml")));
    }

    // Goes through the row buttons and the lists offered in cells, then checks what a copied row
    // is worth after the page has been closed and opened again.
    void rowButtonsAndCellHelpers() {
        PageFixture f;
        f.write("DALI2_Access.xml", kDaliRules);
        f.open();
        f.tab(TFDALI_Access::SetAccess);
        // Delete asks with the row number; No keeps the row.
        f.current("ASG", 1, RuleMnemonic);
        f.prompter.answers = {false};
        f.click("Btn_DelRow");
        QCOMPARE(f.said(), QStringList{"confirm: Are you sure to delete the Row number 1"});
        QCOMPARE(f.values().rules.text(1, RuleMnemonic), "r1");
        f.click("Btn_CopyRow");
        QVERIFY(f.page().Do_Copy());

        // The Type list follows Dev/Sen; the Function list names the functions by mnemonic.
        GridDelegate& rules = f.grid("ASG")->gridDelegate();
        // Row 1 has a Dev/Sen and gets the ten types that go with it. Row 2 has none yet, so there
        // is nothing to choose from.
        QCOMPARE(rules.itemsFor(1, RuleType).size(), 10);
        QCOMPARE(rules.itemsFor(2, RuleType).size(), 0);
        // The text is the function's number and its mnemonic. Number 0 stands for no function, and
        // function 2 has no mnemonic, which leaves its text bare after the dash.
        QCOMPARE(rules.itemsFor(1, RuleFunction).mid(0, 3), (QStringList{"0 - None", "1 - Hall", "2 - "}));
        QCOMPARE(rules.itemsFor(1, RuleDevSen), (QStringList{"Device", "Sensor"}));

        // Picking an event sets the condition it demands.
        f.tab(TFDALI_Access::Functions);
        f.values().functions.setText(1, FunValue, "Vacant");
        // Stands in for a pick from the open list: the value is put in the cell first, then the
        // signal is sent by hand so that the page reacts to it.
        emit f.grid("ACG")->itemPicked(1, FunValue, QStringLiteral("Vacant"));
        QCOMPARE(f.values().functions.text(1, FunCondition), "NAND Logic with Value");
        // Functions have a copy of their own, apart from the copied rule, so this click does not
        // disturb Do_Copy().
        f.current("ACG", 1, FunMnemonic);
        f.click("Btn_CopyRow");
        QVERIFY(f.page().Do_Copy_Fun());

        // Reopened: a copied rule is forgotten, a copied function is kept.
        f.click("Btn_Cancel");
        f.open();
        QVERIFY(!f.page().Do_Copy());
        QVERIFY(f.page().Do_Copy_Fun());
        f.tab(TFDALI_Access::SetAccess);
        f.current("ASG", 2, RuleMnemonic);
        f.prompter.messages.clear();
        // With the copied rule forgotten, Paste Row has nothing to insert and says so instead of
        // pasting an empty or outdated row.
        f.click("Btn_PasteRow");
        QCOMPARE(f.prompter.errors(), QStringList{"Error!!! Copy a valid row before Paste it"});
    }

    // A rule whose Enable is anything but "N" shows ticked, as the image compiles it.
    void ruleEnabledByLowerCaseYShowsTicked() {
        PageFixture f;
        // replace() changes the array it is called on, so the shared rules text is copied first.
        QByteArray rules = kDaliRules;
        rules.replace("Enable=\"Y\"", "Enable=\"y\"");
        f.write("DALI2_Access.xml", rules);
        f.open();
        f.tab(TFDALI_Access::SetAccess);
        GridModel& model = f.grid("ASG")->gridModel();
        // The tick is read from the model through the check state role, which is what the view
        // draws, and not from the text in the values.
        QCOMPARE(model.data(model.cellIndex(1, RuleEnable), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        saveScreenshot(&f.page(), "dali-set-access-enable-y");
    }

    // The Enter jump and the header double-click sizing act on the rules grid, not on the
    // device table, with both options on.
    void cellHelpersSkipTheDeviceTable() {
        PageFixture f;
        // Both options are on, so a grid that does not react can owe that only to its own
        // cellHelpers() setting.
        f.app->shell().settings.enableJumpFieldTables = true;
        f.app->shell().settings.doubleClickAutoSize = true;
        f.write("DALI2_Access.xml", kDaliRules);
        f.open();
        const struct {
            int tab;
            const char* grid;
            int enterCol; // the current cell's column when Return is pressed
            int sizeCol;  // the column whose header is double-clicked
            bool helpers;
        } cases[] = {{TFDALI_Access::SelectDevice, "ACG_DALI_Device", DevEnable, DevMinMax, false},
                     {TFDALI_Access::SetAccess, "ASG", RuleDevSen, RuleMnemonic, true}};
        for (const auto& c : cases) {
            f.tab(c.tab);
            GridView* g = f.grid(c.grid);
            QCOMPARE(g->cellHelpers(), c.helpers);
            f.current(c.grid, 1, c.enterCol);
            QTest::keyClick(g, Qt::Key_Return);
            // Compares two yes-or-no answers: whether Return moved the current cell, and whether
            // this grid is meant to have helpers. The same line thus tests the jump on one grid
            // and its absence on the other.
            QCOMPARE(g->currentIndex() != g->gridModel().cellIndex(1, c.enterCol), c.helpers);

            const int narrow = 30; // above the header's least section width
            // Narrowed first so that sizing to the content has to make the column wider. Qt's
            // sections count from 0 and the grid's columns from 1, hence the - 1 here and its
            // absence in gridColumnWidth().
            g->setColumnWidth(c.sizeCol - 1, narrow);
            QCOMPARE(g->gridColumnWidth(c.sizeCol), narrow);
            QHeaderView* header = g->horizontalHeader();
            // The middle of the header cell, away from the edges the header itself resizes by.
            QTest::mouseDClick(header->viewport(), Qt::LeftButton, {},
                               QPoint(header->sectionViewportPosition(c.sizeCol - 1) + 10, header->height() / 2));
            // Growth is all that is asked, not an exact width, because the fitted size depends on
            // the font.
            QCOMPARE(g->gridColumnWidth(c.sizeCol) > narrow, c.helpers);
        }
    }

    void mainWindowStepOpensThePage() {
        PageFixture f;
        QVERIFY(mainWindowButtonOpens(*f.app, "Btn_DALI_Access", &f.page()));
    }
};

// As the class is declared in this .cpp file with Q_OBJECT, the generated moc code is included
// below it.
QTEST_MAIN(DaliPageTest)
#include "dali_page_test.moc"
