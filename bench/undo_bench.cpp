// Undo on the largest rules grid a page holds (256 rows of 13 columns, check boxes in
// column 1, every cell filled): the undo of a Delete Row on row 1 (every row moves) against a
// 1 ms budget, and with the view's repaint against one repaint; and the heap that 1000 undo
// steps of everyday edits hold, against a 10 MB budget. Prints medians and the table rows.
#include "BenchTable.h"
#include "FullGrid.h"
#include "app/Shell.h"
#include "common/Grid.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "common/Prompter.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QUndoStack>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace telvari;
using namespace telvari::gui;

namespace {

using bench::Clock;
using bench::median;

constexpr int kRows = 256 + 1;
constexpr int kCols = 13;
std::size_t heapInUse() { return mallinfo2().uordblks; }

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    Shell shell("/nonexistent-program-folder");
    shell.texts.Set_Default_Texts();
    bench::YesPrompter prompter;

    Grid grid = bench::fullGrid(kRows, kCols);
    GridView view(shell, prompter, grid, RowFamily::CheckBox);
    QUndoStack stack;
    view.setUndoStack(&stack);
    view.resize(1200, 500);
    view.show();
    QApplication::processEvents();

    // The undo itself (grid restored, view told) against the budget; with the repaint that
    // follows at the next turn of the event loop, against repainting the view once.
    std::vector<double> undos, shown, paints;
    for (int i = 0; i < runs; ++i) {
        grid.setCurrent(1, 2);
        view.showGridCurrent();
        QApplication::processEvents();
        view.deleteRow(false);
        QApplication::processEvents();
        Clock::time_point start = Clock::now();
        stack.undo();
        undos.push_back(bench::msSince(start));
        QApplication::processEvents();
        shown.push_back(bench::msSince(start));
        start = Clock::now();
        view.viewport()->repaint();
        paints.push_back(bench::msSince(start));
    }
    const double undoMs = median(undos), shownMs = median(shown), paintMs = median(paints);
    std::printf("%-34s %9.3f ms\n%-34s %9.3f ms\n%-34s %9.3f ms\n", "undo of delete row 1", undoMs,
                "the same, repainted", shownMs, "one repaint of the view", paintMs);

    // 1000 steps as a user makes them: typed cells, row deletions and insertions, fills of
    // ten cells and pastes of a 5 x 4 block, in turn.
    stack.clear();
    stack.setUndoLimit(0);
    QApplication::processEvents();
    const std::size_t heapBefore = heapInUse();
    GridModel& model = view.gridModel();
    QApplication::clipboard()->setText(QStringLiteral("a\tb\tc\td\r\ne\tf\tg\th\r\ni\tj\tk\tl\r\nm\tn\to\tp\r\nq\tr\ts\tt\r\n"));
    for (int i = 0; stack.count() < 1000; ++i) {
        const int row = 1 + (i * 37) % (kRows - 12);
        grid.setCurrent(row, 2 + i % (kCols - 6));
        view.showGridCurrent();
        switch (i % 5) {
        case 0:
            model.setData(model.cellIndex(row, 12), QStringLiteral("typed text number %1").arg(i));
            view.closeStep();
            break;
        case 1: view.deleteRow(false); break;
        case 2: view.insertRow(false); break;
        case 3:
            view.selectionModel()->select(QItemSelection(model.cellIndex(row, 3), model.cellIndex(row + 9, 3)),
                                          QItemSelectionModel::ClearAndSelect);
            grid.setCurrent(row, 3);
            view.fillDown();
            break;
        default: view.pasteCells(); break;
        }
    }
    const double heapMb = static_cast<double>(heapInUse() - heapBefore) / (1024.0 * 1024.0);
    std::printf("%-34s %9.3f MB (%d steps)\n", "heap of the undo steps", heapMb, stack.count());

    const std::string command = "bench_undo " + std::to_string(runs);
    bench::tableRow("256-row grid: undo of Delete Row 1, against a 1 ms budget", undoMs, 1.0, 1.0, command);
    bench::tableRow("256-row grid: undo of Delete Row 1 repainted, against one repaint", shownMs, paintMs, 2.0, command);
    bench::tableRow("1000 undo steps on a full 256-row page, heap, against a 10 MB budget", heapMb, 10.0, 1.0, command, "MB");
    return 0;
}
