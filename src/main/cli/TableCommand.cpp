/*
 * Lists a project's grids, writes one to a CSV file or reads one back. The three subcommands share
 * one option struct, and a single callback on the parent picks the action by which of them was
 * parsed. Import hands the file's bytes to the table code, together with the number of history
 * versions to keep, and then turns the result into messages and an exit code: 0 written, 1 not
 * written, 2 for a failure.
 */
#include "app/Folders.h"
#include "app/Settings.h"
#include "cli/Command.h"
#include "common/AtomicFile.h"
#include "history/History.h"
#include "i18n/TextTable.h"
#include "tables/ProjectTables.h"

#include <iostream>
#include <memory>

namespace telvari::cli {

namespace {

struct TableOptions {
    std::string project;
    std::string file;
    std::string grid;
    std::string table; // the CSV file: written by export, read by import
};

// Export and import name a grid in the same way. The options are bound by reference, so o must
// live until parsing is done.
void addGridOptions(CLI::App* sub, TableOptions& o) {
    sub->add_option("PROJECT_DIR", o.project, "Project folder")->required()->check(CLI::ExistingDirectory);
    sub->add_option("FILE", o.file, "Project file, as table list prints it")->required();
    sub->add_option("GRID", o.grid, "Grid, as table list prints it")->required();
}

int list(const TableOptions& o) {
    for (const tables::ProjectGrid& g : tables::projectGrids(o.project)) std::cout << g.file << ' ' << g.grid << '\n';
    std::cout.flush();
    return std::cout.good() ? 0 : 2;
}

int exportTable(const TableOptions& o, const TextTable& texts) {
    std::string csv;
    if (const Status s = tables::exportProjectTable(o.project, o.file, o.grid, texts, csv); !s) {
        std::cerr << s.text(texts) << '\n';
        return 2;
    }
    // The CSV text is complete in memory before the target is touched, so a grid that cannot be
    // exported leaves an existing file alone.
    if (const Status s = writeFileAtomic(o.table, csv); !s) {
        std::cerr << s.text(texts) << '\n';
        return 2;
    }
    return 0;
}

// The versions per file the configurator's settings keep, so that a script's import keeps the
// same history as the window's.
int historyKeep() {
    Folders folders;
    // Without usable folders the settings cannot be found; the import then goes on with the
    // default count.
    if (!Folders::of(buildLayout(), ownFolder(), Environment::ofProcess(), folders)) return history::kDefaultKeep;
    return readSettings(folders.settingsFile()).historyKeep;
}

int importTable(const TableOptions& o, const TextTable& texts) {
    std::string bytes;
    if (const Status s = readWholeFile(o.table, bytes); !s) {
        std::cerr << s.text(texts) << '\n';
        return 2;
    }
    const tables::ProjectImport result =
        tables::importProjectTable(o.project, o.file, o.grid, bytes, o.table, texts, historyKeep());
    // A message from kept does not end the import or change the exit code; the tests below decide
    // that.
    if (!result.kept) std::cerr << result.kept.text(texts) << '\n';
    // As with the Status values above, false means an error, so the negation is the failing case.
    if (!result.failure) {
        std::cerr << result.failure.text(texts) << '\n';
        return 2;
    }
    for (const tables::Rejection& r : result.rejected) {
        std::cerr << o.table << ':' << r.line;
        if (r.lastLine != r.line) std::cerr << '-' << r.lastLine;
        std::cerr << ": " << r.reason.text(texts) << '\n';
    }
    if (result.problem) std::cerr << o.file << ": " << *result.problem << '\n';
    // The exit code follows written alone; the rejections and the problem above just explain it.
    return result.written ? 0 : 1;
}

} // namespace

Command addTableCommand(CLI::App& app) {
    auto options = std::make_shared<TableOptions>();
    CLI::App* table = app.add_subcommand("table", "Move the grids of a project's pages to and from CSV files");
    // Exactly one subcommand must be given, so the callback can take import as the case left over.
    table->require_subcommand(1);
    CLI::App* listSub = table->add_subcommand("list", "Print the grids of a project, one per line: FILE GRID");
    listSub->add_option("PROJECT_DIR", options->project, "Project folder")->required()->check(CLI::ExistingDirectory);
    CLI::App* exportSub = table->add_subcommand(
        "export", "Write a grid as a CSV file (UTF-8; a line of keys, a line of headers, then the rows)");
    addGridOptions(exportSub, *options);
    exportSub->add_option("-o,--output", options->table, "CSV file to write")->required();
    CLI::App* importSub = table->add_subcommand(
        "import",
        "Read a CSV file into a grid and write the project file when the page's check passes. Exit 1, the "
        "reasons on standard error, when a line cannot be taken or the check fails; nothing is written then");
    addGridOptions(importSub, *options);
    importSub->add_option("CSV", options->table, "CSV file to read")->required();
    return {table, [options, listSub, exportSub] {
                TextTable texts;
                texts.Set_Default_Texts();
                if (listSub->parsed()) return list(*options);
                if (exportSub->parsed()) return exportTable(*options, texts);
                return importTable(*options, texts);
            }};
}

} // namespace telvari::cli
