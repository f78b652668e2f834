// The data-array map of a full project (every DALI rule, every table page full) next to
// loading that project: the DALI rules file parsed and every table page's file read by its
// page. The map's own time lays out and maps every grid once its file is loaded (target:
// 20 ms); the whole command, loading included, is printed beside it.
#include "BenchTable.h"
#include "FullProject.h"
#include "analysis/DataMap.h"
#include "analysis/ProjectRules.h"
#include "common/Xml.h"
#include "pages/ProjectCheck.h"
#include "pages/dali/DaliAccess.h"
#include "pages/variants/TablePage.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;
using bench::msSince;
using namespace telvari;

struct Run {
    double load = 0, map = 0;
    std::size_t maps = 0, used = 0;
};

// Loads the project as projectMaps does, timing the loading apart from the mapping.
Run loadAndMap(const std::filesystem::path& project) {
    Run run;
    std::vector<analysis::DataMap> maps;
    Clock::time_point start = Clock::now();
    pugi::xml_document doc;
    bool present = false;
    (void)xml::loadIfPresent(doc, project / dali::kRulesFile, present);
    run.load += msSince(start);
    start = Clock::now();
    maps.push_back(analysis::dataMap(dali::kRulesFile, dali::kRulesSection,
                                     analysis::daliLayout(xml::rootNamed(doc, dali::kRulesRoot).child(dali::kRulesSection))));
    run.map += msSince(start);

    double mapInPages = 0;
    start = Clock::now();
    readTablePages(project, [&](const CheckedFile& file) {
        const Clock::time_point mapStart = Clock::now();
        for (std::size_t g = 0; g < file.page->gridCount(); ++g) {
            const analysis::Layout layout = analysis::tableLayout(*file.page, g);
            if (layout.size > 0) maps.push_back(analysis::dataMap(file.fileName, analysis::sectionOf(file, static_cast<int>(g)), layout));
        }
        mapInPages += msSince(mapStart);
    });
    run.load += msSince(start) - mapInPages;
    run.map += mapInPages;
    run.maps = maps.size();
    for (const auto& m : maps) run.used += m.used.size();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::filesystem::path program =
        std::filesystem::temp_directory_path() / ("telvari-map-bench-" + std::to_string(::getpid()));
    const std::filesystem::path project = bench::makeFullProgram(program, true);
    if (project.empty()) return 1;

    std::vector<double> load, map, whole;
    Run last;
    for (int i = 0; i < runs; ++i) {
        last = loadAndMap(project);
        load.push_back(last.load);
        map.push_back(last.map);
        const Clock::time_point start = Clock::now();
        const analysis::ProjectMaps result = analysis::projectMaps(project);
        whole.push_back(msSince(start));
        if (result.maps.size() != last.maps) return 1;
    }
    std::filesystem::remove_all(program);
    std::printf("%zu maps, %zu used ranges; loading the project: %.3f ms (median of %d)\n", last.maps, last.used,
                bench::median(load), runs);
    const double ms = bench::median(map), floorMs = bench::median(load);
    const std::string command = "bench_map " + std::to_string(runs);
    std::printf("| data-array map of a full project (its files loaded), against loading them | %.3f ms | %.3f ms | %.2f | < 20 ms | %s | %s |\n",
                ms, floorMs, ms / floorMs, ms < 20 ? "within" : "OVER", command.c_str());
    bench::tableRow("data-array map of a full project with its loading (telvari-cli map), against loading", bench::median(whole),
                    floorMs, 1.5, command);
    return 0;
}
