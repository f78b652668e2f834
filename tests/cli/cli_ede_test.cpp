// Runs telvari-cli import-ede as a script would: one object a line whose fields cannot break
// a line or a column, the JSON as it was, and a file without objects refused with its reason.
#include "CliRun.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Lists the objects of one EDE fixture in the tab-separated and the JSON form, then feeds the
// command files it must refuse. The fixture's names and descriptions hold a tab, a line break,
// backslashes, quotes and semicolons, so each form has to show its own escaping. The refusal test
// writes its files into a temporary folder instead.
const fs::path kQuoted = fs::path(TELVARI_FIXTURES) / "ede" / "quoted.csv";

} // namespace

TEST(CliEde, TabSeparatedFieldsEscapeTabsLineBreaksAndBackslashes) {
    TempDir dir;
    const CliRun r = runCli(dir.path(), "import-ede " + shellQuoted(kQuoted));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A tab inside a name is printed as \t and a line break as \n, so each object stays on one
    // line with five columns. Backslashes are doubled, which keeps a literal backslash followed by
    // n apart from an escaped line break. Quotes and semicolons need no escape here.
    EXPECT_EQ(r.out, "Supply temp; AHU 2\t0\t1\tSupply air \"after\" the coil\tY\n"
                     "Setpoint\t2\t2\tDay setpoint\\n(comfort)\tY\n"
                     "Damper\\tpos\t1\t3\tC:\\\\plant\\\\ahu2\tY\n"
                     "Fire zone\t21\t4\tLife safety\tY\n"
                     "Meter\t23\t4194304\tEnergy; kWh\tN\n"
                     "Fan\t4\t6\tFan on/off\tY\n");
    // Listed, and named as an object the import cannot take.
    EXPECT_EQ(r.err, "Meter: Instance 4194304 is not between 0 and 4194303: the object cannot be imported.\n");
}

TEST(CliEde, JsonKeepsItsOwnEscapes) {
    TempDir dir;
    const CliRun r = runCli(dir.path(), "import-ede --json " + shellQuoted(kQuoted));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The expected text holds a backslash and an n, not a real line break, as JSON requires inside
    // a string.
    EXPECT_NE(r.out.find("{\"name\": \"Setpoint\", \"type\": 2, \"instance\": 2, \"description\": \"Day setpoint\\n(comfort)\", "
                         "\"commandable\": true}"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("{\"name\": \"Damper\\tpos\", \"type\": 1, \"instance\": 3, \"description\": \"C:\\\\plant\\\\ahu2\""),
              std::string::npos)
        << r.out;
}

TEST(CliEde, AFileWithoutObjectsExitsOneWithItsReason) {
    TempDir dir;
    const struct {
        const char* what;
        std::string content;
        const char* reason;
    } cases[] = {
        {"no head", "k;1;ai;0;1;d;;;;N;N;;;;;\r\n", "it has no \"#mandatory\" line"},
        {"commas", "#mandatory,mandatory\r\n# keyname,...\r\nk,1,ai,0,1,d,,,,N,N,,,,,\r\n",
         "its fields are separated by \",\", not by \";\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, so the cases differ in content alone.
        writeBytes(dir / "device.csv", c.content);
        const CliRun r = runCli(dir.path(), "import-ede " + shellQuoted(dir / "device.csv"));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        // rfind with position 0 tests only the start of the text, so this demands the sentence as
        // a prefix.
        EXPECT_EQ(r.err.rfind("The EDE file holds no object to import: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}
