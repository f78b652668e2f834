// The data-array map window: the Map button shows the open project's maps, pointing at a
// cell names its rules, a click opens the rule's page on its row, and the map follows a
// page closed with OK.
#include "GuiTestSupport.h"

#include "analysis/MapWindow.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "pages/dali/DaliAccess.h"
#include "pages/dali/TFDALI_Access.h"
#include "pages/variants/KnxAccess.h"

#include <QHelpEvent>
#include <QTabWidget>
#include <QToolTip>

#include <map>
#include <string>

using namespace telvari;
using namespace telvari::gui;
using namespace telvari::gui::test;

namespace {

// Builds one rule row as XML text. Type follows DeviceSensor: "Sensor" gives "Push Button", while
// other values give "Dimmer". The arguments go in unescaped, so they must not hold quotes, "<" or
// "&".
std::string rule(const std::string& devSen, const std::string& position, const std::string& numBytes, const std::string& mnemonic) {
    const bool sensor = devSen == "Sensor";
    return "<row Enable=\"Y\" DeviceSensor=\"" + devSen + "\" Type=\"" + (sensor ? "Push Button" : "Dimmer") +
           "\" ChannelNumber=\"0\" Instance=\"0\" Command=\"0\" TimeSend=\"0\" TimeOut=\"0\" Function=\"0 - None\" Position=\"" +
           position + "\" NumBytes=\"" + numBytes + "\" Mnemonic=\"" + mnemonic + "\"/>";
}

// Rules 1 and 2 share position 0; rule 3, a two-byte sensor, reaches past 1440. With the KNX
// file of a fixture the project has a second map.
struct MapProject : PlantPageFixture<TFDALI_Access> {
    // Puts the files into the project folder before the window is shown, so that they are there
    // when openMap clicks the button. The rules come in as joined rows, and their order gives the
    // row numbers that the tooltips and landings name.
    explicit MapProject(const std::string& rules, bool withKnx)
        : PlantPageFixture<TFDALI_Access>(&Application::daliAccess) {
        write(dali::kRulesFile, QByteArray::fromStdString("<DALI2_Access><DALI2_Functions_Rules/><DALI2_SetAccess_Rules>" + rules +
                                                          "</DALI2_SetAccess_Rules></DALI2_Access>"));
        if (withKnx) {
            using variants::KnxAccess;
            KnxAccess knx;
            // One enabled row at position 10 with length 2. The second map's check depends on
            // these numbers: it expects position 10 coloured and position 12 white.
            for (const auto& [column, text] : std::map<int, std::string>{{KnxAccess::Enable, "Y"},       {KnxAccess::SourceAdd, "1.1.1"},
                                                                        {KnxAccess::DestGroup, "1/1/1"}, {KnxAccess::Position, "10"},
                                                                        {KnxAccess::BitMode, "No"},      {KnxAccess::Length, "2"}})
                knx.grid(0).setText(1, column, text);
            QVERIFY(knx.save(file("KNX_SetAccess.xml").toStdString()));
        }
        app->mainWindow().show();
    }
    // Clicks the main window's own button, then fetches the window that the click made visible.
    // The window stays with the application; the caller gets a reference only.
    MapWindow& openMap() {
        app->mainWindow().findChild<QAbstractButton*>(QStringLiteral("Btn_Map"))->click();
        MapWindow* map = app->mainWindow().mapWindow();
        // QVERIFY returns without a value when it fails, which a function returning a reference
        // cannot do. The lambda returns void and so gives it a place to return from.
        [&] { QVERIFY(map && map->isVisible()); }();
        return *map;
    }
};

// Renders the view off screen and reads the pixel half a cell across and one below the cell's top
// edge. cellRect is in widget coordinates and pixelColor in image pixels, so the two agree at a
// device pixel ratio of 1.
QColor colourAt(MapView& view, int position) { return view.grab().toImage().pixelColor(view.cellRect(position).topLeft() + QPoint(MapView::kCell / 2, 1)); }

} // namespace

class MapWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheCellsNamesTheRulesAndOpensTheirRows() {
        MapProject f(rule("Device", "0", "1", "hall east") + rule("Device", "0", "1", "") + rule("Sensor", "1440", "2", "stairs"), true);
        MapWindow& window = f.openMap();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Data-array map of Plant"));
        // The DALI array first, then the KNX page's own area; a chooser for the two.
        QCOMPARE(window.chooser().count(), 2);
        QVERIFY(window.chooser().isVisible());
        QCOMPARE(window.chooser().itemText(0), QStringLiteral("DALI2_Access.xml, DALI2_SetAccess_Rules: positions 0 to 1440"));
        MapView& view = window.view();
        // Positions 0 to 1440 inclusive make 1441 cells.
        QCOMPARE(view.map()->size, 1441);
        // The rules take two cells of the area, 0 and 1440, so 1441 - 2 = 1439 are free. Position
        // 1441, which rule 3 also reaches, lies outside and does not count.
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("L_Map_Summary"))->text(),
                 QStringLiteral("3 used ranges, 1 shared ranges, 1439 free positions"));

        // Shared, free and used cells as drawn.
        const QColor shared = colourAt(view, 0), free = colourAt(view, 700), used = colourAt(view, 1440);
        QCOMPARE(free, QColor(Qt::white));
        // The shared colour is tested as strongly red with little green, so its exact shade may
        // change. A free cell must be pure white.
        QVERIFY2(shared.red() > 180 && shared.green() < 80, qPrintable(shared.name()));
        QVERIFY2(used != free && used != shared, qPrintable(used.name()));
        saveScreenshot(&window, "map_overlap");

        // Sends the tooltip event directly instead of resting the pointer and waiting. sendEvent
        // returns after the view has handled it, so the text can be read at once.
        const auto tipAt = [&](int position) {
            QToolTip::hideText();
            const QPoint at = view.cellRect(position).center();
            QHelpEvent help(QEvent::ToolTip, at, view.mapToGlobal(at));
            QCoreApplication::sendEvent(&view, &help);
            return QToolTip::text();
        };
        // Both rules of the shared cell are listed in row order. Rule 2 has an empty mnemonic, so
        // its line ends after the row number, without a colon.
        QCOMPARE(tipAt(0), QStringLiteral("Position 0:\nDALI2_Access.xml, DALI2_SetAccess_Rules, row 1: hall east\n"
                                          "DALI2_Access.xml, DALI2_SetAccess_Rules, row 2"));
        // Two bytes from 1440 end at 1440 + 2 - 1 = 1441, one past the last position.
        QCOMPARE(tipAt(1440), QStringLiteral("Position 1440:\nDALI2_Access.xml, DALI2_SetAccess_Rules, row 3: stairs\n"
                                             "Row 3 reaches position 1441, past the end of the area."));
        QCOMPARE(tipAt(12), QStringLiteral("Position 12: free"));

        // A click on a rule's cell opens the DALI page with the rule's Position cell current.
        struct Case {
            // Position 0 belongs to rows 1 and 2, and the click is expected to land on the first
            // of them. Going from row 3 back to row 1 also shows that the second landing moves the
            // current cell.
            int position, row;
        } cases[] = {{1440, 3}, {0, 1}};
        for (const Case& c : cases) {
            bool landed = false;
            // Must be set up before the click, because the modal page opens and is checked while
            // the click is still being handled. A failing check leaves just this lambda, so
            // landed, set last, tells the test whether the checks got through.
            whenModalShows([&](QWidget* page) {
                QCOMPARE(page, static_cast<QWidget*>(&f.page()));
                QTRY_COMPARE(f.w<QTabWidget>("PC_DALI")->currentIndex(), int(TFDALI_Access::SetAccess));
                auto* grid = f.w<GridView>("ASG");
                QTRY_VERIFY(landedOn(*grid, c.row, dali::RulePosition));
                if (c.row == 3) saveScreenshot(page, "map_landing");
                landed = true;
            });
            QTest::mouseClick(&view, Qt::LeftButton, {}, view.cellRect(c.position).center());
            QVERIFY2(landed, qPrintable(QString::number(c.position)));
        }
        // A free cell opens nothing.
        QTest::mouseClick(&view, Qt::LeftButton, {}, view.cellRect(700).center());
        QVERIFY(!f.page().isVisible());

        // The KNX page's map, over its own area.
        window.chooser().setCurrentIndex(1);
        // The same view object now shows the other map, so the reference taken earlier still
        // serves.
        QCOMPARE(view.map()->file, std::string("KNX_SetAccess.xml"));
        QCOMPARE(view.map()->size, 1500);
        QVERIFY(colourAt(view, 10) != QColor(Qt::white));
        QCOMPARE(colourAt(view, 12), QColor(Qt::white));
        saveScreenshot(&window, "map_variant");
    }

    void followsAPageClosedWithOkAndNeedsAProject() {
        MapProject f(rule("Device", "0", "1", "") + rule("Device", "0", "1", ""), false);
        MapWindow& window = f.openMap();
        QVERIFY(!window.chooser().isVisible()); // one map: nothing to choose
        QCOMPARE(window.view().map()->overlaps.size(), std::size_t{1});
        // Cancel leaves the map; OK after moving rule 2 to position 9 ends the overlap.
        whenModalShows([&](QWidget*) {
            // The edit goes straight into the page's values, so Cancel has a real change to drop.
            f.page().values().rules.setText(2, dali::RulePosition, "9");
            f.click("Btn_Cancel");
        });
        f.app->mainWindow().findChild<QAbstractButton*>(QStringLiteral("Btn_DALI_Access"))->click();
        QCOMPARE(window.view().map()->overlaps.size(), std::size_t{1});
        whenModalShows([&](QWidget*) {
            // Cancel dropped the first edit, so it is made again before OK.
            f.page().values().rules.setText(2, dali::RulePosition, "9");
            f.click("Btn_OK");
        });
        f.app->mainWindow().findChild<QAbstractButton*>(QStringLiteral("Btn_DALI_Access"))->click();
        // An empty message list shows that OK saved without an error or a question.
        QVERIFY2(f.prompter.messages.empty(), qPrintable(f.said().join('\n')));
        QVERIFY(window.view().map()->overlaps.empty());
        // Rule 2 is one byte long, so position 9 has exactly one use, and position 0 is left to
        // rule 1.
        QCOMPARE(window.view().usesAt(9).size(), std::size_t{1});

        // Without an open project the button says so, as Check Project does.
        AppFixture none;
        // Starts a second application with no project remembered, separate from the one above.
        none.start();
        none.app->mainWindow().findChild<QAbstractButton*>(QStringLiteral("Btn_Map"))->click();
        none.app->mainWindow().findChild<QAbstractButton*>(QStringLiteral("Btn_CheckProject"))->click();
        const QStringList errors = none.prompter.errors();
        QCOMPARE(errors.size(), 2);
        // Each button gives one error, and comparing the two avoids repeating the wording here.
        QCOMPARE(errors[0], errors[1]);
        QVERIFY(none.app->mainWindow().mapWindow() == nullptr);
    }
};

QTEST_MAIN(MapWindowTest)
#include "map_window_test.moc"
