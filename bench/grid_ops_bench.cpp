// Operations on the largest grid a page holds (1024 rows of 17 columns, check boxes in
// column 1), each done the way the page does it, grid and view told, against the floor of
// copying that whole grid. Painting is timed on its own: one scroll step repainted against
// painting the grid once. Prints medians and ratios.
#include "BenchTable.h"
#include "FullGrid.h"
#include "app/Shell.h"
#include "common/Grid.h"
#include "common/GridView.h"
#include "common/Prompter.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace telvari;
using namespace telvari::gui;

namespace {

using bench::Clock;
using bench::median;

constexpr int kRows = 1024 + 1;
constexpr int kCols = 17;
// Median milliseconds of `op` over `runs`, with `prepare` run untimed before each.
double timed(int runs, const std::function<void()>& prepare, const std::function<void()>& op) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const Clock::time_point start = Clock::now();
        op();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return median(ms);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    Shell shell("/nonexistent-program-folder");
    shell.texts.Set_Default_Texts();
    shell.settings.doubleClickAutoSize = true;
    bench::YesPrompter prompter;

    const Grid full = bench::fullGrid(kRows, kCols);
    Grid grid = full;
    GridView view(shell, prompter, grid, RowFamily::CheckBox);
    view.resize(1200, 700);
    view.show();
    QApplication::processEvents();

    // Puts the full grid back behind the view, scrolled to the top, current cell on row 1.
    const auto reset = [&] {
        grid = full;
        view.refreshCells();
        view.clearSelection();
        view.verticalScrollBar()->setValue(0);
        grid.setCurrent(1, 2);
        view.showGridCurrent();
        QApplication::processEvents();
    };

    Grid copy;
    const double floor = timed(runs, [] {}, [&] { copy = full; });
    struct Op {
        const char* name;
        std::function<void()> run;
    } ops[] = {
        {"delete row 1", [&] { view.deleteRow(true); }},
        {"insert row 1", [&] { view.insertRow(true); }},
        {"paste on row 1", [&] { view.pasteRow(true); }},
        {"auto-size a column", [&] { view.doubleClickCell(0, 3); }},
        {"select all", [&] { view.selectAll(); }},
    };
    view.copyRow(); // the row clipboard holds row 1 for the paste
    struct Row {
        std::string figure;
        double ms, floor;
    };
    std::vector<Row> rows;
    std::printf("%-22s %9s %9s %7s\n", "operation", "ms", "floor ms", "ratio");
    std::printf("%-22s %9.3f\n", "copy whole grid (floor)", floor);
    for (const Op& op : ops) {
        const double ms = timed(runs, reset, op.run);
        std::printf("%-22s %9.3f %9.3f %7.2f\n", op.name, ms, floor, ms / floor);
        rows.push_back({std::string("1024-row grid: ") + op.name, ms, floor});
    }

    reset();
    std::printf("%-22s %9s %9s %7s\n", "painting", "ms", "once ms", "ratio");
    const double paintOnce = timed(runs, [] {}, [&] { view.viewport()->repaint(); });
    int step = 0;
    const double scrollStep = timed(runs, [] {}, [&] {
        QScrollBar* bar = view.verticalScrollBar();
        bar->setValue(bar->maximum() * (++step % 20) / 19);
        view.viewport()->repaint();
    });
    std::printf("%-22s %9.3f %9.3f %7.2f\n", "scroll step, repainted", scrollStep, paintOnce, scrollStep / paintOnce);
    const std::string command = "bench_grid_ops " + std::to_string(runs);
    for (const Row& r : rows) bench::tableRow(r.figure, r.ms, r.floor, 2.0, command);
    bench::tableRow("1024-row grid: scroll step repainted", scrollStep, paintOnce, 2.0, command);
    return 0;
}
