// telvari-cli check --all as a CI job or an editor runs it: one line per problem in the form
// compilers use, or a JSON array; the exit code tells errors from warnings and from a folder
// that cannot be read.
#include "CliRun.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

CliRun checkAll(const TempDir& out, const std::filesystem::path& project, const std::string& options) {
    return runCli(out.path(), "check " + shellQuoted(project) + " " + options);
}

// A project with one error on Set Communication and one warning of the DALI rules (two rules
// share byte 3).
void writeProject(const std::filesystem::path& dir, bool withError) {
    std::filesystem::create_directories(dir);
    writeBytes(dir / "ParGen.xml", std::string("<Par_Gen><BACnet_PORT>") + (withError ? "10000" : "47808") +
                                       "</BACnet_PORT></Par_Gen>");
    std::string rules = "<DALI2_Access><DALI2_Functions_Rules/><DALI2_SetAccess_Rules>";
    for (int r = 0; r < 2; ++r)
        rules += "<row Enable=\"Y\" DeviceSensor=\"Sensor\" Type=\"Push Button\" ChannelNumber=\"0\" Instance=\"0\" "
                 "Command=\"0\" TimeSend=\"0\" TimeOut=\"0\" Function=\"0 - None\" Position=\"3\" NumBytes=\"1\" Mnemonic=\"\"/>";
    writeBytes(dir / "DALI2_Access.xml", rules + "</DALI2_SetAccess_Rules></DALI2_Access>");
}

} // namespace

TEST(CliCheckAll, TextAndJsonFormsWithTheirExitCodes) {
    TempDir out;
    const auto project = out / "P";
    writeProject(project, true);

    const CliRun text = checkAll(out, project, "--all");
    EXPECT_EQ(text.exitCode, 1) << text.err;
    EXPECT_EQ(text.out,
              "ParGen.xml:0:0: error: Error BACnet!! PORT must be between 0 and 65535, and different from 10000 and 10001 [ParGen.503]\n"
              "DALI2_Access.xml:2:10: warning: Access rules 1 and 2 both use byte 3 of the data array. [project.overlap]\n");

    const CliRun json = checkAll(out, project, "--all --json");
    EXPECT_EQ(json.exitCode, 1) << json.err;
    EXPECT_EQ(json.out,
              "[\n"
              " {\"file\": \"ParGen.xml\", \"grid\": null, \"row\": null, \"column\": \"BACnet_PORT\", \"severity\": \"error\", "
              "\"message\": \"Error BACnet!! PORT must be between 0 and 65535, and different from 10000 and 10001\", \"code\": \"ParGen.503\"},\n"
              " {\"file\": \"DALI2_Access.xml\", \"grid\": \"DALI2_SetAccess_Rules\", \"row\": 2, \"column\": \"Position\", "
              "\"severity\": \"warning\", \"message\": \"Access rules 1 and 2 both use byte 3 of the data array.\", "
              "\"code\": \"project.overlap\"}\n"
              "]\n");

    // Warnings alone do not fail; the first-failure check is not changed by them.
    writeProject(project, false);
    EXPECT_EQ(checkAll(out, project, "--all").exitCode, 0);
    const CliRun plain = checkAll(out, project, "");
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, "");
}

TEST(CliCheckAll, NothingToSayAndFoldersThatCannotBeRead) {
    TempDir out;
    std::filesystem::create_directories(out / "empty");
    const CliRun none = checkAll(out, out / "empty", "--all --json");
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "[]\n");
    const CliRun noneText = checkAll(out, out / "empty", "--all");
    EXPECT_EQ(noneText.exitCode, 0);
    EXPECT_EQ(noneText.out, "");

    const CliRun absent = checkAll(out, out / "absent", "--all");
    EXPECT_EQ(absent.exitCode, 2);
    EXPECT_NE(absent.err.find("absent"), std::string::npos);

    // --json is a form of --all only; check without --all refuses a missing folder as before.
    const CliRun usage = checkAll(out, out / "empty", "--json");
    EXPECT_NE(usage.exitCode, 0);
    EXPECT_NE(usage.err.find("--all"), std::string::npos) << usage.err;
    const CliRun plainAbsent = checkAll(out, out / "absent", "");
    EXPECT_EQ(plainAbsent.exitCode, 105);
    EXPECT_EQ(plainAbsent.err, "PROJECT_DIR: Directory does not exist: " + (out / "absent").string() +
                                   "\nRun with --help for more information.\n");
}

// Thousands of problems, every file unreadable: the command says what it can.
TEST(CliCheckAll, ManyProblemsAndBrokenFiles) {
    TempDir out;
    const auto project = out / "P";
    std::filesystem::create_directories(project);
    for (const char* name : {"ParGen.xml", "DALI_Access.xml", "KNX_SetAccess.xml", "PDO_CANopen.xml"})
        writeBytes(project / name, "<not well-formed");
    std::string rules = "<DALI2_Access><DALI2_Functions_Rules/><DALI2_SetAccess_Rules>";
    for (int r = 0; r < 3000; ++r) rules += "<row Enable=\"?\" Type=\"x\" Position=\"1\"/>";
    writeBytes(project / "DALI2_Access.xml", rules + "</DALI2_SetAccess_Rules></DALI2_Access>");
    const CliRun r = checkAll(out, project, "--all");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    std::size_t lines = 0, unreadable = 0;
    for (std::size_t at = 0; (at = r.out.find('\n', at)) != std::string::npos; ++at) ++lines;
    for (std::size_t at = 0; (at = r.out.find("[project.unreadable]", at)) != std::string::npos; ++at) ++unreadable;
    EXPECT_EQ(unreadable, 5u); // four not well-formed, and the rules file with too many rows
    EXPECT_GT(lines, 3000u);
}

// Over every fixture project (each plants problems on a page of its own): the first problem
// --all gives for a file is the line `check` prints for it, or, for a file that cannot be
// read whole, the reason --all names under project.unreadable.
TEST(CliCheckAll, FirstProblemOfEachFileIsWhatCheckPrints) {
    TempDir out;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TELVARI_FIXTURES) / "check")) {
        const CliRun check = checkAll(out, entry.path(), "");
        const CliRun all = checkAll(out, entry.path(), "--all");
        std::map<std::string, std::string> expected, first, unreadable;
        std::istringstream checkLines(check.out), allLines(all.out);
        for (std::string line; std::getline(checkLines, line);) {
            const std::size_t colon = line.find(": ");
            expected[line.substr(0, colon)] = line.substr(colon + 2);
        }
        for (std::string line; std::getline(allLines, line);) {
            // FILE:ROW:COLUMN: SEVERITY: MESSAGE [CODE]
            const std::string file = line.substr(0, line.find(':'));
            const std::size_t severity = line.find(": ");
            const std::size_t message = line.find(": ", severity + 2) + 2;
            const std::size_t code = line.rfind(" [");
            const std::string text = line.substr(message, code - message);
            if (line.ends_with("[project.unreadable]")) unreadable.try_emplace(file, text);
            else if (line.find("[project.") == std::string::npos) first.try_emplace(file, text);
        }
        for (const auto& [file, text] : unreadable) first[file] = text;
        EXPECT_EQ(first, expected) << entry.path();
        EXPECT_EQ(all.exitCode, check.exitCode) << entry.path(); // these fixtures hold no project-level error
        files += static_cast<int>(expected.size());
    }
    EXPECT_GE(files, 15);
}
