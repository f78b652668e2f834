// Runs telvari-cli texts --missing the way a translator's script does: the listed indices
// on standard output and an exit code that tells complete, incomplete and unreadable apart.
#include "CliRun.h"
#include "i18n/TextsInUse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CliRun texts(const TempDir& dir, const std::string& arguments) { return runCli(dir.path(), "texts " + arguments); }

// Plain single quotes are enough as long as the path holds no single quote itself.
CliRun missing(const TempDir& dir, const std::filesystem::path& file) {
    return texts(dir, "--missing '" + file.string() + "'");
}

} // namespace

TEST(CliTextsMissing, ListsWhatIsNotSetAndExitsByOutcome) {
    TempDir dir;
    std::string complete, partial;
    // Building the files from the indices in use keeps this test valid when texts are added: the
    // complete file follows the list by itself.
    for (const int i : telvari::textIndicesInUse()) {
        const std::string line = "STR" + std::to_string(i) + " = x\n";
        complete += line;
        // Index 18 is left out altogether, while 2566 comes back below as a line with no value.
        // Both forms must be reported as missing.
        if (i != 18 && i != 2566) partial += line;
    }
    writeBytes(dir / "complete.lng", complete);
    writeBytes(dir / "partial.lng", partial + "STR2566 =\n");
    // A folder with a language file's name exists but cannot be read as one, so it must give exit
    // 2 like an absent file, not a list of every index.
    std::filesystem::create_directory(dir / "folder.lng");

    const struct {
        const char* file;
        int exitCode;
        const char* out;
        const char* errPart;
    } cases[] = {
        {"complete.lng", 0, "", ""},
        {"partial.lng", 1, "18\n2566\n", ""},
        {"folder.lng", 2, "", "folder.lng"},
        {"absent.lng", 2, "", "absent.lng"},
    };
    for (const auto& c : cases) {
        const CliRun r = missing(dir, dir / c.file);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.file << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.file;
        // An empty errPart is found in any string, so the first two cases set no condition on
        // standard error.
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.file << ": " << r.err;
    }
}

// The added texts travel the same ways as the original table: listed, in the template,
// and read from a language file.
TEST(CliTexts, AddedTextsAreListedTemplatedAndRead) {
    TempDir dir;
    const CliRun json = texts(dir, "--json");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // The table has two ranges, the first ending at 2699 and the added one running from 10000 to
    // 10699. The indices just past each end, 2700 and 10700, must not appear.
    EXPECT_NE(json.out.find("\"2699\": "), std::string::npos);
    EXPECT_NE(json.out.find(",\n \"10000\": "), std::string::npos);
    EXPECT_NE(json.out.find("\"10699\": "), std::string::npos);
    EXPECT_EQ(json.out.find("\"2700\""), std::string::npos);
    EXPECT_EQ(json.out.find("\"10700\""), std::string::npos);

    const CliRun plain = texts(dir, "--template");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // The template uses CR LF line ends and heads each block of 50 indices with its range, so the
    // last added block is 10650-10699.
    EXPECT_NE(plain.out.find("\r\n[10000-10049]\r\nSTR10000 = "), std::string::npos);
    EXPECT_NE(plain.out.find("\r\n[10650-10699]\r\n"), std::string::npos);

    // Index 9999 falls in the gap between the two ranges: its line is dropped, and the file is
    // still accepted with exit 0.
    writeBytes(dir / "Added.lng", "STR10001 = one added\nSTR9999 = ignored-line-9999\n");
    const CliRun applied = texts(dir, "--language '" + (dir / "Added.lng").string() + "'");
    ASSERT_EQ(applied.exitCode, 0) << applied.err;
    // The line feed in front ties the match to the start of a line, so a longer number that ends
    // in 10001 cannot pass.
    EXPECT_NE(applied.out.find("\n10001\tone added\n"), std::string::npos);
    EXPECT_EQ(applied.out.find("ignored-line-9999"), std::string::npos);
}
