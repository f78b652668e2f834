/*
 * Runs a project's checks in one of two modes. The plain mode prints one line per failing page
 * from checkProject(), and each such page makes the exit code 1. With --all, checkAll() gathers
 * problems with position and severity, prints them as text or JSON, and lets only errors raise the
 * exit code to 1. readableFolder() is defined here as well and also serves the chains command.
 */
#include "analysis/Problem.h"
#include "cli/Command.h"
#include "i18n/TextTable.h"
#include "pages/ProjectCheck.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

namespace telvari::cli {
namespace {

namespace fs = std::filesystem;
using analysis::Problem;
using analysis::Severity;

const char* severityName(Severity s) { return s == Severity::Error ? "error" : "warning"; }

// FILE:ROW:COLUMN: error|warning: MESSAGE [CODE], the form compilers use.
void printText(const std::vector<Problem>& problems) {
    // A negative column is printed as 0 so that the position keeps its three-part form, as in
    // FILE:3:0.
    for (const Problem& p : problems)
        std::cout << p.file << ':' << p.row << ':' << (p.column < 0 ? 0 : p.column) << ": " << severityName(p.severity)
                  << ": " << p.message << " [" << p.code << "]\n";
}

std::string jsonOrNull(const std::string& s) { return s.empty() ? "null" : jsonString(s); }

void printJson(const std::vector<Problem>& problems) {
    std::cout << '[';
    // The separator goes before each element except the first, so no comma trails. An empty list
    // prints as [].
    for (std::size_t i = 0; i < problems.size(); ++i) {
        const Problem& p = problems[i];
        // Absent positions become null here: an empty grid or column name, and a row of 0 or less.
        // The column is given by name, where the text form gives its number.
        std::cout << (i ? ",\n " : "\n ") << "{\"file\": " << jsonString(p.file) << ", \"grid\": " << jsonOrNull(p.grid)
                  << ", \"row\": " << (p.row > 0 ? std::to_string(p.row) : "null")
                  << ", \"column\": " << jsonOrNull(p.columnName) << ", \"severity\": \"" << severityName(p.severity)
                  << "\", \"message\": " << jsonString(p.message) << ", \"code\": " << jsonString(p.code) << '}';
    }
    std::cout << (problems.empty() ? "]\n" : "\n]\n");
}

int checkAll(const fs::path& folder, bool json, const TextTable& texts) {
    if (!readableFolder(folder)) return 2;
    const std::vector<Problem> problems = analysis::collectProblems(folder, texts);
    if (json)
        printJson(problems);
    else
        printText(problems);
    std::cout.flush();
    // Failed output outranks the findings: a truncated list returns 2, even if it contained
    // errors.
    if (!std::cout.good()) return 2;
    // Two warnings alone return 0; one error among them makes it 1.
    for (const Problem& p : problems)
        if (p.severity == Severity::Error) return 1;
    return 0;
}

} // namespace

bool readableFolder(const fs::path& folder) {
    std::error_code ec;
    std::string why;
    // Being a folder is not enough: opening the iterator also catches one whose entries may not be
    // read. ec is tested after the iterator is built, so it holds that attempt's error.
    if (!fs::is_directory(folder, ec))
        why = "not a folder";
    else if (fs::directory_iterator it(folder, ec); ec)
        why = ec.message();
    if (!why.empty()) std::cerr << folder.string() << ": " << why << '\n';
    return why.empty();
}

Command addCheckCommand(CLI::App& app) {
    struct Options {
        std::string folder;
        bool all = false;
        bool json = false;
    };
    auto o = std::make_shared<Options>();
    CLI::App* check = app.add_subcommand(
        "check",
        "Run each page's OK check on the page files of a project; print FILE: MESSAGE per failing page");
    check->add_option("PROJECT_DIR", o->folder, "Project folder")->required();
    CLI::Option* all = check->add_flag(
        "--all", o->all,
        "Run every check to the end and add the problems of the project as a whole; print FILE:ROW:COLUMN: "
        "error|warning: MESSAGE [CODE] per problem");
    // needs() makes the parser reject --json without --all, so the plain mode below never has to
    // consider it.
    check->add_flag("--json", o->json, "With --all: print the problems as a JSON array")->needs(all);
    return {check, [o, check] {
                TextTable texts;
                texts.Set_Default_Texts();
                if (o->all) return checkAll(o->folder, o->json, texts);
                // Without --all the folder must exist, as it always had to.
                if (const std::string err = CLI::ExistingDirectory(o->folder); !err.empty())
                    return check->exit(CLI::ValidationError("PROJECT_DIR", err));
                const std::vector<PageProblem> problems = checkProject(o->folder, texts);
                for (const PageProblem& p : problems)
                    std::cout << p.fileName << ": " << p.message << '\n';
                std::cout.flush();
                if (!std::cout.good()) return 2;
                return problems.empty() ? 0 : 1;
            }};
}

} // namespace telvari::cli
