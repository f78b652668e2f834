/*
 * Saves project pages through the running application and checks the copies kept in the project's
 * .history folder. The helpers at the top list and read those copies straight from disk, so the
 * page tests compare real bytes, while the window tests read the History tables and press Restore.
 * The prompter stands between the two: it collects the messages shown and hands out queued
 * answers, so an answer has to be queued before the click that asks for it. The last tests cover
 * pressing History with no project open and the option that sets how many copies are kept.
 */
#include "GuiTestSupport.h"
#include "DaliRulesFile.h"

#include "app/TFSoftOptions.h"
#include "app/TFTelvarieFirmWare.h"
#include "common/GridView.h"
#include "history/History.h"
#include "history/TFHistory.h"
#include "pages/dali/TFDALI_Access.h"
#include "pages/pargen/TFParGen.h"
#include "pages/variants/TableForm.h"

#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <map>

namespace fs = std::filesystem;
using namespace telvari;
using namespace telvari::gui;
using namespace telvari::gui::test;

namespace {

// The copies the project Plant keeps of `file`, oldest first.
std::vector<fs::path> copiesOf(const AppFixture& f, const std::string& file) {
    std::vector<fs::path> out;
    // A missing .history folder sets ec and ends the loop at once, so a project with no copies
    // yields an empty list, not an exception.
    std::error_code ec;
    for (fs::directory_iterator it(f.path("PROJECTS/Plant/.history").toStdString(), ec), end; !ec && it != end;
         it.increment(ec))
        if (const auto n = history::parseCopyName(it->path().filename().string()); n && n->file == file)
            out.push_back(it->path());
    // This sorts by path, so "oldest first" holds only while copy names sort in order of time.
    std::sort(out.begin(), out.end());
    return out;
}

QByteArray bytesOf(const fs::path& file) {
    QFile in(QString::fromStdString(file.string()));
    // A file that can't be opened reads as empty. Callers compare with content known not to be
    // empty, so an unreadable copy fails the test.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Each OK of the page keeps the files it replaces, as many as the settings say; the first
// OK of a new project replaces nothing.
template <typename Page>
void okKeepsWhatItReplaces(PlantPageFixture<Page>& f, std::initializer_list<const char*> files) {
    // A failed check in here returns from this helper only, not from the test slot that called it.
    f.open();
    f.click("Btn_OK");
    std::map<std::string, QByteArray> first;
    for (const char* file : files) {
        QVERIFY2(copiesOf(f, file).empty(), file);
        first[file] = f.read(file);
        QVERIFY2(!first[file].isEmpty(), file);
    }
    // Nothing is edited between the two saves, so the single copy must match the bytes of the
    // first save exactly.
    f.open();
    f.click("Btn_OK");
    for (const char* file : files) {
        const std::vector<fs::path> copies = copiesOf(f, file);
        QCOMPARE(copies.size(), std::size_t{1});
        QCOMPARE(bytesOf(copies[0]), first[file]);
    }
    // One copy exists by now and three more saves would make four; with a limit of 2, each file
    // must end with two.
    f.app->shell().settings.historyKeep = 2;
    for (int i = 0; i < 3; ++i) {
        f.open();
        f.click("Btn_OK");
    }
    for (const char* file : files) QCOMPARE(copiesOf(f, file).size(), std::size_t{2});
    // Keeping and trimming copies must happen without a single message.
    QCOMPARE(f.said(), QStringList{});
}

// The result is null when no button has that name, and callers use it unchecked.
QPushButton* button(QWidget* in, const char* name) { return in->findChild<QPushButton*>(QString::fromLatin1(name)); }

// A row of the History window's differences, cell by cell.
QStringList differenceRow(TFHistory& h, int row) {
    // The row must already be filled: item() returns null for a cell that was never set.
    QStringList out;
    for (int c = 0; c < h.differences().columnCount(); ++c) out << h.differences().item(row, c)->text();
    return out;
}

} // namespace

class HistoryTest : public QObject {
    Q_OBJECT

private slots:
    void everyPageOkKeepsWhatItReplaces() {
        {
            // Each page gets its own scope, so one fixture is gone before the next is built.
            PlantPageFixture<TFParGen> f(&Application::parGen);
            okKeepsWhatItReplaces(f, {"ParGen.xml"});
        }
        // Without this check the slot would carry on to the next page after a failure inside the
        // helper.
        if (QTest::currentTestFailed()) return;
        {
            PlantPageFixture<TFDALI_Access> f(&Application::daliAccess);
            // One OK on this page writes both files, so each needs its own copy and its own limit.
            okKeepsWhatItReplaces(f, {"DALI_Access.xml", "DALI2_Access.xml"});
        }
        if (QTest::currentTestFailed()) return;
        {
            PlantPageFixture<TableForm> f("Btn_KNX_Access");
            okKeepsWhatItReplaces(f, {"KNX_SetAccess.xml"});
        }
    }

