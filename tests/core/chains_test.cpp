// The chain of functions each access rule sets off, as the image compiler follows it.
#include "DaliRulesFile.h"
#include "TempDir.h"
#include "analysis/Chains.h"

#include <gtest/gtest.h>

using namespace telvari;
using analysis::ChainEnd;

namespace {

// Turns each reported rule into one line, "number: chain", so a whole result is compared as a
// single vector and a failure prints readable text. The number is the rule's row in the file, not
// its index in c.rules.
std::vector<std::string> chainLines(const analysis::FunctionChains& c) {
    std::vector<std::string> out;
    for (const analysis::RuleChain& r : c.rules)
        out.push_back(std::to_string(r.rule) + ": " + analysis::chainText(c, r));
    return out;
}

// Functions 1..n, each naming the next; the last names `last`.
std::vector<std::vector<std::string>> ring(int n, const std::string& last) {
    std::vector<std::vector<std::string>> f;
    // Next is the fourth cell. With n = 250, row 1 names "2", row 249 names "250", and row 250
    // gets `last`: "1" closes the ring, "0" ends the line.
    for (int i = 1; i <= n; ++i)
        f.push_back({"Toggle", "No Condition", "1", i == n ? last : std::to_string(i + 1), "m" + std::to_string(i)});
    return f;
}

} // namespace

TEST(FunctionChains, EachEnabledRuleFollowsItsNextFunctionsToTheirEnd) {
    TempDir dir;
    writeBytes(dir / "DALI2_Access.xml",
               rulesFile({{"Toggle", "No Condition", "1", "1", "self"},    // 1: a loop of one
                          {"Toggle", "No Condition", "1", "3", "a"},       // 2 -> 3
                          {"Toggle", "No Condition", "1", "0", "b"},       // 3: the end
                          {"Toggle", "No Condition", "1", "9", ""},        // 4 -> 9, an empty row
                          {"Toggle", "No Condition", "1", " x ", ""},      // 5 -> no number
                          {"Toggle", "No Condition", "1", "", "alone"},    // 6: nothing reaches it
                          {"", "No Condition", "1", "", "blank"}},         // 7: empty
                         {{{"Function", "1 - self"}},
                          {{"Function", "2"}},
                          {{"Enable", "N"}, {"Function", "6"}},            // off: 6 stays unreached
                          {{"Function", "4"}},
                          {{"Function", "5"}},
                          {{"Function", "0 - None"}},
                          {{"Function", "7"}},
                          {{"Enable", "yes"}, {"Function", "2"}},          // anything but N is on
                          {{"Function", "abc"}},
                          {{"Function", "251"}}}));
    const analysis::ChainsResult r = analysis::functionChains(dir.path());
    ASSERT_EQ(r.error, "");
    // The numbers jump from 2 to 4 because the switched-off rule is left out but keeps its number.
    // "0 - None" gives an empty chain, and " x " is reported trimmed. Rule 8 repeats the chain of
    // rule 2, so functions visited for one rule must not count as visited for the next.
    EXPECT_EQ(chainLines(r.chains), (std::vector<std::string>{"1: 1 self (loop)", "2: 2 a -> 3 b", "4: 4 (missing 9)",
                                                              "5: 5 (missing x)", "6: ", "7: (missing 7)",
                                                              "8: 2 a -> 3 b", "9: (missing abc)", "10: (missing 251)"}));
    // Function 6 is named only by the switched-off rule. Row 7 is unreached too, but it is empty
    // and so not listed.
    EXPECT_EQ(r.chains.unreached, std::vector<int>{6});
    // Indexes count the reported rules, so rules[2] is rule 4, whose function 4 points to the
    // empty row 9.
    EXPECT_EQ(r.chains.rules[0].end, ChainEnd::Loop);
    EXPECT_EQ(r.chains.rules[1].end, ChainEnd::Done);
    EXPECT_EQ(r.chains.rules[2].missing, "9");
}

TEST(FunctionChains, ChainsOfAllTwoHundredFiftyFunctions) {
    TempDir dir;
    // Rewrites the same file on each call and returns the chain by value, since the result it is
    // taken from ends with the call. at(0) throws if no rule was reported.
    const auto run = [&](const std::string& last, const std::string& start) {
        writeBytes(dir / "DALI2_Access.xml", rulesFile(ring(250, last), {{{"Function", start}}}));
        return analysis::functionChains(dir.path()).chains.rules.at(0);
    };
    const analysis::RuleChain loop = run("1", "1"); // 250 -> 1
    EXPECT_EQ(loop.end, ChainEnd::Loop);
    // A loop lists its functions once, without repeating the one that closes it: 250 entries, not
    // 251. The assert guards back() below, which needs a non-empty vector.
    ASSERT_EQ(loop.functions.size(), 250u);
    EXPECT_EQ(loop.functions.back(), 250);

    // The walk is 250, 1, 2 and so on to 249, so the second entry is 1.
    const analysis::RuleChain fromTheEnd = run("1", "250"); // enters the ring at its last function
    EXPECT_EQ(fromTheEnd.end, ChainEnd::Loop);
    EXPECT_EQ(fromTheEnd.functions.size(), 250u);
    EXPECT_EQ(fromTheEnd.functions[1], 1);

    const analysis::RuleChain line = run("0", "1");
    EXPECT_EQ(line.end, ChainEnd::Done);
    EXPECT_EQ(line.functions.size(), 250u);
}

// No rules file means an empty result without an error; a file that is there but cannot be used
// must report one.
TEST(FunctionChains, AbsentAndUnreadableFiles) {
    TempDir dir;
    const analysis::ChainsResult none = analysis::functionChains(dir.path());
    EXPECT_EQ(none.error, "");
    EXPECT_TRUE(none.chains.rules.empty());
    EXPECT_TRUE(none.chains.unreached.empty());

    // First a file with unclosed elements, then a well-formed one with the wrong root: both are
    // errors.
    writeBytes(dir / "DALI2_Access.xml", "<DALI2_Access><DALI2_Functions_Rules>");
    EXPECT_NE(analysis::functionChains(dir.path()).error, "");
    writeBytes(dir / "DALI2_Access.xml", "<Other/>");
    EXPECT_NE(analysis::functionChains(dir.path()).error, "");
}
