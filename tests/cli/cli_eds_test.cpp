// Runs telvari-cli export eds as a script would: the file it writes is the one the
// configurator writes, and a refused project leaves no file and exits 1.
#include "CliRun.h"
#include "i18n/TextTable.h"
#include "pages/variants/EdsExport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

// Exports EDS files from fixture projects through the command and compares the result with what
// Write_EDS_File writes in this process. The comparison goes through unstamped, which empties the
// creation and modification stamps first. The other tests check that a refusal leaves no file and
// where the file goes when no output is named.
fs::path fixture(const char* name) { return fs::path(TELVARI_FIXTURES) / "eds" / name; }

// The stamp lines differ between two runs a minute apart.
std::string unstamped(const std::string& eds) {
    // The match stops before the carriage return, so line ends are still compared. Only the value
    // goes: a CreationTime line keeps its key and its equals sign.
    static const std::regex stamp("(Creation|Modification)(Time|Date)=[^\r]*");
    return std::regex_replace(eds, stamp, "$1$2=");
}

} // namespace

TEST(CliEds, WritesWhatTheConfiguratorWrites) {
    TempDir dir;
    const CliRun r = runCli(dir, "export eds '" + fixture("mixed").string() + "' -o '" + (dir / "a.eds").string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, (dir / "a.eds").string() + "\n");
    EXPECT_EQ(r.err, "");
    telvari::TextTable texts;
    texts.Set_Default_Texts();
    ASSERT_TRUE(telvari::variants::eds::Write_EDS_File(fixture("mixed"), dir / "b.eds", texts));
    const std::string written = readBytes(dir / "a.eds");
    // Checked against fixed text too, since two equal files could both lack the PDO counts.
    EXPECT_NE(written.find("NrOfRXPDO=2\r\nNrOfTXPDO=2\r\n"), std::string::npos);
    EXPECT_EQ(unstamped(written), unstamped(readBytes(dir / "b.eds")));
}

TEST(CliEds, RefusalExitsOneAndWritesNoFile) {
    TempDir dir;
    const CliRun r =
        runCli(dir, "export eds '" + fixture("sdo-duplicate").string() + "' -o '" + (dir / "a.eds").string() + "'");
    EXPECT_EQ(r.exitCode, 1);
    // The same object, index 0x2000 with subindex 2, is 1 byte long in the read list and 4 in the
    // write list, so no single entry can describe it.
    EXPECT_EQ(r.err, "The EDS file cannot be written: row 2 of SDO in Read and row 2 of SDO in Write hold Index "
                     "0x2000, SubIndex 2 with N Byte 1 and 4. An object that is read and written is one entry of the "
                     "EDS file, so its N Byte must be the same in both lists.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir / "a.eds"));

    const CliRun missing = runCli(dir, "export eds '" + (dir / "nowhere").string() + "' -o '" + (dir / "a.eds").string() + "'");
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_FALSE(fs::exists(dir / "a.eds"));
}

TEST(CliEds, WithoutOutputTheFileGoesIntoTheProjectUnderItsBuildName) {
    TempDir dir;
    // The export writes into the project folder, so it runs on a copy and leaves the fixture as it
    // is.
    fs::copy(fixture("pdo-only"), dir / "project");
    const CliRun r = runCli(dir, "export eds '" + (dir / "project").string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The command prints the path and a line break; the last character is cut off to get the path
    // alone.
    const fs::path written = r.out.substr(0, r.out.size() - 1);
    EXPECT_EQ(written.parent_path(), dir / "project");
    // The name recorded inside the file must be the name it has on disk.
    EXPECT_NE(readBytes(written).find("FileName=" + written.filename().string() + "\r\n"), std::string::npos);
}
