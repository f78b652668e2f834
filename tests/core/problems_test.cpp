// The collecting check: every problem of a project, and the first one of each file is what
// the page's OK (and `telvari-cli check`) says.
#include "DaliRulesFile.h"
#include "TablePageTesting.h"
#include "TempDir.h"
#include "analysis/Problem.h"
#include "analysis/ProjectRules.h"
#include "common/GridFill.h"
#include "pages/ProjectCheck.h"
#include "pages/dali/DaliAccess.h"
#include "pages/pargen/ParGen.h"
#include "pages/variants/BACnetAccess.h"
#include "pages/variants/CanopenPdo.h"
#include "pages/variants/KnxAccess.h"
#include "pages/variants/ModbusTcpMaster.h"
#include "pages/variants/PageRegistry.h"
#include "pages/variants/SnmpTrap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

using namespace telvari;
using analysis::Problem;
using analysis::Severity;

namespace {

namespace fs = std::filesystem;

// "code@row" of each problem of `file`, in order; warnings marked with a "~".
std::vector<std::string> placesIn(const std::vector<Problem>& problems, const std::string& file) {
    // The problems keep the order the collector gave them, so a comparison with this list checks
    // the order of the checks as well as their places. A function row that fails two steps shows
    // up as two entries with the same row number, and a problem that belongs to no row ends in
    // "@0".
    std::vector<std::string> out;
    for (const Problem& p : problems)
        if (p.file == file)
            out.push_back((p.severity == Severity::Warning ? "~" : "") + p.code + "@" + std::to_string(p.row));
    return out;
}

// Devices 0 to `count` - 1 ticked.
std::string devicesFile(int count) {
    // All 64 device keys are written, the ones from `count` up as "0". With 4, the keys 0 to 3
    // hold "1" and 4 to 63 hold "0", so an unticked device is stated in the file and not merely
    // absent.
    std::string xml = "<DALI_Access>";
    for (int n = 0; n < 64; ++n) {
        const std::string k = "DALI_ID_DEVICE_" + std::to_string(n);
        xml += "<" + k + ">" + (n < count ? "1" : "0") + "</" + k + ">";
    }
    return xml + "</DALI_Access>";
}

// Starts from a page as its constructor leaves it, lets `fill` set cells, and saves it under the
// file name its own definition gives, which is where the collector looks for it. The function
// returns void because ASSERT_TRUE needs that; a failed save leaves this helper but does not stop
// the calling test.
template <typename Page, typename Fill>
void savePage(const fs::path& dir, Fill fill) {
    Page page;
    fill(page);
    ASSERT_TRUE(page.save(dir / page.definition().fileName()));
}

// Uses the English texts, so that the tests can compare whole messages with literals.
std::vector<Problem> collect(const fs::path& dir) { return analysis::collectProblems(dir, test::englishTexts()); }

// Four keys are given refused values at once, and each must be listed: the check does not end at
// the first. The expected codes follow the order in which the page checks its keys, which is why
// 466 comes after 503.
TEST(CollectedProblems, SetCommunicationNamesEveryFailingKey) {
    TempDir dir;
    pargen::ParGen values;
    values.setText(pargen::BACnet_IP1, "300");
    values.setText(pargen::BACnet_IP3, "x");
    values.setText(pargen::BACnet_PORT, "10000");
    values.setText(pargen::DALI_CONSOLE_PORT, "10000");
    ASSERT_TRUE(values.save(dir / "ParGen.xml"));
    const std::vector<Problem> problems = collect(dir.path());
    EXPECT_EQ(placesIn(problems, "ParGen.xml"),
              (std::vector<std::string>{"ParGen.491@0", "ParGen.493@0", "ParGen.503@0", "ParGen.466@0"}));
    // The size is asserted fatally because the list comparison above lets the test go on, and
    // indexing an empty vector is undefined.
    ASSERT_FALSE(problems.empty());
    // These values have no table: the key's name stands in columnName, the grid name is empty, the
    // column is -1 and the row, as the places above show, is 0.
    EXPECT_EQ(problems[2].columnName, "BACnet_PORT");
    EXPECT_EQ(problems[2].grid, "");
    EXPECT_EQ(problems[2].column, -1);
}

// A refused value must not hide the later steps of its row, nor the rows after it, and the
// project-level warnings still follow. Only a step that needs the refused value itself is left
// out.
TEST(CollectedProblems, DaliChecksEveryRowAndSkipsOnlyStepsThatNeedARefusedValue) {
    TempDir dir;
    // With every device ticked no rule can draw a device-not-selected warning, so the list below
    // holds only what the rows themselves cause.
    writeBytes(dir / "DALI_Access.xml", devicesFile(64));
    writeBytes(dir / "DALI2_Access.xml",
               rulesFile({{"Toggle", "", "abc", ""},                       // no condition, no value
                          {"Toggle", "", "Short Press", "9"},              // no condition (the event's is not compared), next 9 of 2
                          },
                         {{{"Type", "Nothing"}, {"ChannelNumber", "99"}},   // two steps of one row
                          {},                                               // passes
                          {{"Position", "2000"}, {"Function", "7"}},       // a row OK never reaches
                          {{"Enable", "N"}, {"ChannelNumber", "99"}}}));    // switched off
    const std::vector<Problem> problems = collect(dir.path());
    const std::string f = "DALI2_Access.DALI2_Functions_Rules.", r = "DALI2_Access.DALI2_SetAccess_Rules.";
    // Functions come before rules, and each table goes row by row. Function 1 fails on condition
    // and value, function 2 on condition and next function, rule 1 on type and channel, rule 3 on
    // position and function; rule 2 passes and rule 4 is off, so neither has a page problem. In
    // the project part function 2 is named for its next function 9, and rule 3 for function 7, as
    // only two functions are filled.
    EXPECT_EQ(placesIn(problems, "DALI2_Access.xml"),
              (std::vector<std::string>{f + "2550@1", f + "2551@1", f + "2550@2", f + "2552@2", r + "2529@1",
                                        r + "2531@1", r + "2553@3", r + "2535@3",
                                        // and what only the project as a whole shows
                                        "~project.next-function-empty@2", "~project.overlap@2",
                                        "~project.rule-function-empty@3"}));
    // Searched by the end of the code, since page and grid names stand before the number.
    const auto at = std::find_if(problems.begin(), problems.end(), [](const Problem& p) { return p.code.ends_with(".2531"); });
    ASSERT_NE(at, problems.end());
    // The problem carries the column both as the grid's index and as its name, and its message has
    // the row number filled in.
    EXPECT_EQ(at->column, dali::RuleChannel);
    EXPECT_EQ(at->columnName, "ChannelNumber");
    EXPECT_EQ(at->message, "Set Access - Error Row 1!! Channel Number Must be Between 0 and 63");
}

// Covers the findings that need more than one row, table or file to see: chains of functions,
// rules naming functions, rules against ticked devices, and rules sharing bytes.
TEST(CollectedProblems, ProjectLevelProblemsOfTheDaliRules) {
    TempDir dir;
    writeBytes(dir / "DALI_Access.xml", devicesFile(4)); // devices 0 to 3 ticked
    // Functions: 1 -> 2 -> 1 loops; 3 is blank and named by 4; 5 names 300.
    writeBytes(dir / "DALI2_Access.xml",
               rulesFile({{"Toggle", "No Condition", "1", "2"},
                          {"Toggle", "No Condition", "1", "1"},
                          {"", "No Condition", "1", ""},
                          {"Toggle", "No Condition", "1", "3"},
                          {"Toggle", "No Condition", "1", "300"}},
                         {{{"Function", "3 - blank"}, {"Position", "10"}},
                          {{"Position", "10"}, {"ChannelNumber", "9"}},                           // shares 10, device 9 off
                          {{"DeviceSensor", "Sensor"}, {"Type", "Push Button"}, {"NumBytes", "2"}, {"Position", "1440"}},
                          {{"Enable", "yes"}, {"Position", "20"}},                                // counts as on
                          {{"DeviceSensor", "Sensor"}, {"Type", "Push Button"}, {"NumBytes", "2"}, {"Position", "19"},
                           {"ChannelNumber", "40"}}}));                                           // sensor: not compared
    const std::vector<Problem> problems = collect(dir.path());
    // The pages' own checks also report on this file, so the project-level entries are picked out
    // by their prefix; their relative order is kept.
    std::vector<std::string> project;
    for (const std::string& p : placesIn(problems, "DALI2_Access.xml"))
        if (p.find("project.") != std::string::npos) project.push_back(p);
    // Functions are walked first, then the loops, then the rules row by row. The loop 1 > 2 > 1 is
    // reported once, at its first function, not at both. Rule 2 shares position 10 with rule 1,
    // and its device 9 is not among 0 to 3. Rule 5 takes bytes 19 and 20 and so meets rule 4 at
    // 20, which also shows that "yes" leaves rule 4 switched on. Rule 5 is a sensor, so its
    // channel 40 draws no device warning.
    EXPECT_EQ(project, (std::vector<std::string>{
                           "~project.next-function-empty@4", "project.next-function-range@5", "~project.chain-loop@1",
                           "~project.rule-function-empty@1", "~project.device-not-selected@2", "~project.overlap@2",
                           "project.position-beyond@3", "~project.enable-value@4", "~project.overlap@5"}));
    // Gives the message of the first problem with this code, or an empty string when there is
    // none, which then fails the comparison instead of ending the test early.
    const auto message = [&](const std::string& code) {
        for (const Problem& p : problems)
            if (p.code == code) return p.message;
        return std::string();
    };
    // The loop's message repeats the starting function at the end to show where the chain closes.
    // For the position, two bytes from 1440 take 1440 and 1441, one more than the last allowed.
    EXPECT_EQ(message("project.chain-loop"), "The Next Functions of functions 1 > 2 > 1 form a loop.");
    EXPECT_EQ(message("project.position-beyond"),
              "Access rule 3: Position 1440 with 2 bytes reaches byte 1441, beyond the last position 1440.");
    EXPECT_EQ(message("project.enable-value"),
              "Enable holds \"yes\", which is neither Y nor N: the row counts as switched on.");
}

// Page problems and overlaps are found in the same run: a failing row does not keep later rows
// from being checked or compared.
TEST(CollectedProblems, TablePagesAreCheckedToTheEndAndTheirAreasCompared) {
    TempDir dir;
    using variants::KnxAccess;
    using variants::ModbusTcpMaster;
    using M = ModbusTcpMaster;
    savePage<KnxAccess>(dir.path(), [](KnxAccess& p) {
        const std::map<int, std::string> good = {{KnxAccess::Enable, "Y"},       {KnxAccess::SourceAdd, "1.1.1"},
                                                 {KnxAccess::DestGroup, "1/1/1"}, {KnxAccess::Apci, "Write"},
                                                 {KnxAccess::Priority, "Low"},    {KnxAccess::Format, "None"},
                                                 {KnxAccess::Position, "0"},      {KnxAccess::BitMode, "No"},
                                                 {KnxAccess::Length, "4"}};
        // Every row starts out valid with four bytes from position 0. The calls below change only
        // the cells they name, so each row differs from a good one by exactly what its comment
        // tells.
        for (int r = 1; r <= 4; ++r) test::setRow(p, 0, r, good);
        test::setRow(p, 0, 1, {{KnxAccess::SourceAdd, "bad"}, {KnxAccess::Length, "99"}}); // two steps
        test::setRow(p, 0, 2, {{KnxAccess::Position, "2"}});                              // bytes 2-5 meet row 3's
        test::setRow(p, 0, 3, {{KnxAccess::Position, "4"}, {KnxAccess::Enable, "y"}});    // off: "y" is not "Y"
        test::setRow(p, 0, 4, {{KnxAccess::Position, "5"}});                              // meets row 2 at 5
    });
    savePage<ModbusTcpMaster>(dir.path(), [](ModbusTcpMaster& p) {
        const std::map<int, std::string> read = {{M::RdEnable, "Y"},    {M::RdIp, "10.0.0.1"},   {M::RdPort, "502"},
                                                 {M::RdSlaveId, "1"},  {M::RdType, "Holding Register"},
                                                 {M::RdAddress, "0"},  {M::RdNPoint, "2"},       {M::RdPollTime, "100"},
                                                 {M::RdMaxError, "0"}, {M::RdPosition, "0"}};
        test::setRow(p, M::Read, 1, read);
        // Row 2 begins as a copy of row 1, which reads two registers, four bytes, at 0 to 3. Its
        // own position 3 lies inside that area, so the absence of an overlap below comes from its
        // missing type alone.
        test::setRow(p, M::Read, 2, read);
        test::setRow(p, M::Read, 2, {{M::RdType, ""}, {M::RdPosition, "3"}, {M::RdEnable, " y"}}); // no type: no size
    });
    const std::vector<Problem> problems = collect(dir.path());
    // Row 1 gives both its problems, but no overlap, although row 2 starts at byte 2. Row 3 is
    // switched off by its "y": it gets the warning about the value, and its bytes 4 to 7 are not
    // compared. What remains is row 2 with bytes 2 to 5 against row 4 with 5 to 8, reported at the
    // later row.
    EXPECT_EQ(placesIn(problems, "KNX_SetAccess.xml"),
              (std::vector<std::string>{"KNX_SetAccess.KNX_in_Write.2649@1", "KNX_SetAccess.KNX_in_Write.2658@1",
                                        "~project.enable-value@3", "~project.overlap@4"}));
    // Unlike the "y" of the KNX row, " y" does not keep this row from being checked: the empty
    // type is still reported, along with the warning about the value.
    EXPECT_EQ(placesIn(problems, "ModbusTCPM_SetAccess.xml"),
              (std::vector<std::string>{"ModbusTCPM_SetAccess.Modbus_Read.1142@2", "~project.enable-value@2"}));
    // The message names both rows, the page by its title, and the first byte they share: 5.
    for (const Problem& p : problems) {
        if (p.code == "project.overlap") {
            EXPECT_EQ(p.message, "Rows 2 and 4 of KNX Set Access both take byte 5 of the data array.");
        }
    }
}

// These are warnings only: the pages' own checks accept all the rows, so every expected entry
// carries the "~".
TEST(CollectedProblems, CanopenAndBacnetClientWarnings) {
    TempDir dir;
    using variants::BACnetAccess;
    using variants::CanopenPdo;
    savePage<CanopenPdo>(dir.path(), [](CanopenPdo& p) {
        test::setRow(p, CanopenPdo::Receive, 1,
                     {{CanopenPdo::RxCobId, "385"}, {CanopenPdo::RxDimension, "2"}, {CanopenPdo::RxAddB1, "0"},
                      {CanopenPdo::RxAddB1 + 1, "1"}, {CanopenPdo::RxTimeOut, "0"}}); // 0x181: free
        test::setRow(p, CanopenPdo::Receive, 2,
                     {{CanopenPdo::RxCobId, "128"}, {CanopenPdo::RxDimension, "1"}, {CanopenPdo::RxAddB1, "1"},
                      {CanopenPdo::RxTimeOut, "0"}}); // 0x080: free; byte 1 is row 1's
        test::setRow(p, CanopenPdo::Transmit, 1,
                     {{CanopenPdo::TxCobId, "1537"}, {CanopenPdo::TxDimension, "1"}, {CanopenPdo::TxAddB1, "1"},
                      {CanopenPdo::TxSendTime, "0"}}); // 0x601: reserved; the other direction's byte 1
    });
    // Row 2 is a full copy of row 1 with its position cleared afterwards, so the missing position
    // is the one thing that can set it apart.
    savePage<BACnetAccess>(dir.path(), [](BACnetAccess& p) {
        const std::map<int, std::string> read = {
            {BACnetAccess::RdEnable, "Y"},        {BACnetAccess::RdKey, "10.0.0.2"}, {BACnetAccess::RdObjectType, "Analog Input"},
            {BACnetAccess::RdInstance, "1"},      {BACnetAccess::RdProperty, "Present Value (85)"},
            {BACnetAccess::RdNByte, "4"},         {BACnetAccess::RdEnDest, "N"},     {BACnetAccess::RdPollTime, "1000"},
            {BACnetAccess::RdMaxErr, "0"},        {BACnetAccess::RdPosition, "Device 1"}};
        test::setRow(p, BACnetAccess::Read, 1, read);
        test::setRow(p, BACnetAccess::Read, 2, read);
        test::setRow(p, BACnetAccess::Read, 2, {{BACnetAccess::RdPosition, ""}});
    });
    const std::vector<Problem> problems = collect(dir.path());
    // The overlap is between the two receive rows: row 1 takes bytes 0 and 1, row 2 takes byte 1.
    // The transmit row also uses byte 1 but belongs to the other direction and is not compared.
    // The codes do not name the grid, so the "@1" of the reserved identifier means row 1 of the
    // transmit table.
    EXPECT_EQ(placesIn(problems, "PDO_CANopen.xml"),
              (std::vector<std::string>{"~project.overlap@2", "~project.cobid-reserved@1"}));
    EXPECT_EQ(placesIn(problems, "BACnet_Master_Access.xml"), (std::vector<std::string>{"~project.no-position@2"}));
}

// A file that cannot be read fully gets one project-level problem at row 0, next to whatever its
// readable part yields.
TEST(CollectedProblems, UnreadableFilesAreNamedAndWhatCouldBeReadIsChecked) {
    TempDir dir;
    // The last closing tag is cut off, so the XML is not well-formed and no key of the page is
    // reported on, just the file.
    writeBytes(dir / "ParGen.xml", "<Par_Gen><BACnet_IP1>1</BACnet_IP1");
    // The second row lacks a required attribute: the first is read and checked.
    writeBytes(dir / "KNX_SetAccess.xml",
               "<BACnet_to_KNX><KNX_in_Write><row Source_Address=\"bad\" Destination_Address=\"1/1/1\" APCI=\"Write\" "
               "Extended=\"N\" ReTest=\"N\" On_Change=\"N\" Poll_Time=\"0\" Position=\"0\" Bit_Mode=\"No\" Length=\"1\" "
               "Mnemonic=\"\"/><row/></KNX_in_Write></BACnet_to_KNX>");
    const std::vector<Problem> problems = collect(dir.path());
    EXPECT_EQ(placesIn(problems, "ParGen.xml"), (std::vector<std::string>{"project.unreadable@0"}));
    EXPECT_EQ(placesIn(problems, "KNX_SetAccess.xml"),
              (std::vector<std::string>{"KNX_SetAccess.KNX_in_Write.2649@1", "project.unreadable@0"}));
    // Project-level problems come after every page's.
    EXPECT_EQ(problems.back().code, "project.unreadable");
    // The KNX row's problem is first although ParGen.xml is unreadable too, because that finding
    // belongs to the project level and waits until the pages are done.
    EXPECT_EQ(problems[0].code, "KNX_SetAccess.KNX_in_Write.2649");
}

// ---- generated projects: the first collected problem of a file is what its page's OK says ----

const std::vector<std::string> kPool = {"",    "0",   "1",  "2",   "4",     "8",  "100", "255",
                                        "1440", "-1", "abc", "Y",  "N",     "y",  "None", "192.168.1.10",
                                        "1/2/3", "1.1.1", "M2", "1,2", "Int", "Coil Status", "Present Value (85)"};

// `items` must not be empty: the distribution includes both ends, and size() - 1 would wrap around
// to a huge index for an empty list.
std::string pick(std::mt19937& rng, const std::vector<std::string>& items) {
    return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(rng)];
}

