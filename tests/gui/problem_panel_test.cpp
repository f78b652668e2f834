// The problem panel: Check Project lists every problem of the open project, and a
// double-click opens the page with the problem's cell (or control) in front.
#include "GuiTestSupport.h"

#include "analysis/ProblemModel.h"
#include "analysis/ProblemPanel.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "pages/dali/DaliAccess.h"
#include "pages/pargen/TFParGen.h"
#include "pages/pargen/ParGen.h"
#include "pages/variants/CanopenPdo.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <string>

using namespace telvari;
using namespace telvari::gui;
using namespace telvari::gui::test;
using analysis::Problem;

namespace {

// A rules file: function 1 has no condition and a value that is no event, rule 2 names a
// DALI channel beyond 63 and takes the data byte of rule 1 (a warning).
QByteArray plantedDaliRules() {
    // The row is left open on purpose: the two uses below add the channel and the position and
    // close it. Both end up with position 0 and one byte, which makes them share it, and only the
    // second has channel 99.
    const std::string rule = "<row Enable=\"Y\" DeviceSensor=\"Device\" Type=\"Dimmer\" Instance=\"0\" Command=\"0\" "
                             "TimeSend=\"0\" TimeOut=\"0\" Function=\"0 - None\" NumBytes=\"1\" Mnemonic=\"\" ";
    return QByteArray::fromStdString(
        "<DALI2_Access><DALI2_Functions_Rules><row Function=\"Toggle\" Condition=\"\" Value=\"abc\" "
        "Channel=\"DALI Broadcast\" Val=\"0\" Next_Function=\"\" Mnemonic=\"\"/></DALI2_Functions_Rules>"
        "<DALI2_SetAccess_Rules>" +
        rule + "ChannelNumber=\"0\" Position=\"0\"/>" + rule + "ChannelNumber=\"99\" Position=\"0\"/>" +
        "</DALI2_SetAccess_Rules></DALI2_Access>");
}

QByteArray allDevices() {
    std::string xml = "<DALI_Access>";
    // Sets every device number from 0 to 63.
    for (int n = 0; n < 64; ++n) xml += "<DALI_ID_DEVICE_" + std::to_string(n) + ">1</DALI_ID_DEVICE_" + std::to_string(n) + ">";
    return QByteArray::fromStdString(xml + "</DALI_Access>");
}

// The project "Plant" with problems planted on Set Communication (the BACnet port), both
// DALI grids and the transmit list of the CANopen PDO page (every row filled with numbers
// that its check refuses in part).
struct PlantedProject : PlantPageFixture<TFParGen> {
    // The files are planted after the base fixture has set up the project and before any check
    // runs. Each is written to the path the matching page uses, so the check meets them as saved
    // project files.
    PlantedProject() : PlantPageFixture<TFParGen>(&Application::parGen) {
        pargen::ParGen values;
        values.setText(pargen::BACnet_PORT, "10000");
        QVERIFY(values.save(file(pargen::kFileName).toStdString()));
        write(dali::kDevicesFile, allDevices());
        write(dali::kRulesFile, plantedDaliRules());
        variants::CanopenPdo pdo;
        Grid& tx = pdo.grid(variants::CanopenPdo::Transmit);
        // Starts at 1, leaving row 0 and column 0 of the grid alone. Columns with a list take its
        // first item; the others get a number from 0 to 299 that varies by cell, for example (21 *
        // 7 + 3) % 300 = 150 in row 21, column 3.
        for (int r = 1; r < tx.rowCount(); ++r)
            for (int c = 1; c < tx.colCount(); ++c)
                tx.setText(r, c, tx.items(c).empty() ? std::to_string((r * 7 + c) % 300) : tx.items(c)[0]);
        QVERIFY(pdo.save(file(pdo.definition().fileName()).toStdString()));
        app->mainWindow().show();
    }
    ProblemPanel& openPanel() {
        clickMain("Btn_CheckProject");
        ProblemPanel* panel = app->mainWindow().problemPanel();
        // A failing QVERIFY executes a plain return, which a function returning a reference cannot
        // contain, so the check sits in a lambda of its own.
        [&] { QVERIFY(panel && panel->isVisible()); }();
        return *panel;
    }
    void clickMain(const char* name) { app->mainWindow().findChild<QAbstractButton*>(QString::fromLatin1(name))->click(); }
};

// The panel's row of the last problem `pick` accepts, or an invalid index.
QModelIndex rowOf(ProblemPanel& panel, const std::function<bool(const Problem&)>& pick) {
    QModelIndex found;
    for (int r = 0; r < panel.filter().rowCount(); ++r) {
        const QModelIndex i = panel.filter().index(r, ProblemModel::MessageCol);
        if (pick(panel.model().problem(panel.filter().mapToSource(i).row()))) found = i;
    }
    return found;
}

void doubleClick(QTableView& view, const QModelIndex& index) {
    // A row outside the viewport has no visible rectangle to click, so it is scrolled in first.
    view.scrollTo(index);
    const QPoint at = view.visualRect(index).center();
    // A real double-click begins with an ordinary click, so that is sent too. When the second one
    // opens a modal page, this call returns only after that page has closed.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class ProblemPanelTest : public QObject {
    Q_OBJECT

private slots:
    void listsEveryPageAndLandsOnEachProblemsCell() {
        PlantedProject f;
        // The PDO page is a variant page and opens from the panel only while these buttons are
        // shown, as the end of this test proves.
        f.app->mainWindow().setVariantButtonsShown(true);
        ProblemPanel& panel = f.openPanel();
        const auto& all = panel.model().problems();
        const auto errors = std::count_if(all.begin(), all.end(), [](const Problem& p) { return p.severity == analysis::Severity::Error; });
        // Everything that is not an error counts as a warning in the title.
        QCOMPARE(panel.windowTitle(), QStringLiteral("Problems of Plant: %1 errors, %2 warnings").arg(errors).arg(all.size() - errors));
        QStringList files;
        // Collects each file name once, in order of first appearance, so the comparison also fixes
        // the order in which the pages are checked.
        for (const Problem& p : all)
            if (!files.contains(QString::fromStdString(p.file))) files << QString::fromStdString(p.file);
        QCOMPARE(files, (QStringList{"ParGen.xml", "DALI2_Access.xml", "PDO_CANopen.xml"}));
        QCoreApplication::processEvents();
        saveScreenshot(&panel, "panel_planted");

        const variants::CanopenPdo pdoDef;
        const std::string txSection = pdoDef.gridDef(variants::CanopenPdo::Transmit).section;
        struct Case {
            const char* what;
            std::function<bool(const Problem&)> pick;
            const char* tabs; // the page's tab control, where it has one
            int tab;
            // nullptr stands for a grid that is looked up by its class on the current tab.
            const char* grid;
        } cases[] = {
            {"DALI rule", [](const Problem& p) { return p.grid == dali::kRulesSection && p.row == 2; }, "PC_DALI", 1, "ASG"},
            {"DALI function", [](const Problem& p) { return p.grid == dali::kFunctionsSection && p.row == 1; }, "PC_DALI", 2, "ACG"},
            // The last row of the second tab: the grid scrolls to it.
            {"PDO transmit", [&](const Problem& p) { return p.grid == txSection && p.row > 20 && p.column > 0; }, "PageControl1", 1, nullptr},
        };
        for (const Case& c : cases) {
            const QModelIndex index = rowOf(panel, c.pick);
            QVERIFY2(index.isValid(), c.what);
            // Copied before the page opens, so the callback compares with the problem that was
            // clicked.
            const Problem problem = panel.model().problem(panel.filter().mapToSource(index).row());
            bool checked = false;
            // The callback has to be set up before the double-click, which blocks while the page
            // is open. Its flag guards against a silent pass: if no page came up, the checks
            // inside would not run at all.
            whenModalShows([&](QWidget* page) {
                auto* tabs = page->findChild<QTabWidget*>(QString::fromLatin1(c.tabs));
                QVERIFY2(tabs, c.what);
                // The page may still be moving to the problem when the callback starts, so tab and
                // cell are polled instead of being read once.
                QTRY_COMPARE(tabs->currentIndex(), c.tab);
                auto* grid = c.grid ? page->findChild<GridView*>(QString::fromLatin1(c.grid))
                                    : qobject_cast<GridView*>(tabs->currentWidget()->findChild<GridView*>());
                QVERIFY2(grid && grid->isVisible(), c.what);
                QTRY_VERIFY2(landedOn(*grid, problem.row, problem.column), c.what);
                saveScreenshot(page, QStringLiteral("landing_%1").arg(QString::fromLatin1(c.what).replace(' ', '_')));
                checked = true;
            });
            doubleClick(panel.view(), index);
            QVERIFY2(checked, c.what);
        }

        // Set Communication: the control of the key, focused with its text selected, in its
        // group opened again after the user collapsed it.
        const QModelIndex port = rowOf(panel, [](const Problem& p) { return p.columnName == "BACnet_PORT"; });
        QVERIFY(port.isValid());
        f.open();
        f.click("Btn_Collapse_BACnet");
        QVERIFY(!f.w("Btn_Collapse_BACnet")->isVisible());
        // Closed again, so that the double-click below is what opens it, this time as a modal
        // page.
        f.page().reject();
        bool focused = false;
        whenModalShows([&](QWidget* page) {
            QCOMPARE(page, static_cast<QWidget*>(&f.page()));
            auto* edit = f.w<QLineEdit>("E_BACnetIP_Port");
            // Asks the page for its own focus child and not the application, so the result does
            // not depend on the window being active.
            QTRY_COMPARE(page->focusWidget(), static_cast<QWidget*>(edit));
            QCOMPARE(edit->selectedText(), QStringLiteral("10000"));
            QVERIFY(f.w("Btn_Collapse_BACnet")->isVisible());
            saveScreenshot(page, "landing_Set_Communication");
            focused = true;
        });
        doubleClick(panel.view(), port);
        QVERIFY(focused);

        // Where the variant pages' buttons are hidden, their pages stay shut.
        f.app->mainWindow().setVariantButtonsShown(false);
        bool opened = false;
        // Here no page is expected, so the check runs from a zero timer. If one did open, the
        // timer would fire inside its event loop and reject it, and the test would fail instead of
        // hanging.
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        f.app->mainWindow().openProblem(panel.model().problem(panel.filter().mapToSource(rowOf(panel, cases[2].pick)).row()));
        // Lets the timer fire when openProblem returned without running an event loop.
        QCoreApplication::processEvents();
        QVERIFY(!opened);
    }

    void refreshesWhenAPageClosesWithOk() {
        PlantedProject f;
        ProblemPanel& panel = f.openPanel();
        const auto onParGen = [](const Problem& p) { return p.file == pargen::kFileName; };
        QVERIFY(rowOf(panel, onParGen).isValid());
        // Both counts are taken before the repair, so the checks below can tell that exactly one
        // problem, an error, has gone.
        const int before = panel.filter().rowCount();
        const int errors = panel.model().count(analysis::Severity::Error);
        // Cancel leaves the file and the list; OK after the repair takes the problem off.
        whenModalShows([&](QWidget*) { f.click("Btn_Cancel"); });
        doubleClick(panel.view(), rowOf(panel, onParGen));
        QCOMPARE(panel.filter().rowCount(), before);
        whenModalShows([&](QWidget*) {
            f.w<QLineEdit>("E_BACnetIP_Port")->setText("47808");
            f.click("Btn_OK");
        });
        // The row is looked up anew, since the list may have been rebuilt when the page closed.
        doubleClick(panel.view(), rowOf(panel, onParGen));
        QVERIFY(!f.page().isVisible());
        QVERIFY(!rowOf(panel, onParGen).isValid());
        // One row less also shows that the planted port was the only problem of this file and that
        // the other pages' problems are still listed.
        QCOMPARE(panel.filter().rowCount(), before - 1);
        QVERIFY(panel.windowTitle().contains(QStringLiteral(": %1 errors,").arg(errors - 1)));
        // One panel: Check Project again brings the same window back.
        QCOMPARE(&f.openPanel(), &panel);
    }

    void filtersAndSortsByPageAndSeverity() {
        PlantedProject f;
        ProblemPanel& panel = f.openPanel();
        // The testers watch their models' signals from here to the end of the test and report any
        // inconsistency as a test failure. They have to exist before the filtering and sorting
        // they are to observe.
        QAbstractItemModelTester modelTester(&panel.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester filterTester(&panel.filter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        saveScreenshot(&f.app->mainWindow(), "main_window_tool_row");
        auto* files = panel.findChild<QComboBox*>("CB_Problem_File");
        auto* severity = panel.findChild<QComboBox*>("CB_Problem_Severity");
        QVERIFY(files && severity);
        files->setCurrentIndex(files->findText("DALI2_Access.xml"));
        // Without this check an empty list would pass the loop below.
        QVERIFY(panel.filter().rowCount() > 0);
        saveScreenshot(&panel, "panel_warnings");
        for (int r = 0; r < panel.filter().rowCount(); ++r)
            QCOMPARE(panel.filter().index(r, ProblemModel::FileCol).data().toString(), QStringLiteral("DALI2_Access.xml"));
        // Entry 0 of either box means no restriction. It is set back before the severity is
        // tested, so that each filter is seen alone.
        files->setCurrentIndex(0);
        severity->setCurrentIndex(2); // warnings
        QVERIFY(panel.filter().rowCount() > 0);
        saveScreenshot(&panel, "panel_warnings");
        for (int r = 0; r < panel.filter().rowCount(); ++r)
            QCOMPARE(panel.filter().index(r, ProblemModel::SeverityCol).data().toString(), QStringLiteral("Warning"));
        severity->setCurrentIndex(0);
        QCOMPARE(panel.filter().rowCount(), panel.model().rowCount());
        // Rows sort as numbers, and a check again keeps the sort and the file chosen.
        panel.view().sortByColumn(ProblemModel::RowCol, Qt::DescendingOrder);
        files->setCurrentIndex(files->findText("PDO_CANopen.xml"));
        // Runs the check again and fills the panel anew. The chosen file must still be selected
        // and the descending order must still hold.
        panel.refresh();
        QCOMPARE(files->currentText(), QStringLiteral("PDO_CANopen.xml"));
        // Starts above any real row number, so the first comparison holds. The sort role delivers
        // numbers; sorted as text, "9" would come before "10" in descending order and break the
        // loop's rule.
        int previous = 1 << 30;
        for (int r = 0; r < panel.filter().rowCount(); ++r) {
            const int row = panel.filter().index(r, ProblemModel::RowCol).data(ProblemModel::kSortRole).toInt();
            QVERIFY(row <= previous);
            previous = row;
        }
        // The last value is the smallest row. This fails for an empty list, where it would still
        // be 1 << 30, and shows that the rows reach from two digits down to one or start there.
        QVERIFY(previous < 10);
    }

    // The button, the headers, the title and the messages themselves follow a language change.
    void followsALanguageChange() {
        PlantedProject f;
        ProblemPanel& panel = f.openPanel();
        // Picks by file name, which is the same in both languages, so the same row can be found
        // before and after the change.
        const auto onParGen = [](const Problem& p) { return p.file == pargen::kFileName; };
        const QString english = rowOf(panel, onParGen).data().toString();
        QVERIFY(QDir().mkpath(f.path("LANGUAGE")));
        QVERIFY(QFile::copy(QStringLiteral(TELVARI_LANGUAGE_DIR "/Italiano.lng"), f.path("LANGUAGE/Italiano.lng")));
        // The order matters: the setting names the language, Load_Language reads its texts, and
        // only then can Change_Language put them on the controls.
        f.app->shell().settings.language = "Italiano";
        QVERIFY(f.app->shell().Load_Language());
        f.app->mainWindow().Change_Language();
        QCOMPARE(f.app->mainWindow().findChild<QPushButton*>("Btn_CheckProject")->text(), QStringLiteral("Verifica progetto"));
        QCOMPARE(panel.model().headerData(ProblemModel::SeverityCol, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Gravità"));
        QVERIFY(panel.windowTitle().startsWith(QStringLiteral("Problemi di Plant: ")));
        const QString italian = rowOf(panel, onParGen).data().toString();
        // The test for empty text is needed because an invalid index also yields a string that
        // differs from the English one.
        QVERIFY(!italian.isEmpty() && italian != english);
    }

    // A thousand problems open and sort without a pause a user would see; the times printed
    // are the ones in the notes.
    void aThousandProblemsOpenAndSortQuickly() {
        PlantedProject f;
        std::vector<Problem> many;
        // The remainders spread files sections, rows, columns and codes so that every sort meets
        // many equal values. Each third entry, from 0 on, is a warning, which makes 334 warnings
        // and 666 errors.
        for (int i = 0; i < 1000; ++i)
            many.push_back({"PDO_CANopen.xml", i % 2 ? "Transmit_PDO" : "Receive_PDO", 1 + i % 30, 1 + i % 11, "COBID",
                            i % 3 ? analysis::Severity::Error : analysis::Severity::Warning,
                            "Row " + std::to_string(i) + " of the list has a value the page refuses", "PDO_CANopen.x." + std::to_string(i % 97)});
        // A panel of its own, filled directly through setProblems, so the time of the project
        // check is not measured.
        ProblemPanel panel(f.app->shell(), {});
        QElapsedTimer timer;
        timer.start();
        panel.setProblems(many);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // repaint() paints at once, so the drawing falls within the measured time; update() would
        // leave it to a later event.
        panel.repaint();
        const qint64 open = timer.restart();
        qint64 slowest = 0;
        for (int c = 0; c < ProblemModel::kColumns; ++c) {
            // Alternates the direction by column, so both orders are timed, and restart() gives
            // each column its own measurement.
            panel.view().sortByColumn(c, c % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
            panel.view().repaint();
            slowest = std::max(slowest, timer.restart());
        }
        // Printed ahead of the checks, so the times are seen even when a limit is missed.
        qInfo("1000 problems: shown in %lld ms, slowest sort with repaint %lld ms", open, slowest);
        QCOMPARE(panel.filter().rowCount(), 1000);
        QVERIFY2(open < 1000 && slowest < 500, "a visible pause");
    }
};

QTEST_MAIN(ProblemPanelTest)
#include "problem_panel_test.moc"
