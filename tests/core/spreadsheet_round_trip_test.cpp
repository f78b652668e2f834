// Every grid of every page through a real spreadsheet: its table file opened in LibreOffice
// Calc with every column taken as text, saved as .xlsx, that saved as CSV again, and the CSV
// imported into a grid holding other values gives the grid back identical. The files of all
// grids go through one soffice start per direction, under a profile of the test's own.
#include "TableTesting.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace telvari;
using namespace telvari::test;

namespace fs = std::filesystem;

namespace {

// The CSV import options: comma, double quote, UTF-8, from line 1, every column as text
// (format 2; more columns than any grid has), English, quoted fields as text, no number
// detection.
std::string importOptions() {
    std::string formats;
    for (int c = 1; c <= 40; ++c) formats += (c > 1 ? "/" : "") + std::to_string(c) + "/2";
    return "44,34,76,1," + formats + ",1033,true,false";
}

void soffice(const fs::path& profile, const std::string& convertTo, const std::string& infilter, const fs::path& outDir,
             const std::string& inputs, const fs::path& log) {
    const std::string command = "timeout 240 soffice --headless --norestore -env:UserInstallation=file://" +
                                profile.string() + " --convert-to '" + convertTo + "'" +
                                (infilter.empty() ? "" : " '--infilter=" + infilter + "'") + " --outdir '" +
                                outDir.string() + "' " + inputs + " >'" + log.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << readBytes(log);
}

} // namespace

TEST(Spreadsheet, EveryGridComesBackFromCalcIdentical) {
    ASSERT_EQ(std::system("command -v soffice >/dev/null"), 0) << "soffice is missing: run scripts/setup";
    TempDir dir;
    fs::create_directories(dir / "csv");
    Pages p;
    std::vector<Grid> expected;
    std::string csvFiles, xlsxFiles;
    for (std::size_t i = 0; i < p.tables.size(); ++i) {
        GridTable t = p.tables[i].table();
        fill(t, t.grid->rowCount() - 1, static_cast<int>(i), false);
        expected.push_back(*t.grid);
        const std::string name = "t" + std::to_string(i);
        writeBytes(dir / "csv" / (name + ".csv"), exportTable(t));
        csvFiles += " '" + (dir / "csv" / (name + ".csv")).string() + "'";
        xlsxFiles += " '" + (dir / "xlsx" / (name + ".xlsx")).string() + "'";
    }
    soffice(dir / "profile", "xlsx", "Text - txt - csv (StarCalc):" + importOptions(), dir / "xlsx", csvFiles,
            dir / "to-xlsx.log");
    soffice(dir / "profile", "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,true,false,false", "", dir / "back",
            xlsxFiles, dir / "to-csv.log");

    for (std::size_t i = 0; i < p.tables.size(); ++i) {
        const NamedTable& named = p.tables[i];
        GridTable t = named.table();
        fill(t, t.grid->rowCount() - 1, static_cast<int>(i) + 3, false); // other values everywhere
        const std::string back = readBytes(dir / "back" / ("t" + std::to_string(i) + ".csv"));
        ASSERT_FALSE(back.empty()) << named.name;
        const TableImport in = readTable(back, t, "back.csv");
        ASSERT_TRUE(in.failure) << named.name << ": " << in.failure.error();
        for (const Rejection& r : in.rejected) ADD_FAILURE() << named.name << " line " << r.line << ": " << r.reason.error();
        applyImport(in, t);
        expectSameCells(*t.grid, expected[i], named.name);
    }
}