// A cell from its column's list most of the time, else from the pool.
std::string cellFor(std::mt19937& rng, const Grid& grid, int c) {
    const std::vector<std::string>& items = grid.items(c);
    // A column without a list skips the draw and takes from the pool right away, which also keeps
    // pick() from getting an empty list. Valid values must be frequent, or nearly every row would
    // fail at its first step and the later ones would hardly be reached.
    if (!items.empty() && std::bernoulli_distribution(0.7)(rng)) return pick(rng, items);
    return pick(rng, kPool);
}

// Row 0 and column 0 are left alone. The row count is capped by the grid: 40 rows asked of a grid
// with a rowCount() of 13 fill rows 1 to 12. Rows beyond that stay as the page made them.
void fillRandom(std::mt19937& rng, Grid& grid, int rows) {
    for (int r = 1; r <= std::min(rows, grid.rowCount() - 1); ++r)
        for (int c = 1; c < grid.colCount(); ++c) grid.setText(r, c, cellFor(rng, grid, c));
}

// Writes one project folder from the generator's state. The order of the draws matters: another
// draw anywhere in here changes every project that follows for the same seed.
void generateProject(std::mt19937& rng, const fs::path& dir) {
    // Called anew for each grid, so the tables of one project differ in length, and 0 leaves a
    // table without filled rows.
    const auto rows = [&rng] { return std::uniform_int_distribution<int>(0, 12)(rng); };
    pargen::ParGen values;
    // Only edit fields get a random text, about one in seven; the others keep their defaults. If
    // most of them were replaced, the early keys would nearly always fail first.
    for (std::size_t k = 0; k < pargen::kKeyCount; ++k)
        if (pargen::kKeys[k].kind == pargen::Kind::Edit && std::bernoulli_distribution(0.15)(rng))
            values.setText(static_cast<pargen::Key>(k), pick(rng, kPool));
    values.setSelection(pargen::BACnet_Type, std::uniform_int_distribution<int>(0, 1)(rng));
    ASSERT_TRUE(values.save(dir / pargen::kFileName));

    dali::DaliAccess dali;
    fillRandom(rng, dali.functions, rows());
    fillRandom(rng, dali.rules, rows());
    // Runs after the random fill and over every rule row, so the tick set here is the one that
    // counts, also for rows left unfilled.
    for (int r = 1; r <= dali::kRuleRows; ++r) dali.rules.setChecked(r, dali::RuleEnable, std::bernoulli_distribution(0.8)(rng));
    ASSERT_TRUE(dali.saveRules(dir / dali::kRulesFile));

    for (const variants::VariantStep& step : variants::variantSteps()) {
        // A step may have no page to build; there is nothing to fill or save for it.
        if (!step.page) continue;
        const auto page = step.page();
        for (std::size_t g = 0; g < page->gridCount(); ++g) fillRandom(rng, page->grid(g), rows());
        ASSERT_TRUE(page->save(dir / page->definition().fileName()));
    }
}

