// telvari-cli map: the bytes of the data array each enabled rule takes, where rules collide
// and what is free, as lines or as JSON; a variant page's grids add maps of their own.
#include "../core/DaliRulesFile.h"
#include "CliRun.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Rules 1 and 2 share byte 0, rule 3 (a two-byte sensor) reaches past 1440, rule 4 is off.
void writeMapProject(const fs::path& dir) {
    // An existing folder is accepted, so this works both for a project made from nothing and for
    // one copied from a fixture, where writeBytes replaces any DALI2_Access.xml already there.
    fs::create_directories(dir);
    // Each map names only what differs from the plain rule that rulesFile writes. Rules 1 and 2
    // give no NumBytes and so take one byte, from 0 to 0.
    writeBytes(dir / "DALI2_Access.xml",
               rulesFile({}, {{{"Position", "0"}},
                              {{"Position", "0"}},
                              {{"DeviceSensor", "Sensor"}, {"Type", "Push Button"}, {"Position", "1440"}, {"NumBytes", "2"}},
                              {{"Enable", "N"}, {"Position", "10"}}}));
}

// The JSON as Python's json module reads it, written again with sorted keys and no blanks.
std::string reparsed(const TempDir& out, const std::string& json) {
    // The JSON goes through a file and not the command line, so its quotes never meet the shell.
    writeBytes(out / "map.json", json);
    const std::string command = "python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1])), "
                                "sort_keys=True, separators=(\",\", \":\")))' " +
                                shellQuoted(out / "map.json") + " >" + shellQuoted(out / "parsed") + " 2>&1";
    // Python's error output is sent to the same file as its result, so when the JSON does not
    // parse, the failure message shows the reason.
    EXPECT_EQ(std::system(command.c_str()), 0) << readBytes(out / "parsed");
    return readBytes(out / "parsed");
}

} // namespace

TEST(CliMap, LinesAndJsonOfTheDaliArray) {
    TempDir out;
    writeMapProject(out / "P");
    const CliRun text = runCli(out, "map " + shellQuoted(out / "P"));
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // Rule 4 gets no line, and its byte 10 stays inside the free range because it is disabled.
    // That range ends at 1439, one before the first byte of rule 3.
    EXPECT_EQ(text.out, "0-0 DALI2_Access.xml DALI2_SetAccess_Rules 1\n"
                        "0-0 DALI2_Access.xml DALI2_SetAccess_Rules 2\n"
                        "1440-1441 DALI2_Access.xml DALI2_SetAccess_Rules 3\n"
                        "overlap 0-0 1,2\n"
                        "free 1-1439\n");

    const CliRun json = runCli(out, "map --json " + shellQuoted(out / "P"));
    EXPECT_EQ(json.exitCode, 0) << json.err;
    const std::string use = R"({"file":"DALI2_Access.xml","from":%F,"grid":"DALI2_SetAccess_Rules","row":%R,"to":%T})";
    // Each marker occurs once in the template and is replaced by digits, so no replacement can
    // bring in another marker and the order of the three does not matter.
    const auto at = [&](int from, int to, int row) {
        std::string s = use;
        s.replace(s.find("%F"), 2, std::to_string(from));
        s.replace(s.find("%R"), 2, std::to_string(row));
        s.replace(s.find("%T"), 2, std::to_string(to));
        return s;
    };
    // Size 1441 counts bytes 0 to 1440, so the "to" of rule 3, 1441, is one past the last index.
    // The trailing line feed comes from Python's print.
    EXPECT_EQ(reparsed(out, json.out),
              R"({"DALI2_Access.xml/DALI2_SetAccess_Rules":{"free":[{"from":1,"to":1439}],"overlaps":[{"from":0,"rows":[1,2],"to":0}],"size":1441,"used":[)" +
                  at(0, 0, 1) + "," + at(0, 0, 2) + "," + at(1440, 1441, 3) + "]}}\n");
}

TEST(CliMap, EveryMapUnderItsHeaderAndFoldersThatCannotBeRead) {
    TempDir out;
    const fs::path project = out / "P";
    // The copy has to come first: without an overwrite option it reports an error for a file that
    // already exists, while writeMapProject simply replaces the rules file.
    fs::copy(fs::path(TELVARI_FIXTURES) / "check" / "knx-bad", project);
    writeMapProject(project);
    const CliRun text = runCli(out, "map " + shellQuoted(project));
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // With two maps each gets a header line giving its index range; a project with one map, as in
    // the test above, prints none. The KNX rows take 10-11 and 1496-1499, which leaves 0-9 and
    // 12-1495 free.
    EXPECT_EQ(text.out, "map DALI2_Access.xml DALI2_SetAccess_Rules 0-1440\n"
                        "0-0 DALI2_Access.xml DALI2_SetAccess_Rules 1\n"
                        "0-0 DALI2_Access.xml DALI2_SetAccess_Rules 2\n"
                        "1440-1441 DALI2_Access.xml DALI2_SetAccess_Rules 3\n"
                        "overlap 0-0 1,2\n"
                        "free 1-1439\n"
                        "map KNX_SetAccess.xml KNX_in_Write 0-1499\n"
                        "10-11 KNX_SetAccess.xml KNX_in_Write 1\n"
                        "1496-1499 KNX_SetAccess.xml KNX_in_Write 2\n"
                        "free 0-9\n"
                        "free 12-1495\n");
    const std::string keys = reparsed(out, runCli(out, "map --json " + shellQuoted(project)).out);
    EXPECT_NE(keys.find(R"("KNX_SetAccess.xml/KNX_in_Write":{"free":[{"from":0,"to":9},{"from":12,"to":1495}],"overlaps":[],"size":1500,)"),
              std::string::npos)
        << keys;

    // A project folder that is not there, and a rules file that cannot be read.
    EXPECT_EQ(runCli(out, "map " + shellQuoted(out / "absent")).exitCode, 2);
    // The root element is never closed. The KNX file beside it is still good, yet one unreadable
    // file fails the whole command and no partial JSON comes out.
    writeBytes(project / "DALI2_Access.xml", "<DALI2_Access>");
    const CliRun broken = runCli(out, "map --json " + shellQuoted(project));
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_EQ(broken.out, "");
    EXPECT_NE(broken.err.find("DALI2_Access.xml"), std::string::npos) << broken.err;
}
