// telvari-cli diff as an installer's script runs it: a line or a JSON object per difference,
// exit 0 equal, 1 different, 2 when a side cannot be read or the pair makes no sense.
#include "CliRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = std::filesystem;

// Compares the fixture project with a changed copy of itself and with an image built from it.
// writeChangedProject makes the copy in the test's temporary folder, and diff puts both sides and
// the options on the command line. The tests cover folder against folder, folder against image in
// either order, and pairs that must be refused. The fixture itself is only read, so the tests can
// share it.
const fs::path kProject = fs::path(TELVARI_FIXTURES) / "image" / "project";

// The fixture project with its rule 3 moved to position 4 and renamed.
void writeChangedProject(const fs::path& dir) {
    fs::create_directories(dir);
    fs::copy(kProject, dir, fs::copy_options::recursive);
    std::string rules = readBytes(dir / "DALI2_Access.xml");
    // Replaces the first match only. The assertion stops a silent no-op if the fixture's text
    // changes, but it returns from this lambda alone, so the lines after the call still run.
    const auto replace = [&rules](const std::string& from, const std::string& to) {
        const std::size_t at = rules.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        rules.replace(at, from.size(), to);
    };
    replace(R"(Position="3")", R"(Position="4")");
    // The new name holds quotes and a backslash, the characters the text and JSON forms have to
    // escape. In the XML attribute the quotes must be written as entities.
    replace(R"(Mnemonic="button")", R"(Mnemonic="say &quot;hi&quot; \ there")");
    writeBytes(dir / "DALI2_Access.xml", rules);
}

CliRun diff(const TempDir& out, const fs::path& a, const fs::path& b, const std::string& options = "") {
    return runCli(out, "diff " + shellQuoted(a) + " " + shellQuoted(b) + " " + options);
}

TEST(CliDiff, TextAndJsonFormsWithTheirExitCodes) {
    TempDir out;
    writeChangedProject(out / "b");

    const CliRun same = diff(out, kProject, kProject);
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "");

    const CliRun text = diff(out, kProject, out / "b");
    EXPECT_EQ(text.exitCode, 1) << text.err;
    // The position changes from 3 to 4 and the name from button to one with quotes. Inside the
    // quoted values a quote is printed as \" and a backslash as \\, so the end of a value stays
    // clear.
    EXPECT_EQ(text.out, "DALI2_Access.xml DALI2_SetAccess_Rules 3 Position: \"3\" -> \"4\"\n"
                        "DALI2_Access.xml DALI2_SetAccess_Rules 3 Mnemonic: \"button\" -> \"say \\\"hi\\\" \\\\ there\"\n");

    // The JSON array read back by a JSON parser, a line per object.
    const CliRun json = diff(out, kProject, out / "b", "--json");
    EXPECT_EQ(json.exitCode, 1) << json.err;
    writeBytes(out / "diff.json", json.out);
    // With node -e the first argument after the script is process.argv[1], here the path of the
    // saved JSON. Joining the fields with "|" shows the decoded values, so the quotes and the
    // backslash are back to single characters.
    const std::string parse =
        "node -e 'for (const d of JSON.parse(require(\"fs\").readFileSync(process.argv[1], \"utf8\")))"
        " console.log([d.file, d.grid, d.row, d.column, d.old, d.new].join(\"|\"))' " +
        shellQuoted(out / "diff.json") + " >" + shellQuoted(out / "parsed");
    ASSERT_EQ(std::system(parse.c_str()), 0) << json.out;
    EXPECT_EQ(readBytes(out / "parsed"), "DALI2_Access.xml|DALI2_SetAccess_Rules|3|Position|3|4\n"
                                         "DALI2_Access.xml|DALI2_SetAccess_Rules|3|Mnemonic|button|say \"hi\" \\ there\n");

    const CliRun none = diff(out, kProject, kProject, "--json");
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(none.out, "[]\n");
}

TEST(CliDiff, ProjectAgainstTheImageItWasLoadedAs) {
    TempDir out;
    writeChangedProject(out / "b");
    // The -o option keeps the built image out of the fixture folder.
    const CliRun build = runCli(out, "build " + shellQuoted(kProject) + " -o " + shellQuoted(out / "loaded.bin"));
    ASSERT_EQ(build.exitCode, 0) << build.err;

    EXPECT_EQ(diff(out, kProject, out / "loaded.bin").exitCode, 0);
    const CliRun changed = diff(out, out / "loaded.bin", out / "b");
    EXPECT_EQ(changed.exitCode, 1) << changed.err;
    // The image is the old side here, so the change still reads 3 to 4. The line names bank.bin
    // and rule 2, where the comparison of two folders names the XML file and row 3.
    EXPECT_NE(changed.out.find("bank.bin rules 2 position: \"3\" -> \"4\"\n"), std::string::npos) << changed.out;
}

TEST(CliDiff, ExitTwoForWhatCannotBeCompared) {
    TempDir out;
    // In order: a path that does not exist, a folder against a lone XML file, two XML files, and
    // one operand where two are needed. Each must print its reason on standard error and leave
    // standard output empty.
    const std::string cases[] = {
        shellQuoted(kProject) + " " + shellQuoted(out / "missing"),
        shellQuoted(kProject) + " " + shellQuoted(kProject / "ParGen.xml"),
        shellQuoted(kProject / "ParGen.xml") + " " + shellQuoted(kProject / "DALI2_Access.xml"),
        shellQuoted(kProject), // a usage error
    };
    for (const std::string& args : cases) {
        const CliRun r = runCli(out, "diff " + args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_NE(r.err, "") << args;
    }
}

} // namespace
