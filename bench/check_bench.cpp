// The check of a full project that collects every problem (`telvari-cli check --all`) against
// the first-failure check of the same project (`telvari-cli check`), in one process, the two
// alternating. The project: 64 devices, 256 rules, 250 functions and every table page full.
// Prints the medians, their ratio and the number of problems collected.
#include "BenchTable.h"
#include "FullProject.h"
#include "analysis/Problem.h"
#include "pages/ProjectCheck.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;
using bench::msSince;
using bench::median;

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::filesystem::path project =
        std::filesystem::temp_directory_path() / ("telvari-check-bench-" + std::to_string(::getpid()));
    bench::makeFullProject(project);
    bench::fillVariantPages(project);
    telvari::TextTable texts;
    texts.Set_Default_Texts();

    std::vector<double> first, all;
    std::size_t firstCount = 0, allCount = 0;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point start = Clock::now();
        firstCount = telvari::checkProject(project, texts).size();
        first.push_back(msSince(start));
        start = Clock::now();
        allCount = telvari::analysis::collectProblems(project, texts).size();
        all.push_back(msSince(start));
    }
    std::filesystem::remove_all(project);
    std::printf("first-failure check: %zu failing files; collecting check: %zu problems\n", firstCount, allCount);
    bench::tableRow("check --all against check (full project)", median(all), median(first), 3.0,
                    "bench_check " + std::to_string(runs));
    return 0;
}
