/*
 * Prints which parts of a project's data arrays are used, overlapping or free. The analysis builds
 * one map per file and grid, and the callback prints them all as one JSON object or as text lines,
 * map by map. Nothing is printed on standard output until the folder and the rules have been read,
 * so a failure with exit code 2 from either leaves it empty.
 */
#include "analysis/DataMap.h"
#include "cli/Command.h"

#include <iostream>
#include <memory>

namespace telvari::cli {
namespace {

using analysis::DataMap;

std::string range(int from, int to) { return std::to_string(from) + '-' + std::to_string(to); }

void printText(const DataMap& map) {
    for (const analysis::MapUse& u : map.used)
        std::cout << range(u.from, u.to) << ' ' << map.file << ' ' << map.grid << ' ' << u.row << '\n';
    // The rows are joined by commas without spaces, so they stay one field: rows 3 and 5 sharing
    // 10 to 12 print as "overlap 10-12 3,5".
    for (const analysis::MapOverlap& o : map.overlaps) {
        std::cout << "overlap " << range(o.from, o.to) << ' ';
        for (std::size_t i = 0; i < o.rows.size(); ++i) std::cout << (i ? "," : "") << o.rows[i];
        std::cout << '\n';
    }
    for (const analysis::MapRange& f : map.free) std::cout << "free " << range(f.from, f.to) << '\n';
}

// Leaves out the braces so that callers can add members to the same object: span(4, 7) gives
// "from": 4, "to": 7.
std::string span(int from, int to) { return "\"from\": " + std::to_string(from) + ", \"to\": " + std::to_string(to); }

// {"FILE/GRID": {"size": N, "used": [...], "overlaps": [...], "free": [...]}, ...}
void printJson(const std::vector<DataMap>& maps) {
    std::cout << '{';
    for (std::size_t m = 0; m < maps.size(); ++m) {
        const DataMap& map = maps[m];
        // File and grid are joined before quoting, so the key is escaped as one string.
        std::cout << (m ? ",\n " : "\n ") << jsonString(map.file + '/' + map.grid) << ": {\"size\": " << map.size
                  << ",\n  \"used\": [";
        for (std::size_t i = 0; i < map.used.size(); ++i) {
            const analysis::MapUse& u = map.used[i];
            std::cout << (i ? ",\n   " : "\n   ") << '{' << span(u.from, u.to) << ", \"file\": " << jsonString(map.file)
                      << ", \"grid\": " << jsonString(map.grid) << ", \"row\": " << u.row << '}';
        }
        std::cout << "],\n  \"overlaps\": [";
        for (std::size_t i = 0; i < map.overlaps.size(); ++i) {
            const analysis::MapOverlap& o = map.overlaps[i];
            std::cout << (i ? ",\n   " : "\n   ") << '{' << span(o.from, o.to) << ", \"rows\": [";
            for (std::size_t k = 0; k < o.rows.size(); ++k) std::cout << (k ? ", " : "") << o.rows[k];
            std::cout << "]}";
        }
        std::cout << "],\n  \"free\": [";
        for (std::size_t i = 0; i < map.free.size(); ++i)
            std::cout << (i ? ", " : "") << '{' << span(map.free[i].from, map.free[i].to) << '}';
        std::cout << "]}";
    }
    std::cout << "\n}\n";
}

} // namespace

Command addMapCommand(CLI::App& app) {
    struct Options {
        std::string folder;
        bool json = false;
    };
    // The callback runs after this function has returned, so it shares ownership of the options
    // that parsing fills.
    auto o = std::make_shared<Options>();
    CLI::App* map = app.add_subcommand(
        "map", "Print the data-array map: one line per used range FROM-TO FILE GRID ROW, then overlap FROM-TO "
               "ROW,ROW and free FROM-TO; with several maps each under a line map FILE GRID 0-LAST");
    map->add_option("PROJECT_DIR", o->folder, "Project folder")->required();
    map->add_flag("--json", o->json, "Print the maps as one JSON object, keyed FILE/GRID");
    return {map, [o] {
                if (!readableFolder(o->folder)) return 2;
                const analysis::ProjectMaps result = analysis::projectMaps(o->folder);
                if (!result.rulesRead) {
                    std::cerr << result.rulesRead.error() << '\n';
                    return 2;
                }
                if (o->json)
                    printJson(result.maps);
                else
                    for (const DataMap& m : result.maps) {
                        // A heading is needed only when there are several maps to tell apart. The
                        // range is inclusive, so a map of size 100 is headed 0-99.
                        if (result.maps.size() > 1) std::cout << "map " << m.file << ' ' << m.grid << ' ' << range(0, m.size - 1) << '\n';
                        printText(m);
                    }
                std::cout.flush();
                // Flushed first, so that a write error still held back by the buffer is seen here
                // and gives 2 instead of 0.
                return std::cout.good() ? 0 : 2;
            }};
}

} // namespace telvari::cli
