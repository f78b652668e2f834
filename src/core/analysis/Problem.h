#pragma once

#include "i18n/TextTable.h"

#include <filesystem>
#include <string>
#include <vector>

namespace telvari::analysis {

enum class Severity { Error, Warning };

// One problem of a project, placed as an editor or a build log needs it.
struct Problem {
    std::string file;       // the project file's name
    std::string grid;       // the section of rows as the file spells it; empty: none
    int row = 0;            // the row as the page shows it; 0: none
    int column = -1;        // the grid's column index; -1: none
    std::string columnName; // the column's file attribute (Set Communication: the element); empty: none
    Severity severity = Severity::Error;
    std::string message;
    std::string code;
    bool operator==(const Problem&) const = default;
};

// Every problem of the project in the folder: each page's check run to the end, in the
// order of the pages (Set Communication; DALI functions, then rules; the table pages in
// registry order), then the problems only the project as a whole shows. The page checks'
// problems are errors; their codes are "<file stem>.<section>.<text index>".
std::vector<Problem> collectProblems(const std::filesystem::path& projectFolder, const TextTable& texts);

} // namespace telvari::analysis
