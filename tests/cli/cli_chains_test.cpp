// telvari-cli chains: one line per enabled rule, or a Graphviz graph that dot can draw.
#include "../core/DaliRulesFile.h"
#include "CliRun.h"

#include <gtest/gtest.h>

namespace {

// Checks the rule chains the command prints for one small project in both output forms.
// writeChainsProject saves five functions and six rules, and both tests give that folder to
// runCli. The first test compares the plain text whole. The second feeds the dot form to Graphviz
// and looks for the labels in the drawn SVG.
void writeChainsProject(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    writeBytes(dir / "DALI2_Access.xml",
               rulesFile({{"Toggle", "No Condition", "1", "2", "hall &quot;east&quot; &lt;"},
                          {"Toggle", "No Condition", "1", "1", "stairs\\"},
                          {"Toggle", "No Condition", "1", "9", ""},
                          {"Toggle", "No Condition", "1", "", "spare"},
                          {"Toggle", "No Condition", "1", "x", ""}},
                         {{{"Function", "1"}}, {{"Function", "3"}}, {{"Enable", "N"}, {"Function", "4"}},
                          {{"Function", "0 - None"}}, {{"Function", "5"}}, {{"Function", "77"}}}));
}

} // namespace

TEST(CliChains, OneLinePerEnabledRule) {
    TempDir out;
    writeChainsProject(out / "P");
    const CliRun run = runCli(out, "chains " + shellQuoted(out / "P"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Functions 1 and 2 call each other, so the chain of rule 1 stops with "(loop)" instead of
    // running on. Rule 3 is disabled and gets no line, while rule 4 names no function and still
    // gets an empty one.
    EXPECT_EQ(run.out, "rule 1: 1 hall \"east\" < -> 2 stairs\\ (loop)\n"
                       "rule 2: 3 (missing 9)\n"
                       "rule 4:\n"
                       "rule 5: 5 (missing x)\n"
                       "rule 6: (missing 77)\n");

    // A missing folder and an unclosed XML root both exit 2.
    EXPECT_EQ(runCli(out, "chains " + shellQuoted(out / "none")).exitCode, 2);
    writeBytes(out / "P" / "DALI2_Access.xml", "<DALI2_Access>");
    EXPECT_EQ(runCli(out, "chains " + shellQuoted(out / "P")).exitCode, 2);
}

TEST(CliChains, DotGraphIsDrawnByGraphviz) {
    if (std::system("command -v dot >/dev/null 2>&1") != 0) GTEST_SKIP() << "graphviz's dot is not installed (scripts/setup installs it)";
    TempDir out;
    writeChainsProject(out / "P");
    const CliRun run = runCli(out, "chains --dot " + shellQuoted(out / "P"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The closing semicolon is part of each text, so "r1 -> f1;" cannot match an edge to f10. A
    // loop is drawn as two edges, and a missing function is still a target.
    for (const char* edge : {"r1 -> f1;", "f1 -> f2;", "f2 -> f1;", "r2 -> f3;", "f3 -> f9;", "r6 -> f77;"})
        EXPECT_NE(run.out.find(edge), std::string::npos) << edge;
    EXPECT_EQ(run.out.find("r3 "), std::string::npos); // rule 3 is off
    EXPECT_NE(run.out.find("f4 [label=\"4 spare\", color=gray"), std::string::npos); // nothing reaches it
    writeBytes(out / "chains.dot", run.out);
    const int drawn = std::system(("dot -Tsvg " + shellQuoted(out / "chains.dot") + " -o " +
                                   shellQuoted(out / "chains.svg") + " 2>" + shellQuoted(out / "dot.err"))
                                      .c_str());
    ASSERT_EQ(drawn, 0) << readBytes(out / "dot.err");
    EXPECT_EQ(readBytes(out / "dot.err"), ""); // no syntax warning either
    const std::string svg = readBytes(out / "chains.svg");
    // SVG is XML, so the quotes and the "<" of the first function's text come back as entities.
    for (const char* text : {"rule 1", "1 hall &quot;east&quot; &lt;", "2 stairs\\", "9 (missing)", "(missing x)"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;
}