// Compares two ways through the same checks: the collecting run, which goes on after a problem,
// and checkProject, which gives one message per file. If a step behaved differently while
// collecting, the first messages would part.
TEST(CollectedProblems, FirstCollectedProblemOfEachFileIsWhatOkSays) {
    const TextTable texts = test::englishTexts();
    // A fixed seed, so that a project number in a failure message leads to the same project on the
    // next run.
    std::mt19937 rng(35);
    int failing = 0, collected = 0;
    for (int project = 0; project < 40; ++project) {
        TempDir dir;
        generateProject(rng, dir.path());
        std::map<std::string, std::string> firstOf; // per file, the page check's first problem
        for (const Problem& p : analysis::collectProblems(dir.path(), texts)) {
            // Project-level findings are not something a page's OK says, so they would spoil the
            // comparison.
            if (p.code.starts_with("project.")) continue;
            ++collected;
            // try_emplace leaves an existing entry as it is, so the first message of each file
            // stays and later ones are merely counted.
            firstOf.try_emplace(p.file, p.message);
        }
        std::map<std::string, std::string> ok;
        for (const PageProblem& p : checkProject(dir.path(), texts)) ok[p.fileName] = p.message;
        failing += static_cast<int>(ok.size());
        // Comparing the whole maps also catches a file that fails in one way and passes in the
        // other.
        EXPECT_EQ(firstOf, ok) << "generated project " << project;
    }
    // The generator must give the check something to find, and more than one per file.
    EXPECT_GT(failing, 100);
    // Demands more than three problems per failing file on average; with about one each, the test
    // could not tell collecting from stopping at the first.
    EXPECT_GT(collected, 3 * failing);
}

