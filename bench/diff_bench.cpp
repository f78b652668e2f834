// The diff of two full projects that differ in a few cells, against loading both projects'
// page files alone, the two alternating in one process: the project of this variant (Set
// Communication, 64 devices, 256 rules, 250 functions), whose diff should take under 20 ms,
// and the same with every table page of the other variants full. Prints the medians, their
// ratio and the differences found.
#include "BenchTable.h"
#include "FullProject.h"
#include "history/ProjectDiff.h"
#include "i18n/TextTable.h"
#include "pages/dali/DaliAccess.h"
#include "pages/pargen/ParGen.h"
#include "tables/ProjectTables.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::median;
using bench::msSince;

// Every page file of the project read by its page, as the diff reads each side.
void loadProject(const fs::path& project, const telvari::TextTable& texts) {
    telvari::pargen::ParGen parGen;
    if (!parGen.load(project / telvari::pargen::kFileName)) std::exit(1);
    for (const std::string& file : telvari::history::pageFiles()) {
        if (file == telvari::pargen::kFileName || !fs::exists(project / file)) continue;
        telvari::Status loaded;
        if (!telvari::tables::openPage(project, file, texts, loaded) || !loaded) std::exit(1);
    }
}

// A rule moved, a function's value, a device and, with the other variants' pages, a table
// page's cell changed.
void change(const fs::path& project, bool variantPages, const telvari::TextTable& texts) {
    telvari::Status loaded;
    auto rules = telvari::tables::openPage(project, telvari::dali::kRulesFile, texts, loaded);
    auto grids = rules->tables();
    telvari::Grid& ruleGrid = *grids[0].table.grid;
    ruleGrid.setText(7, telvari::dali::RulePosition, "1000");
    ruleGrid.setText(8, telvari::dali::RuleMnemonic, "moved");
    grids[1].table.grid->setText(100, telvari::dali::FunValue, "7");
    if (!rules->save()) std::exit(1);
    auto devices = telvari::tables::openPage(project, telvari::dali::kDevicesFile, texts, loaded);
    devices->tables()[0].table.grid->setText(10, telvari::dali::DevEnable, "N");
    if (!devices->save()) std::exit(1);
    if (!variantPages) return;
    auto knx = telvari::tables::openPage(project, "KNX_SetAccess.xml", texts, loaded);
    knx->tables()[0].table.grid->setText(3, 1, "N");
    if (!knx->save()) std::exit(1);
}

void measure(const fs::path& top, bool variantPages, int runs, const telvari::TextTable& texts) {
    const fs::path a = bench::makeFullProgram(top / "a", variantPages), b = top / "b";
    if (a.empty()) std::exit(1);
    fs::copy(a, b, fs::copy_options::recursive);
    change(b, variantPages, texts);

    std::vector<double> diffs, loads;
    std::size_t found = 0;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point start = Clock::now();
        const telvari::history::DiffResult result = telvari::history::diffPaths(a, b);
        diffs.push_back(msSince(start));
        if (!result.ok()) {
            std::fprintf(stderr, "%s\n", result.error.c_str());
            std::exit(1);
        }
        found = result.differences.size();
        start = Clock::now();
        loadProject(a, texts);
        loadProject(b, texts);
        loads.push_back(msSince(start));
    }
    fs::remove_all(top);
    const char* what = variantPages ? "full projects, every table page full" : "full projects";
    std::printf("diff of two %s: %zu differences; diff %.3f ms, loading both %.3f ms (medians of %d)%s\n", what, found,
                median(diffs), median(loads), runs,
                variantPages ? "" : median(diffs) < 20.0 ? "; under 20 ms" : "; NOT under 20 ms");
    bench::tableRow(std::string("diff of two ") + what + " against loading both", median(diffs), median(loads), 1.5,
                    "bench_diff " + std::to_string(runs));
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const fs::path top = fs::temp_directory_path() / ("telvari-diff-bench-" + std::to_string(::getpid()));
    telvari::TextTable texts;
    texts.Set_Default_Texts();
    measure(top, false, runs, texts);
    measure(top, true, runs, texts);
    return 0;
}
