/*
 * Turns the findings of the page checks into one flat list of problems with formatted texts, then
 * adds those that only show across rows or files. walkProject hands over one checked file at a
 * time. Its findings go straight to the result, while fileProblems and daliProblems fill a second
 * list that is appended after the walk, so the project-wide problems come last.
 */
#include "analysis/Problem.h"

#include "analysis/ProjectRules.h"
#include "pages/ProjectCheck.h"
#include "pages/dali/DaliAccess.h"
#include "pages/pargen/ParGen.h"
#include "pages/variants/TablePage.h"

namespace telvari::analysis {
namespace {

namespace fs = std::filesystem;

// The file attribute of a finding's column.
std::string columnNameOf(const CheckedFile& file, const Finding& f) {
    if (f.column < 0) return {};
    const char* name = nullptr;
    if (file.page) {
        const auto columns = file.page->gridDef(static_cast<std::size_t>(f.grid)).columns;
        if (static_cast<std::size_t>(f.column) < columns.size()) name = columns[static_cast<std::size_t>(f.column)].attribute;
    } else if (file.dali) {
        name = dali::DaliAccess::fileAttribute(static_cast<dali::DaliAccess::CheckedGrid>(f.grid), f.column);
    } else if (static_cast<std::size_t>(f.column) < pargen::kKeyCount) {
        name = pargen::kKeys[static_cast<std::size_t>(f.column)].element;
    }
    // The attribute stays null where the column is out of range or has no name, and a std::string
    // must not be built from a null pointer.
    return name ? name : "";
}

std::string stemOf(const std::string& fileName) { return fs::path(fileName).stem().string(); }

} // namespace

std::vector<Problem> collectProblems(const fs::path& projectFolder, const TextTable& texts) {
    std::vector<Problem> problems, whole;
    walkProject(projectFolder, CheckRun::Collect, [&](const CheckedFile& file) {
        for (const Finding& f : file.findings) {
            Problem p;
            p.file = file.fileName;
            p.row = f.row;
            p.message = f.message.format(texts);
            const std::string grid = sectionOf(file, f.grid);
            p.grid = grid;
            // The grid's column; Set Communication has none, its key is named by element.
            p.column = f.grid >= 0 ? f.column : -1;
            p.columnName = columnNameOf(file, f);
            // A finding with text 12 in section S of F.xml gets the code "F.S.12"; without a
            // section it is "F.12".
            p.code = stemOf(file.fileName) + "." + (grid.empty() ? "" : grid + ".") + std::to_string(f.message.textIndex);
            problems.push_back(std::move(p));
        }
        fileProblems(file, texts, whole);
        // daliProblems reads the rules file itself, so it takes the folder and not the findings.
        if (file.dali && file.fileName == dali::kRulesFile) daliProblems(projectFolder, texts, whole);
    });
    problems.insert(problems.end(), std::make_move_iterator(whole.begin()), std::make_move_iterator(whole.end()));
    return problems;
}

} // namespace telvari::analysis