// The same, page by page on its model, with many more rows than a project test can afford.
// A series of positions on a table page leaves each row the bytes it takes: registers two
// bytes each, bits packed from their start bit; no step from another column, or from a row
// whose cells name no size.
TEST(RowBytes, StepASeriesOfPositionsByEachRowsBytes) {
    using M = variants::ModbusTcpMaster;
    M page;
    const std::map<int, std::string> registers = {{M::RdType, "Holding Register"}, {M::RdNPoint, "3"}};
    // Three registers make six bytes in rows 1 and 3. Row 2's ten bits from bit 0 need two bytes.
    // Row 4 has a type but no number of points, and row 5 is not filled at all.
    test::setRow(page, M::Read, 1, registers);
    test::setRow(page, M::Read, 2, {{M::RdType, "Coil Status"}, {M::RdNPoint, "10"}, {M::RdBit, "0"}});
    test::setRow(page, M::Read, 3, registers);
    test::setRow(page, M::Read, 4, {{M::RdType, "Holding Register"}});
    test::setRow(page, M::Read, 1, {{M::RdPosition, "10"}});
    const int rows[] = {1, 2, 3, 4, 5};
    // Row 1 supplies the start value, and the function is asked for each row's step to the next.
    // An empty result makes the series fall back to its plain step.
    ASSERT_TRUE(fillSeries(page.grid(M::Read), rows, M::RdPosition,
                           [&](int row) { return analysis::rowBytes(page, M::Read, row, M::RdPosition); }));
    std::vector<std::string> positions;
    for (int r : rows) positions.push_back(page.grid(M::Read).text(r, M::RdPosition));
    // 10 + 6 bytes, + 2 bytes of bits, + 6 bytes; row 4 names no size, so the plain step (1).
    EXPECT_EQ(positions, (std::vector<std::string>{"10", "16", "18", "24", "25"}));
    // Row 1 does have a size, yet a column other than the position gets none, so a series in such
    // a column keeps its plain step.
    EXPECT_EQ(analysis::rowBytes(page, M::Read, 1, M::RdNPoint), std::nullopt);

    variants::KnxAccess knx;
    // Here the length is taken as bytes directly, without the doubling that registers get.
    test::setRow(knx, 0, 1, {{variants::KnxAccess::Position, "0"}, {variants::KnxAccess::Length, "4"},
                             {variants::KnxAccess::BitMode, "No"}});
    EXPECT_EQ(analysis::rowBytes(knx, 0, 1, variants::KnxAccess::Position), 4);
}

// Works on the page models without saving or loading, which makes up to 40 rows per grid and 30
// rounds per page affordable.
TEST(CollectedProblems, FirstFindingIsTheOkMessageOnEveryTablePage) {
    std::mt19937 rng(3535);
    for (const variants::VariantStep& step : variants::variantSteps()) {
        if (!step.page) continue;
        for (int round = 0; round < 30; ++round) {
            const auto page = step.page();
            for (std::size_t g = 0; g < page->gridCount(); ++g) fillRandom(rng, page->grid(g), 40);
            // The collecting run goes through all the rows and remembers its first message, while
            // Controllo_dati() returns the message OK would show. Both are empty optionals when
            // the page passes, so clean rounds are compared too. A new page per round keeps values
            // of the last one from leaking in.
            CheckRun all(CheckRun::Collect);
            page->check(all);
            const std::optional<CheckMessage> ok = page->Controllo_dati();
            ASSERT_EQ(all.first(), ok) << page->definition().fileName() << " round " << round;
        }
    }
}

} // namespace
