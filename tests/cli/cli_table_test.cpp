// Runs telvari-cli table as a script would: every grid of a project goes out to CSV and back
// without changing a byte of the files the configurator wrote; an import that cannot be
// taken whole, or whose result fails the page's check, writes nothing.
#include "CliRun.h"
#include "TableProject.h"
#include "i18n/TextTable.h"
#include "pages/ProjectCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

} // namespace

TEST(CliTable, EveryGridRoundTripsByteForByte) {
    TempDir dir;
    const fs::path project = dir / "p";
    makeWrittenProject(project);
    telvari::TextTable texts;
    texts.Set_Default_Texts();
    ASSERT_TRUE(telvari::checkProject(project, texts).empty());
    const auto before = folderBytes(project);

    const CliRun list = runCli(dir, "table list " + shellQuoted(project));
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const std::vector<std::string> grids = lines(list.out);
    for (const auto& [file, bytes] : before) // every page file has its grids listed
        EXPECT_TRUE(file == "ParGen.xml" || std::any_of(grids.begin(), grids.end(), [&file](const std::string& g) {
                        return g.starts_with(file + " ");
                    })) << file;
    EXPECT_EQ(grids[0], "DALI_Access.xml DALI_Access");
    EXPECT_EQ(grids[1], "DALI2_Access.xml DALI2_SetAccess_Rules");
    EXPECT_EQ(grids[2], "DALI2_Access.xml DALI2_Functions_Rules");
    int n = 0;
    for (const std::string& g : grids) {
        const std::string csv = shellQuoted(dir / ("t" + std::to_string(n++) + ".csv"));
        const std::string file = g.substr(0, g.find(' ')), grid = g.substr(g.find(' ') + 1);
        const CliRun out = runCli(dir, "table export " + shellQuoted(project) + " " + file + " " + grid + " -o " + csv);
        ASSERT_EQ(out.exitCode, 0) << g << ": " << out.err;
        const CliRun in = runCli(dir, "table import " + shellQuoted(project) + " " + file + " " + grid + " " + csv);
        ASSERT_EQ(in.exitCode, 0) << g << ": " << in.err;
    }
    // Each import kept the version it replaced; the project's files are as they were.
    EXPECT_EQ(std::distance(fs::directory_iterator(project / ".history"), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(grids.size()));
    fs::remove_all(project / ".history");
    EXPECT_EQ(folderBytes(project), before);
}

// An import replaces a file as the page's OK does: the version in force is kept in the
// project's history first, byte for byte (a refused import keeps nothing: RefusedImportsWriteNothing).
TEST(CliTable, ImportKeepsTheReplacedFileInTheHistory) {
    TempDir dir;
    const fs::path project = dir / "p";
    makeWrittenProject(project);
    const std::string before = readBytes(project / "DALI_Access.xml");
    writeBytes(dir / "devices.csv", "Enable,Min_Max_Value,Recall_Level\nY,N,None\n");
    const CliRun r = runCli(dir, "table import " + shellQuoted(project) + " DALI_Access.xml DALI_Access " +
                                     shellQuoted(dir / "devices.csv"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(readBytes(project / "DALI_Access.xml"), before);
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(project / ".history")) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename().string().rfind("DALI_Access.xml.", 0), 0u) << kept[0];
    EXPECT_EQ(readBytes(kept[0]), before);
}

TEST(CliTable, RefusedImportsWriteNothing) {
    TempDir dir;
    const fs::path project = dir / "p";
    makeWrittenProject(project);
    const auto before = folderBytes(project);
    const std::string p = shellQuoted(project);
    writeBytes(dir / "rejected.csv", "Enable,Min_Max_Value,Recall_Level\nY,N,None\nY,N,Bogus\n");
    writeBytes(dir / "failing.csv", "Function,Condition,Value\nToggle,,1\n");
    writeBytes(dir / "empty.csv", "");
    const struct {
        std::string args;
        int exitCode;
        std::string says;
    } cases[] = {
        {"import " + p + " DALI_Access.xml DALI_Access " + shellQuoted(dir / "rejected.csv"), 1, "rejected.csv:3: "},
        // The check's own message: function 1 has no Condition.
        {"import " + p + " DALI2_Access.xml DALI2_Functions_Rules " + shellQuoted(dir / "failing.csv"), 1,
         "DALI2_Access.xml: "},
        {"import " + p + " DALI_Access.xml DALI_Access " + shellQuoted(dir / "empty.csv"), 2, "empty"},
        {"import " + p + " DALI_Access.xml DALI_Access " + shellQuoted(dir / "missing.csv"), 2, "missing.csv"},
        {"import " + p + " DALI_Access.xml Nowhere " + shellQuoted(dir / "rejected.csv"), 2, "no grid Nowhere"},
        {"export " + p + " Other.xml Other -o " + shellQuoted(dir / "o.csv"), 2, "Other.xml"},
        {"export " + p + " DALI_Access.xml", 2, ""},
        {"list", 2, ""},
    };
    for (const auto& c : cases) {
        const CliRun r = runCli(dir, "table " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(folderBytes(project), before);
}
