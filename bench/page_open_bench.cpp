// Opening the DALI Access page with a full project (files loaded, grids filled, window shown
// and painted) against loading and parsing its two files alone, in one process, the two
// alternating. Prints the medians and their ratio; the first opening, which also makes the
// page's controls, is printed on its own, and so are the two parts of an opening: the files
// read into the grids without a window, and the window opened without files.
#include "BenchTable.h"
#include "FullProject.h"
#include "app/Application.h"
#include "app/Settings.h"
#include "common/Prompter.h"
#include "common/Xml.h"
#include "pages/dali/TFDALI_Access.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using bench::Clock;
using bench::msSince;
using bench::median;

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    const std::filesystem::path program = folder.path().toStdString();
    const std::filesystem::path project = bench::makeFullProgram(program, false);
    if (project.empty()) return 1;

    telvari::gui::MessageBoxPrompter prompter;
    telvari::gui::Application app(program, prompter, nullptr);
    telvari::gui::TFDALI_Access& page = app.daliAccess();
    // Returns the time until painted; `shown` gets the time until show() returned (files read,
    // grids filled, window laid out and mapped, nothing painted yet).
    std::vector<double> shownTimes;
    const auto open = [&] {
        const Clock::time_point start = Clock::now();
        page.show();
        shownTimes.push_back(msSince(start));
        QApplication::processEvents();
        const double ms = msSince(start);
        page.hide();
        QApplication::processEvents();
        return ms;
    };
    const auto parse = [&] {
        const Clock::time_point start = Clock::now();
        for (const char* name : {"DALI_Access.xml", "DALI2_Access.xml"}) {
            pugi::xml_document doc;
            if (!telvari::xml::load(doc, project / name)) std::exit(1);
        }
        return msSince(start);
    };

    const auto coreLoad = [&] {
        telvari::dali::DaliAccess model;
        const Clock::time_point start = Clock::now();
        model.resetDevices();
        (void)model.loadDevices(project / "DALI_Access.xml");
        model.resetRulesAndFunctions();
        (void)model.loadRules(project / "DALI2_Access.xml");
        return msSince(start);
    };
    const double first = open();
    shownTimes.clear();
    std::vector<double> opens, parses, loads;
    for (int i = 0; i < runs; ++i) {
        parses.push_back(parse());
        loads.push_back(coreLoad());
        opens.push_back(open());
    }
    // The same opening without the two files: what showing and painting the window costs
    // whatever the project holds.
    std::vector<double> emptyOpens;
    for (const char* name : {"DALI_Access.xml", "DALI2_Access.xml"})
        std::filesystem::rename(project / name, project / (std::string(name) + ".away"));
    const double shown = median(shownTimes);
    for (int i = 0; i < runs; ++i) emptyOpens.push_back(open());
    // A window of the same size with nothing in it, for scale.
    QDialog blank;
    blank.resize(page.size());
    std::vector<double> blankOpens;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        blank.show();
        QApplication::processEvents();
        blankOpens.push_back(msSince(start));
        blank.hide();
        QApplication::processEvents();
    }
    const double o = median(opens), p = median(parses);
    std::printf("first opening (controls made): %.2f ms\n", first);
    std::printf("opening, median of %d: %.2f ms\n", runs, o);
    std::printf("load and parse both files, median of %d: %.2f ms\n", runs, p);
    std::printf("files into the grids (no window), median of %d: %.2f ms\n", runs, median(loads));
    std::printf("opening without the files (window only), median of %d: %.2f ms\n", runs, median(emptyOpens));
    std::printf("an empty dialog of the same size shown and painted, median of %d: %.2f ms\n", runs, median(blankOpens));
    std::printf("DALI Access opening / parse-only ratio: %.2f\n", o / p);
    bench::tableRow("DALI Access page shown with full files (show() returned)", shown, p, 2.0,
                    "bench_page_open " + std::to_string(runs));
    bench::tableRow("DALI Access page shown with full files and painted", o, p, 2.0,
                    "bench_page_open " + std::to_string(runs));
    bench::tableRow("DALI Access files into the grids, no window", median(loads), p, 2.0,
                    "bench_page_open " + std::to_string(runs));
    return 0;
}
