/*
 * Checks the way a grid takes out to a CSV file and back. The record reader is tested first on raw
 * text, then whole tables go through exportTable, readTable and applyImport. Reading and applying
 * are separate steps: readTable only gathers the new cells and the rejected lines, and applyImport
 * alone changes the grid. A rejected line costs only its own row, while a file that is no table
 * fails as a whole.
 */
#include "TableTesting.h"
#include "tables/Csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace telvari;
using namespace telvari::tables;
using namespace telvari::test;

namespace {

// Collects the records of a text that is expected to be free of faults; faultLine is needed for
// the call only.
std::vector<std::vector<std::string>> records(std::string_view text, char separator) {
    std::vector<std::vector<std::string>> out;
    long long faultLine = 0;
    EXPECT_EQ(forEachRecord(text, separator, [&](long long, std::vector<std::string>& f) {
        // The fields arrive by non-const reference, so a copy is kept that does not depend on what
        // happens to them afterwards.
        out.push_back(f);
        return true;
    }, faultLine), CsvFault::None);
    return out;
}

} // namespace

// All three line ends close a record: CR LF, LF and a lone CR. A last line without one still
// counts, and a blank line is a record with one empty field, not nothing.
TEST(Csv, ReadsQuotesSeparatorsAndLineBreaks) {
    const struct {
        std::string_view text;
        char separator;
        std::vector<std::vector<std::string>> expected;
    } cases[] = {
        {"a,b\r\nc,d\r\n", ',', {{"a", "b"}, {"c", "d"}}},
        {"\"a,b\",\"say \"\"hi\"\"\"\n", ',', {{"a,b", "say \"hi\""}}},
        {"\"two\r\nlines\",x\ny", ',', {{"two\r\nlines", "x"}, {"y"}}},
        {"a;b\rc;d", ';', {{"a", "b"}, {"c", "d"}}},
        {"a\t\tb\n\nc", '\t', {{"a", "", "b"}, {""}, {"c"}}},
        {"ab\"c,\"\"\n", ',', {{"ab\"c", ""}}},        // a quote inside a plain field is text
        {",\n", ',', {{"", ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(records(c.text, c.separator), c.expected) << c.text;

    // Only the first line counts, and only outside quotes: it has two semicolons there and no
    // comma, although commas are more frequent in the text as a whole. A line with no separator at
    // all falls back to the comma.
    EXPECT_EQ(detectSeparator("Enable;Type;\"a,b,c\"\nx,y,z,w"), ';');
    EXPECT_EQ(detectSeparator("Enable\tType\tMnemonic"), '\t');
    EXPECT_EQ(detectSeparator("Mnemonic"), ',');

    long long line = 0;
    const auto fault = [&line](std::string_view text) {
        return forEachRecord(text, ',', [](long long, std::vector<std::string>&) { return true; }, line);
    };
    EXPECT_EQ(fault("a\nb\n\"open\nstill"), CsvFault::OpenQuote);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(fault(std::string_view("a\n\"x\ny\"\nb\0c", 11)), CsvFault::NulByte);
    EXPECT_EQ(line, 4);
}

// Every grid of every page comes back identical, hidden columns and check boxes included:
// fully filled, and filled in its first rows only (the rows after them come back as a reset
// leaves them).
TEST(TableCodec, EveryGridOfEveryPageRoundTrips) {
    Pages p;
    for (const NamedTable& named : p.tables) {
        // -1 means every row; rowCount includes the header row 0, hence the - 1.
        for (const int filled : {-1, 3}) {
            GridTable t = named.table();
            const int rows = filled < 0 ? t.grid->rowCount() - 1 : filled;
            fill(t, rows, 0);
            // A copy is needed, because the import below writes into the very grid that t points
            // to.
            const Grid before = *t.grid;
            const std::string csv = exportTable(t);
            ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBF")) << named.name;
            // Different values in every row make a cell that the import forgets show up in the
            // comparison, also in the rows after the third.
            fill(t, t.grid->rowCount() - 1, 5); // something else everywhere
            const TableImport in = readTable(csv, t, "t.csv");
            // failure is a status that is true when nothing went wrong, so true here means the
            // file was read.
            ASSERT_TRUE(in.failure) << named.name << ": " << in.failure.error();
            for (const Rejection& r : in.rejected) ADD_FAILURE() << named.name << " line " << r.line << ": " << r.reason.error();
            applyImport(in, t);
            expectSameCells(*t.grid, before, named.name);
        }
    }
}

// A spreadsheet's own habits: semicolons or tabs, Windows-1252 without a mark, columns
// reordered or dropped, check boxes as y, 1, TRUE, no line of headers.
TEST(TableCodec, TakesWhatSpreadsheetsWrite) {
    Pages p;
    GridTable devices = daliDevicesTable(p.dali);
    // Row 3 starts with another level, so the "None" expected there must come from the file.
    p.dali.devices.setText(3, dali::DevRecall, std::string(dali::kRecallLevels[2]));
    // The line that begins with # takes up no row: the record after it lands in row 1. Columns are
    // found by their keys, so Recall_Level may come before Enable.
    const TableImport in = readTable("Recall_Level;Enable\r\n#Recall;On\r\nrecall min-max level for switch ;y\r\n;TRUE\r\n"
                                     "None;0\r\n", devices, "d.csv");
    ASSERT_TRUE(in.failure) << in.failure.error();
    EXPECT_TRUE(in.rejected.empty());
    // Set between reading and applying: a column the file lacks must keep what the grid holds when
    // the import is applied.
    p.dali.devices.setText(1, dali::DevMinMax, "Y");
    applyImport(in, devices);
    const Grid& d = p.dali.devices;
    EXPECT_EQ(d.text(1, dali::DevRecall), dali::kRecallLevels[1]); // the item's own spelling
    EXPECT_EQ(d.text(1, dali::DevEnable), "Y");
    EXPECT_EQ(d.text(1, dali::DevMinMax), "Y"); // a dropped column keeps its cells
    EXPECT_EQ(d.text(2, dali::DevRecall), "");
    EXPECT_EQ(d.text(2, dali::DevEnable), "Y");
    EXPECT_EQ(d.text(3, dali::DevEnable), "N");
    EXPECT_EQ(d.text(3, dali::DevRecall), "None");
    EXPECT_EQ(d.text(4, dali::DevRecall), "None"); // after the file: as a reset leaves it
    EXPECT_EQ(d.text(4, dali::DevEnable), "N");

    GridTable functions = daliFunctionsTable(p.dali);
    // The byte E9 followed by a blank is not valid UTF-8, so the text is taken as Windows-1252,
    // where E9 is é and 80 is the euro sign. Both must reach the grid as UTF-8.
    const TableImport cp = readTable("Mnemonic\tFunction\nCaf\xE9 \x80\tToggle\n", functions, "f.csv");
    ASSERT_TRUE(cp.failure) << cp.failure.error();
    applyImport(cp, functions);
    EXPECT_EQ(p.dali.functions.text(1, dali::FunMnemonic), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(p.dali.functions.text(1, dali::FunFunction), "Toggle");

    GridTable rules = daliRulesTable(p.dali);
    const TableImport r = readTable("Enable,Mnemonic\nfalse,off\n1,on\n", rules, "r.csv");
    applyImport(r, rules);
    // This Enable column is read through its checked state, not as a "Y" or "N" text.
    EXPECT_FALSE(p.dali.rules.checked(1, dali::RuleEnable));
    EXPECT_TRUE(p.dali.rules.checked(2, dali::RuleEnable));
    EXPECT_EQ(p.dali.rules.text(2, dali::RuleMnemonic), "on");
}

// Lines that cannot be taken are named with their reason before anything changes; what is
// taken leaves the rejected rows as they were.
TEST(TableCodec, RejectedLinesAreListedAndTheRestCanBeTaken) {
    Pages p;
    GridTable devices = daliDevicesTable(p.dali);
    // Each early line has its own fault: an unknown column in the header, an item not in the list,
    // too few fields, and a check box text that is neither yes nor no.
    std::string csv = "Enable,Min_Max_Value,Recall_Level,Colour\n"
                      "Y,N,Bogus,red\n"
                      "Y,N\n"
                      "maybe,N,None,\n";
    for (int i = 4; i <= 70; ++i) csv += "Y,Y,None,\n";
    const Grid before = p.dali.devices;
    const TableImport in = readTable(csv, devices, "d.csv");
    ASSERT_TRUE(in.failure);
    expectSameCells(p.dali.devices, before, "read only");
    std::vector<std::pair<long long, long long>> lines;
    for (const Rejection& r : in.rejected) lines.emplace_back(r.line, r.lastLine);
    const std::vector<std::pair<long long, long long>> expected = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {66, 71}};
    EXPECT_EQ(lines, expected);
    EXPECT_NE(in.rejected[0].reason.error().find("Colour"), std::string::npos);
    EXPECT_NE(in.rejected[1].reason.error().find("Bogus"), std::string::npos);
    EXPECT_NE(in.rejected[4].reason.error().find("64"), std::string::npos);

    applyImport(in, devices);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(p.dali.devices.text(r, dali::DevEnable), "N") << r;
    for (int r = 4; r <= 64; ++r) EXPECT_EQ(p.dali.devices.text(r, dali::DevMinMax), "Y") << r;
}

// Files that are no table of the grid are refused whole with their reason; nothing changes.
TEST(TableCodec, BadFilesAreRefusedWhole) {
    Pages p;
    GridTable functions = daliFunctionsTable(p.dali);
    std::string millionLines = "Mnemonic\n";
    for (int i = 0; i < 1'000'000; ++i) millionLines += "m\n";
    // One cell of 1,048,576 characters, to show that a long line alone is no reason to refuse a
    // file.
    const std::string longLine = "Mnemonic\n" + std::string(1 << 20, 'x') + "\n";
    const struct {
        std::string name;
        std::string bytes;
        std::string reason; // empty: the file imports
    } cases[] = {
        {"empty", "", "empty"},
        {"blanks and a mark", "\xEF\xBB\xBF \r\n", "empty"},
        {"NUL byte", std::string("Mnemonic\nab\0c\n", 13), "NUL"},
        {"open quote", "Mnemonic\n\"never closed\n", "never closed"},
        {"unknown keys", "Colour,Size\nred,1\n", "none of the grid's columns"},
        {"key twice", "Mnemonic,Mnemonic\na,b\n", "twice"},
        {"too large", std::string(kMaxTableBytes + 1, 'a'), "larger"},
        {"a million lines", millionLines, ""},
        {"a line of 1 MB", longLine, ""},
    };
    for (const auto& c : cases) {
        const TableImport in = readTable(c.bytes, functions, "f.csv");
        if (c.reason.empty()) {
            EXPECT_TRUE(in.failure) << c.name;
            continue;
        }
        ASSERT_FALSE(in.failure) << c.name;
        EXPECT_NE(in.failure.error().find(c.reason), std::string::npos) << c.name << ": " << in.failure.error();
        EXPECT_NE(in.failure.error().find("f.csv"), std::string::npos) << c.name;
        const Grid before = p.dali.functions;
        // Applying a failed import must be harmless, so a caller that does so anyway loses
        // nothing.
        applyImport(in, functions);
        expectSameCells(p.dali.functions, before, c.name);
    }
    // The million lines are one run of lines beyond the grid.
    const TableImport many = readTable(millionLines, functions, "f.csv");
    ASSERT_EQ(many.rejected.size(), 1u);
    EXPECT_EQ(many.rejected[0].line, 2 + dali::kFunctionRows);
    EXPECT_EQ(many.rejected[0].lastLine, 1'000'001);
}
