// The data-array map of a full project (every DALI rule, every table page full) against
// loading the same project: the DALI rules read as their page reads them and every table
// page's file read by its page. Prints the medians; the map's target is 20 ms.
#include "BenchTable.h"
#include "FullProject.h"
#include "analysis/DataMap.h"
#include "pages/ProjectCheck.h"
#include "pages/dali/DaliAccess.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::filesystem::path program =
        std::filesystem::temp_directory_path() / ("telvari-map-bench-" + std::to_string(::getpid()));
    const std::filesystem::path project = bench::makeFullProgram(program, true);
    if (project.empty()) return 1;

    std::vector<double> load, map;
    std::size_t maps = 0, used = 0, pages = 0;
    for (int i = 0; i < runs; ++i) {
        bench::Clock::time_point start = bench::Clock::now();
        telvari::dali::DaliAccess dali;
        (void)dali.loadRules(project / telvari::dali::kRulesFile);
        pages = 0;
        telvari::readTablePages(project, [&](const telvari::CheckedFile&) { ++pages; });
        load.push_back(bench::msSince(start));

        start = bench::Clock::now();
        const telvari::analysis::ProjectMaps result = telvari::analysis::projectMaps(project);
        map.push_back(bench::msSince(start));
        maps = result.maps.size();
        used = 0;
        for (const auto& m : result.maps) used += m.used.size();
    }
    std::filesystem::remove_all(program);
    std::printf("%zu maps, %zu used ranges; the load reads the DALI rules and %zu table pages\n", maps, used, pages);
    const double ms = bench::median(map), floorMs = bench::median(load);
    std::printf("| data-array map of a full project, against loading it | %.3f ms | %.3f ms | %.2f | < 20 ms | %s | %s |\n", ms,
                floorMs, ms / floorMs, ms < 20 ? "within" : "OVER", ("bench_map " + std::to_string(runs)).c_str());
    return 0;
}
