// telvari-cli report: the points list in the format its file's extension names, exit 2 for a
// request it cannot take and nothing written then.
#include "CliRun.h"

#include <gtest/gtest.h>

namespace {

const std::filesystem::path kReportPlant = std::filesystem::path(TELVARI_FIXTURES) / "report" / "Plant";

} // namespace

TEST(CliReport, WritesEachFormatByItsExtension) {
    TempDir out;
    // The extensions are written in mixed case on purpose: ".CSV" and ".Pdf" must select the same
    // formats as their lower-case forms.
    const struct {
        const char* file;
        const char* begins;
    } cases[] = {
        {"plant.CSV", "\xEF\xBB\xBFRule;Dev/Sen;Type;Channel;Instance;Command;TimeSend;TimeOut;Position;Bytes;Chain\r\n1;Device;"},
        {"plant.html", "<!DOCTYPE html>"},
        {"plant.Pdf", "%PDF-"},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(out, "report " + shellQuoted(kReportPlant) + " -o " + shellQuoted(out / c.file));
        EXPECT_EQ(run.exitCode, 0) << c.file << ": " << run.err;
        // Standard output holds just the path written and a line feed, so a script can use it as
        // it is.
        EXPECT_EQ(run.out, (out / c.file).string() + "\n");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; a mismatch gives npos. The CSV must open with the UTF-8 byte order mark.
        EXPECT_EQ(readBytes(out / c.file).rfind(c.begins, 0), 0u) << c.file;
    }
}

TEST(CliReport, RefusesAnotherExtensionAndAnUnreadableProjectWithExit2) {
    TempDir out;
    std::filesystem::create_directories(out / "Broken");
    writeBytes(out / "Broken" / "DALI2_Access.xml", "<DALI2_Access><DALI2_SetAccess_Rules>");
    // Every case must end with exit 2 and name its cause on standard error through the text in
    // says.
    const struct {
        const char* what;
        std::string args, says;
    } cases[] = {
        {"extension", "report " + shellQuoted(kReportPlant) + " -o " + shellQuoted(out / "plant.txt"), ".html, .csv or .pdf"},
        {"no project", "report " + shellQuoted(out / "None") + " -o " + shellQuoted(out / "plant.csv"), "None"},
        {"rules not well-formed", "report " + shellQuoted(out / "Broken") + " -o " + shellQuoted(out / "plant.csv"),
         "DALI2_Access.xml"},
        {"no output", "report " + shellQuoted(kReportPlant), "--output"},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(out, c.args);
        EXPECT_EQ(run.exitCode, 2) << c.what;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << ": " << run.err;
    }
    // Checked once after the loop: two of the refused cases aim at plant.csv, so this one test
    // covers both of them.
    EXPECT_FALSE(std::filesystem::exists(out / "plant.txt"));
    EXPECT_FALSE(std::filesystem::exists(out / "plant.csv"));
}