    // No copy can be kept: the page saves as it always has and says why nothing was kept.
    void okSavesWhenNoCopyCanBeKept() {
        PlantPageFixture<TFParGen> f(&Application::parGen);
        f.open();
        f.click("Btn_OK");
        // A plain file takes the place of the .history folder. This works only after the first OK,
        // which leaves a ParGen.xml to replace but keeps no copy yet.
        f.write(".history", "in the way");
        f.open();
        // A new port makes the second save visible in the file, so an unchanged ParGen.xml can't
        // pass for a successful one.
        f.w<QLineEdit>("E_BACnetIP_Port")->setText("47809");
        f.click("Btn_OK");
        QVERIFY(!f.page().isVisible());
        QVERIFY(f.read("ParGen.xml").contains("<BACnet_PORT>47809</BACnet_PORT>"));
        QCOMPARE(f.prompter.messages.size(), std::size_t{1});
        QCOMPARE(f.prompter.messages[0].kind, QStringLiteral("warning"));
        QVERIFY2(f.prompter.messages[0].text.startsWith("The earlier version of ParGen.xml was not kept"),
                 qPrintable(f.prompter.messages[0].text));
        QVERIFY2(f.prompter.messages[0].text.contains("is not a folder"), qPrintable(f.prompter.messages[0].text));
    }

    void historyWindowListsAndRestores() {
        PlantPageFixture<TFParGen> f(&Application::parGen);
        // The first pass creates the file with 47809 and the second replaces it with 47810, which
        // leaves one copy, holding 47809.
        for (const char* port : {"47809", "47810"}) {
            f.open();
            f.w<QLineEdit>("E_BACnetIP_Port")->setText(port);
            f.click("Btn_OK");
        }
        TFTelvarieFirmWare& main = f.app->mainWindow();
        main.show();
        button(&main, "Btn_History")->click();
        TFHistory* h = main.historyWindow();
        QVERIFY(h && h->isVisible());
        QCOMPARE(h->windowTitle(), QStringLiteral("History - Plant"));
        QCOMPARE(h->list().rowCount(), 1);
        QCOMPARE(h->list().item(0, 1)->text(), QStringLiteral("ParGen.xml"));
        QCOMPARE(h->list().item(0, 2)->text(), QStringLiteral("Earlier version kept"));
        QVERIFY(h->list().item(0, 0)->text().endsWith(" UTC"));
        QVERIFY(button(h, "Btn_Restore")->isEnabled());

        // No: nothing changes.
        f.prompter.answers.push_back(false);
        button(h, "Btn_Restore")->click();
        QVERIFY(f.read("ParGen.xml").contains("<BACnet_PORT>47810</BACnet_PORT>"));
        QCOMPARE(h->list().rowCount(), 1);
        // Yes: the earlier version is back, and the one it replaced is kept.
        f.prompter.answers.push_back(true);
        button(h, "Btn_Restore")->click();
        // Each press of Restore asks once, so the second question is at index 1.
        QCOMPARE(f.prompter.messages.size(), std::size_t{2});
        QCOMPARE(f.prompter.messages[1].text, QStringLiteral("Put this earlier version of ParGen.xml back? The "
                                                             "version in force now is kept in the history first."));
        QVERIFY(f.read("ParGen.xml").contains("<BACnet_PORT>47809</BACnet_PORT>"));
        // Restoring adds a copy of 47810 and leaves the 47809 one listed; the newest comes first.
        QCOMPARE(h->list().rowCount(), 2);
        QVERIFY(bytesOf(h->entries()[0].path).contains("<BACnet_PORT>47810</BACnet_PORT>"));
        // The page opens on what was restored.
        h->close();
        f.open();
        QCOMPARE(f.w<QLineEdit>("E_BACnetIP_Port")->text(), QStringLiteral("47809"));
    }

