// Row routines on the largest grids the pages hold: 1024 rows of 17 columns.
#include "common/Grid.h"
#include "common/RowEditing.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace telvari;

namespace {

constexpr int kRows = 1024 + 1; // header row + 1024
constexpr int kCols = 17;

// Texts of a typical rule row: short numbers, list entries and a longer description.
const char* const kSample[] = {"Device", "Fluorescent Lamp", "12", "0", "5", "1000", "5000", "3 - Hall lights",
                               "100", "1", "Hall north, lamp row 12"};

// Leaves row 0 and column 0 alone. Asking each cell for its kind lets both grid families share
// this routine; row 1, column 2 takes sample 3, the text 0.
void fill(Grid& g) {
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 1; c < g.colCount(); ++c) {
            if (g.hasCheckBox(r, c))
                g.setChecked(r, c, (r + c) % 2 == 0);
            else
                g.setText(r, c, kSample[(r + c) % std::size(kSample)]);
        }
}

Grid fullGrid(bool checkBoxes) {
    Grid g(kRows, kCols);
    g.numberRows();
    if (checkBoxes) {
        // The editor is set before fill, which ticks cells or writes text according to it.
        g.setEditor(1, CellEditor::CheckBox);
        // Locks column 4 on rows 1, 8, 15 and so on, so the row that is inserted or deleted at is
        // among them.
        for (int r = 1; r < kRows; r += 7) g.setReadOnly(r, 4, true);
    }
    fill(g);
    return g;
}

void BM_FillAndReset(benchmark::State& state) {
    Grid g(kRows, kCols);
    for (auto _ : state) {
        fill(g);
        g.clearBody();
        benchmark::ClobberMemory();
    }
}

// Floor: touching every cell once, by copying a full grid over another.
void BM_Floor_CopyFullGrid(benchmark::State& state) {
    const Grid full = fullGrid(false);
    // Copied before the loop, so the timed assignment meets a grid that already has the full size.
    Grid g = full;
    for (auto _ : state) {
        g = full;
        benchmark::ClobberMemory();
    }
}

// Working at row 1 leaves the other 1023 body rows below the change.
template <bool CheckFamily, bool Insert> void BM_RowAtFirst(benchmark::State& state) {
    const Grid full = fullGrid(CheckFamily);
    Grid g = full;
    for (auto _ : state) {
        state.PauseTiming();
        // Each run changes the grid, so it is restored first, with the clock paused to keep the
        // copy out of the figure.
        g = full;
        state.ResumeTiming();
        if constexpr (CheckFamily) {
            if constexpr (Insert)
                Insert_Row_Check(1, g, true);
            else
                Delete_Row_Check(1, g, true);
        } else {
            if constexpr (Insert)
                Insert_Row(1, g, false);
            else
                Delete_Row(1, g);
        }
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_FillAndReset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_CopyFullGrid)->Unit(benchmark::kMicrosecond);
// The template arguments are CheckFamily, then Insert; Name replaces them in the report.
BENCHMARK(BM_RowAtFirst<false, false>)->Name("BM_Delete_Row/1")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowAtFirst<false, true>)->Name("BM_Insert_Row/1")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowAtFirst<true, false>)->Name("BM_Delete_Row_Check/1")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowAtFirst<true, true>)->Name("BM_Insert_Row_Check/1")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
