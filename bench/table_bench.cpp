// A table file of the largest grid a page could hold, 1024 rows of 17 columns, written and
// read back (read, checked against the grid and put into it), against copying the grid.
#include "common/Grid.h"
#include "tables/TableCodec.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace telvari;
using namespace telvari::tables;

namespace {

constexpr int kRows = 1024 + 1; // header row + 1024
constexpr int kCols = 17;

// Texts of a typical rule row, with a few that need quotes in a table file.
const char* const kSample[] = {"Device", "Fluorescent Lamp", "12", "0", "5", "1000", "5000", "3 - Hall lights",
                               "100", "1", "Hall north, lamp row 12", "say \"on\""};
const std::vector<std::string> kItems = {"Device", "Sensor", "None"};

struct Table {
    Grid grid{kRows, kCols};
    GridTable table;
    Table() {
        grid.setEditor(1, CellEditor::CheckBox);
        grid.setEditor(2, CellEditor::PickList, kItems);
        grid.setEditor(3, CellEditor::DataCheckBox);
        table.grid = &grid;
        table.blank = blankRowOf(grid);
        for (int c = 1; c < kCols; ++c) {
            table.columns.push_back({c, "Key" + std::to_string(c)});
            grid.setText(0, c, "Header " + std::to_string(c));
        }
        for (int r = 1; r < kRows; ++r) {
            grid.setChecked(r, 1, r % 2 == 0);
            grid.setText(r, 2, kItems[static_cast<std::size_t>(r) % kItems.size()]);
            grid.setText(r, 3, r % 3 ? "Y" : "N");
            for (int c = 4; c < kCols; ++c) grid.setText(r, c, kSample[(r + c) % std::size(kSample)]);
        }
    }
};

void BM_Export1024Rows(benchmark::State& state) {
    Table t;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string csv = exportTable(t.table);
        bytes = csv.size();
        benchmark::DoNotOptimize(csv.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The import a user makes: into a grid that holds other values, so every cell is checked.
void BM_Import1024Rows(benchmark::State& state) {
    Table source;
    const std::string csv = exportTable(source.table);
    Table t;
    for (int r = 1; r < kRows; ++r) t.grid.setText(r, 4, "other");
    for (auto _ : state) {
        const TableImport in = readTable(csv, t.table, "t.csv");
        if (!in.failure || !in.rejected.empty()) state.SkipWithError("the table was not taken whole");
        applyImport(in, t.table);
        benchmark::ClobberMemory();
    }
}

// Floor: touching every cell once, by copying the full grid over another.
void BM_Floor_CopyFullGrid(benchmark::State& state) {
    Table t;
    Grid g = t.grid;
    for (auto _ : state) {
        g = t.grid;
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_Export1024Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import1024Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_CopyFullGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