    // Edit a rule and save: History shows the changed cell against the file in force, and
    // Restore puts the earlier rule back. A firmware-only load lists with nothing to compare.
    void aChangedRuleShowsInTheHistoryAndIsRestored() {
        PlantPageFixture<TFDALI_Access> f(&Application::daliAccess);
        f.write("DALI2_Access.xml", kDaliRules);
        f.open();
        f.w<QTabWidget>("PC_DALI")->setCurrentIndex(1);
        // The value goes straight into the page's rules and not through the grid, so the grid is
        // refreshed before the screenshot.
        f.page().values().rules.setText(1, dali::RuleTimeOut, "250");
        f.w<GridView>("ASG")->refreshCells();
        saveScreenshot(&f.page(), "history-1-rule-edited");
        f.click("Btn_OK");
        QVERIFY2(f.prompter.messages.empty(), qPrintable(f.said().join('\n')));
        QVERIFY(f.read("DALI2_Access.xml").contains("TimeOut=\"250\""));
        // Dated an hour back, the load sorts below the copy just made: row 0 is the file, row 1
        // the load.
        QVERIFY(history::keepLoad(f.path("PROJECTS/Plant").toStdString(),
                                  {history::Clock::now() - std::chrono::hours(1), "127.0.0.1", 1, false, 0}));

        TFTelvarieFirmWare& main = f.app->mainWindow();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        saveScreenshot(&main, "history-0-main-window");
        button(&main, "Btn_History")->click();
        TFHistory* h = main.historyWindow();
        QVERIFY(h);
        QVERIFY(QTest::qWaitForWindowExposed(h));
        QCOMPARE(h->list().rowCount(), 2); // DALI_Access.xml was new: nothing to keep
        QCOMPARE(h->list().item(0, 1)->text(), QStringLiteral("DALI2_Access.xml"));
        QCOMPARE(h->list().item(1, 1)->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(h->list().item(1, 2)->text(), QStringLiteral("Loaded"));
        QCOMPARE(h->findChild<QLabel*>(QStringLiteral("L_History_Diff"))->text(),
                 QStringLiteral("Differences from the files in force: 1"));
        QCOMPARE(h->differences().rowCount(), 1);
        // The cells run file, table, row, column, earlier value, value in force: the kept copy has
        // 0, the saved file 250.
        QCOMPARE(differenceRow(*h, 0),
                 (QStringList{"DALI2_Access.xml", "DALI2_SetAccess_Rules", "1", "TimeOut", "0", "250"}));
        QVERIFY(h->differences().item(0, 4)->background() != h->differences().item(0, 3)->background());
        saveScreenshot(h, "history-2-changed-cell");

        h->list().selectRow(1);
        QCOMPARE(h->differences().rowCount(), 0);
        QCOMPARE(h->findChild<QLabel*>(QStringLiteral("L_History_Diff"))->text(),
                 QStringLiteral("Firmware only: no configuration image was sent."));
        QVERIFY(!button(h, "Btn_Restore")->isEnabled());

        // Restore is disabled while the load is selected, so the file's row has to be selected
        // again first.
        h->list().selectRow(0);
        f.prompter.answers.push_back(true);
        button(h, "Btn_Restore")->click();
        QVERIFY(f.read("DALI2_Access.xml").contains("TimeOut=\"0\""));
        // The load, the first copy and the version just replaced make three.
        QCOMPARE(h->list().rowCount(), 3);
        // The newest entry is the version Restore replaced: 250 where the file now holds 0.
        QCOMPARE(differenceRow(*h, 0),
                 (QStringList{"DALI2_Access.xml", "DALI2_SetAccess_Rules", "1", "TimeOut", "250", "0"}));
        saveScreenshot(h, "history-3-after-restore");
    }

    void historyNeedsAnOpenProject() {
        AppFixture f;
        f.start();
        button(&f.app->mainWindow(), "Btn_History")->click();
        // The window must not even be created when there is no project to show.
        QVERIFY(!f.app->mainWindow().historyWindow());
        QCOMPARE(f.prompter.errors(), QStringList{QString::fromStdString(f.app->shell().texts[18])});
    }

    // The number kept is set beside the table options and taken on OK.
    void optionsSetTheNumberKept() {
        AppFixture f;
        f.start();
        // Set before the dialog opens, so the 9 in the spin box shows that it was read from the
        // settings.
        f.app->shell().settings.historyKeep = 9;
        TFSoftOptions& o = f.app->softOptions();
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        auto* spin = o.findChild<QSpinBox*>(QStringLiteral("SE_History_Keep"));
        auto* label = o.findChild<QLabel*>(QStringLiteral("L_History_Keep"));
        QVERIFY(spin && label);
        QCOMPARE(spin->value(), 9);
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 1000);
        QCOMPARE(label->text(), QStringLiteral("Earlier versions kept per project file (0: none)"));
        QWidget* tab = o.findChild<QWidget*>(QStringLiteral("TS_Soft_Settings"));
        // geometry() is relative to the parent, so the position checks below mean something only
        // when the controls share the tab as parent.
        QCOMPARE(spin->parentWidget(), tab);
        QCOMPARE(label->parentWidget(), tab);
        // Below the two check boxes, clear of them and inside the tab.
        for (const char* box : {"CB_Soft_Set_Jump_Table", "CB_DoubleClick_Auto_Size"}) {
            const QRect r = o.findChild<QWidget*>(QString::fromLatin1(box))->geometry();
            QVERIFY2(!r.intersects(spin->geometry()) && !r.intersects(label->geometry()), box);
        }
        QVERIFY(tab->rect().contains(spin->geometry()));
        QVERIFY(tab->rect().contains(label->geometry()));
        o.findChild<QTabWidget*>(QStringLiteral("PC_Options"))->setCurrentWidget(tab);
        saveScreenshot(&o, "history-options-number-kept");
        // 0 is the lowest value allowed and must be stored as it is, not taken as "unset".
        spin->setValue(0);
        button(&o, "Btn_OK")->click();
        QCOMPARE(f.app->shell().settings.historyKeep, 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(HistoryTest)
#include "history_test.moc"
