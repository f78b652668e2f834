/*
 * Compares two versions of a project and prints the differences as text lines or a JSON array. The
 * comparison itself is done by diffPaths(); the code here picks the form and turns the outcome
 * into an exit code. Both printers pass values through jsonString(), so quotes and control
 * characters come out escaped alike in either form.
 */
#include "cli/Command.h"
#include "history/ProjectDiff.h"

#include <iostream>
#include <memory>

namespace telvari::cli {
namespace {

using history::Difference;

// FILE GRID ROW COLUMN: "OLD" -> "NEW", a line per difference; a value outside any grid has
// no GRID and no ROW. Values are quoted as JSON strings, so an empty or multi-line value
// stays on its line and is told from a blank one.
void printText(const std::vector<Difference>& differences) {
    for (const Difference& d : differences) {
        std::cout << d.file;
        // Grid and row are dropped independently of each other. A full line reads FILE GRID 4
        // COLUMN: "1" -> "2", and a value outside any grid reads FILE COLUMN: "1" -> "2".
        if (!d.grid.empty()) std::cout << ' ' << d.grid;
        if (d.row > 0) std::cout << ' ' << d.row;
        std::cout << ' ' << d.column << ": " << jsonString(d.oldValue) << " -> " << jsonString(d.newValue) << '\n';
    }
}

void printJson(const std::vector<Difference>& differences) {
    std::cout << '[';
    for (std::size_t i = 0; i < differences.size(); ++i) {
        const Difference& d = differences[i];
        // Unlike the text form, each object keeps all its keys: a missing grid is an empty string,
        // and the row is written as it stands, even when it is 0.
        std::cout << (i ? ",\n " : "\n ") << "{\"file\": " << jsonString(d.file) << ", \"grid\": " << jsonString(d.grid)
                  << ", \"row\": " << d.row << ", \"column\": " << jsonString(d.column)
                  << ", \"old\": " << jsonString(d.oldValue) << ", \"new\": " << jsonString(d.newValue) << '}';
    }
    std::cout << (differences.empty() ? "]\n" : "\n]\n");
}

} // namespace

Command addDiffCommand(CLI::App& app) {
    struct Options {
        std::string a, b;
        bool json = false;
    };
    auto o = std::make_shared<Options>();
    CLI::App* diff = app.add_subcommand(
        "diff", "Compare two versions of a project as its pages and the image decoder read them; print FILE GRID "
                "ROW COLUMN: OLD -> NEW per difference. Exit 0 equal, 1 different, 2 unreadable or not comparable");
    diff->add_option("A", o->a,
                     "Old side: a project folder, a project file or a saved copy of one, or a configuration image")
        ->required();
    diff->add_option("B", o->b, "New side, of the same kind (a project folder also goes with an image)")->required();
    diff->add_flag("--json", o->json, "Print the differences as a JSON array of {file, grid, row, column, old, new}");
    return {diff, [o] {
                const history::DiffResult result = history::diffPaths(o->a, o->b);
                // A failed comparison returns 2 and prints no differences, which keeps it apart
                // from 1, the code for two sides that differ.
                if (!result.ok()) {
                    std::cerr << result.error << '\n';
                    return 2;
                }
                if (o->json)
                    printJson(result.differences);
                else
                    printText(result.differences);
                std::cout.flush();
                // Tested before the result, so a caller never takes an incomplete list for a plain
                // "different" or "equal".
                if (!std::cout.good()) return 2;
                return result.differences.empty() ? 0 : 1;
            }};
}

} // namespace telvari::cli
