// The problem panel over a full project whose table pages fail their checks on many rows:
// Check Project (every check run, the list filled, the window shown and painted) against
// the collecting check alone, and each column's sort with the repaint that follows. Prints
// the number of problems, the medians and the slowest sort; then the same for a list of the
// first thousand of those problems.
#include "BenchTable.h"
#include "FullProject.h"
#include "analysis/ProblemModel.h"
#include "analysis/ProblemPanel.h"
#include "app/Application.h"
#include "app/Settings.h"
#include "common/Prompter.h"

#include <QApplication>
#include <QTableView>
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
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    const std::filesystem::path program = folder.path().toStdString();
    const std::filesystem::path project = bench::makeFullProgram(program, true);
    if (project.empty()) return 1;

    telvari::gui::MessageBoxPrompter prompter;
    telvari::gui::Application app(program, prompter, nullptr);
    telvari::gui::TFTelvarieFirmWare& main = app.mainWindow();
    main.show();
    QApplication::processEvents();

    // Each column sorted in turn (alternating directions) and repainted, then the panel closed
    // in the check's own order.
    const auto sortEach = [](telvari::gui::ProblemPanel& panel, int run, std::vector<double>& sorts) {
        for (int c = 0; c < telvari::gui::ProblemModel::kColumns; ++c) {
            const Clock::time_point start = Clock::now();
            panel.view().sortByColumn(c, (run + c) % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
            panel.view().repaint();
            sorts.push_back(msSince(start));
        }
        panel.view().sortByColumn(-1, Qt::AscendingOrder);
        panel.hide();
        QApplication::processEvents();
    };

    std::vector<double> opens, checks, sorts;
    std::size_t count = 0;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point start = Clock::now();
        count = telvari::analysis::collectProblems(project, app.shell().texts).size();
        checks.push_back(msSince(start));

        start = Clock::now();
        main.Check_Project();
        QApplication::processEvents();
        opens.push_back(msSince(start));
        sortEach(*main.problemPanel(), i, sorts);
    }
    // The first thousand of them, given to the panel as a list: shown, then sorted.
    std::vector<telvari::analysis::Problem> thousand = telvari::analysis::collectProblems(project, app.shell().texts);
    thousand.resize(std::min<std::size_t>(thousand.size(), 1000));
    std::vector<double> thousandOpens, thousandSorts;
    telvari::gui::ProblemPanel& panel = *main.problemPanel();
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        panel.setProblems(thousand);
        panel.show();
        QApplication::processEvents();
        thousandOpens.push_back(msSince(start));
        sortEach(panel, i, thousandSorts);
    }
    std::printf("%zu problems listed, shown and painted, median of %d: %.2f ms; sort with repaint: median %.2f ms, slowest %.2f ms\n",
                thousand.size(), runs, median(thousandOpens), median(thousandSorts),
                *std::max_element(thousandSorts.begin(), thousandSorts.end()));
    std::printf("problems listed: %zu\n", count);
    std::printf("Check Project (check, list, window shown and painted), median of %d: %.2f ms\n", runs, median(opens));
    std::printf("collecting check alone, median of %d: %.2f ms\n", runs, median(checks));
    std::printf("sort by one column with repaint: median %.2f ms, slowest %.2f ms (%zu sorts)\n", median(sorts),
                *std::max_element(sorts.begin(), sorts.end()), sorts.size());
    bench::tableRow("problem panel opened on " + std::to_string(count) + " problems against the check alone", median(opens),
                    median(checks), 1.5, "bench_panel " + std::to_string(runs));
    return 0;
}
