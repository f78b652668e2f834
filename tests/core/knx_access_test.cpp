/*
 * Tests the rule checks of the KnxAccess page and the way it reads and writes its XML file. The
 * check tests put rules into grid 0, spoil chosen cells and compare the error the page reports.
 * The file test goes the whole way round: XML text is written to a temporary folder, loaded into
 * the grid, saved over the same file and loaded again into a second page. A load that fails at a
 * later row must still leave the earlier rows in the grid.
 */
#include "TablePageTesting.h"
#include "TempDir.h"
#include "i18n/TextTable.h"
#include "pages/variants/KnxAccess.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::test;
using K = KnxAccess;

namespace {

// A rule that passes every step: two bytes at Position 10 to a three-level group address.
std::map<int, std::string> goodRule() {
    // Poll Time has no entry here and the rule still passes, because On Timer is N. Position 10
    // plus Length 2 gives 12, far below the limit of 1500, which leaves room for cases that change
    // only one of the two.
    return {{K::Enable, "Y"},     {K::SourceAdd, "1.1.20"}, {K::DestGroup, "1/2/3"}, {K::Apci, "write"},
            {K::Priority, "Low"}, {K::Format, "None"},      {K::Extended, "N"},      {K::OnTimer, "N"},
            {K::Position, "10"},  {K::BitMode, "No"},       {K::Length, "2"}};
}

} // namespace

// A rule can break several steps at once, and the first one met is reported: Position 1500 with
// Length 2 is also over the fit limit, yet the message expected is the one for Position.
TEST(KnxAccess, CheckSteps) {
    const std::string src = "!! [KNX in Write] Source Address must be a valid KNX Address (Ex. 1.1.20)";
    const std::string destInd = "!! [KNX in Write] Destination Address must be a valid KNX Address (Ex. 1.1.20)";
    // Used for destinations without a dot. The example in the message follows the form that was
    // typed, so "32/1" is answered with 1/2/3 and "230.240" with 1.1.20.
    const std::string destGroup = "!! [KNX in Write] Destination Address must be a valid KNX Address (Ex. 1/2/3)";
    const std::string apci = "!! [KNX in Write] APCI must be between 0 and 1023 or use the value Read or Write";
    // Left open at the end because the upper limit depends on Extended and Bit Mode; the cases
    // append 14, 255, 112 or 2040.
    const std::string length = "!! [KNX in Write] Length must be between 1 and ";
    const std::string fit = "!! [KNX in Write] Position plus Length must be minor or equal to 1500";
    // The message is kept without its "Error row 1" prefix, which the loop below adds.
    struct Case {
        std::map<int, std::string> change; // over the good rule
        std::string message;               // empty: passes
    };
    // With a bit mode the fit is counted in bits, against 1500 * 8 = 12000. Position 1496, bit 7
    // and Length 25 give 11968 + 7 + 25 = 12000 and pass; Position 1497 gives 12008 and fails.
    // Letter case matters for Priority but not for APCI, On Timer, Extended or the "No" of Bit
    // Mode. Blanks around an address are accepted, while a blank before "Read" is not.
    const Case cases[] = {
        {{}, ""},
        {{{K::SourceAdd, " 0.0.0 "}}, ""},
        {{{K::SourceAdd, "16.0.1"}}, src},
        {{{K::SourceAdd, "1/2/3"}}, src},
        {{{K::SourceAdd, "4660"}}, ""},
        // A text with a dot is an individual address: two parts are too few.
        {{{K::DestGroup, "230.240"}}, destInd},
        {{{K::DestGroup, " 15.15.255 "}}, ""},
        {{{K::DestGroup, "4660"}}, ""},
        {{{K::DestGroup, "0/0/0"}}, destGroup},
        {{{K::DestGroup, "32/1"}}, destGroup},
        {{{K::Apci, "1024"}}, apci},
        {{{K::Apci, "Read"}}, ""},
        {{{K::Apci, "READ"}}, ""},
        {{{K::Apci, "1023"}}, ""},
        {{{K::Apci, " Read"}}, apci},
        {{{K::Priority, "low"}}, "!! [KNX in Write] Priority must be System or Urgent or Normal or Low"},
        {{{K::Format, " "}}, "!! [KNX in Write] Format is not correct"},
        // The poll time counts only for rules sent on their timer.
        {{{K::PollTime, ""}}, ""},
        {{{K::OnTimer, "y"}, {K::PollTime, ""}}, "!! [KNX in Write] Poll Time must be between 1 and 100000000"},
        {{{K::OnTimer, "Y"}, {K::PollTime, "0"}}, "!! [KNX in Write] Poll Time must be between 1 and 100000000"},
        {{{K::OnTimer, "Y"}, {K::PollTime, "100000000"}}, ""},
        {{{K::Position, "1500"}}, "!! [KNX in Write] Position must be between 0 and 1499"},
        {{{K::Position, ""}}, "!! [KNX in Write] Position must be between 0 and 1499"},
        {{{K::BitMode, "8"}}, "!! [KNX in Write] Bit Mode must be \"No\" or between 0 and 7"},
        {{{K::BitMode, ""}}, "!! [KNX in Write] Bit Mode must be \"No\" or between 0 and 7"},
        {{{K::BitMode, "no"}}, ""},
        // Length limits: 14 and 255 bytes, in bit mode 112 and 2040 bits.
        {{{K::Length, "14"}}, ""},
        {{{K::Length, "15"}}, length + "14"},
        {{{K::Extended, "y"}, {K::Length, "255"}}, ""},
        {{{K::Extended, "Y"}, {K::Length, "256"}}, length + "255"},
        {{{K::Length, "0"}}, length + "14"},
        {{{K::BitMode, "3"}, {K::Length, "112"}}, ""},
        {{{K::BitMode, "3"}, {K::Length, "113"}}, length + "112"},
        {{{K::BitMode, "3"}, {K::Extended, "Y"}, {K::Length, "2040"}}, ""},
        {{{K::BitMode, "3"}, {K::Extended, "Y"}, {K::Length, "2041"}}, length + "2040"},
        // The data must fit in the 1500-byte array.
        {{{K::Position, "1499"}, {K::Length, "1"}}, ""},
        {{{K::Position, "1499"}, {K::Length, "2"}}, fit},
        {{{K::Position, "1496"}, {K::BitMode, "7"}, {K::Length, "25"}}, ""},
        {{{K::Position, "1497"}, {K::BitMode, "7"}, {K::Length, "25"}}, fit},
        {{{K::Position, "1499"}, {K::BitMode, "0"}, {K::Length, "8"}}, ""},
        {{{K::Position, "1499"}, {K::BitMode, "1"}, {K::Length, "8"}}, fit},
    };
    for (const Case& c : cases) {
        // A new page for each case keeps cells of an earlier case, such as a Poll Time, from
        // leaking into the next.
        K page;
        std::map<int, std::string> rule = goodRule();
        // Assignment replaces a cell of the good rule or adds one it lacks, as with Poll Time.
        for (const auto& [col, text] : c.change) rule[col] = text;
        setRow(page, 0, 1, rule);
        EXPECT_EQ(checkText(page), c.message.empty() ? "" : "Error row 1" + c.message) << "case " << (&c - cases);
    }
}

// One page is edited step by step, so each expectation builds on the edits above it and the order
// of the lines matters.
TEST(KnxAccess, ChecksEnabledRulesUpToTheFirstBlankSource) {
    const TextTable t = englishTexts();
    K page;
    std::map<int, std::string> bad = goodRule();
    bad[K::DestGroup] = "230.240";
    setRow(page, 0, 1, goodRule());
    setRow(page, 0, 2, bad);
    page.grid(0).setText(2, K::Enable, "N"); // a disabled rule with a bad address passes
    EXPECT_EQ(page.Controllo_dati(), std::nullopt);
    page.grid(0).setText(2, K::Enable, "y"); // Enable is compared exactly, after trimming
    EXPECT_EQ(page.Controllo_dati(), std::nullopt);
    page.grid(0).setText(2, K::Enable, " Y ");
    // Stops the test here if there is no error, since the next line dereferences the optional.
    ASSERT_TRUE(page.Controllo_dati());
    // The prefix up to and including the row number is 11 characters long.
    EXPECT_EQ(page.Controllo_dati()->format(t).substr(0, 11), "Error row 2");
    // Row 2 is still enabled and still bad, so a pass proves that the scan stopped at row 1 and
    // did not merely skip it.
    page.grid(0).setText(1, K::SourceAdd, " "); // the list ends above row 2
    EXPECT_EQ(page.Controllo_dati(), std::nullopt);
}

TEST(KnxAccess, LoadDefaultsRequiredAttributesAndSave) {
    const TextTable t = englishTexts();
    TempDir dir;
    const auto file = dir / "KNX_SetAccess.xml";
    // Every attribute that has no fallback: Source_Address to Length but Priority, Format,
    // On_Command and On_Timer, and Mnemonic.
    const std::string required = R"( Source_Address="1.1.1" Destination_Address="1/1/1" APCI="Write" Extended="N")"
                                 R"( ReTest="N" On_Change="Y" Poll_Time="" Position="0" Bit_Mode="No" Length="1" Mnemonic="m")";
    // Row 1 carries only the required attributes, row 2 adds the optional ones with an unknown
    // Priority, and row 3 has a Priority from the list. The comment behind the root element is
    // there to see whether saving keeps it.
    writeBytes(file, "<BACnet_to_KNX><KNX_in_Write><row" + required + "/><row" + required +
                         R"( Priority="Top" Enable="N" Format="Swap16" On_Command="Y" On_Timer="Y"/><row)" + required +
                         R"( Priority="Urgent"/></KNX_in_Write></BACnet_to_KNX><!--SW_VERSION = 1.707-->)");
    K page;
    ASSERT_TRUE(page.load(file));
    EXPECT_EQ(cells(page.grid(0), 1), (std::vector<std::string>{"Y", "1.1.1", "1/1/1", "Write", "Normal", "None", "N",
                                                                "N", "N", "Y", "N", "", "0", "No", "1", "m"}));
    EXPECT_EQ(cells(page.grid(0), 2), (std::vector<std::string>{"N", "1.1.1", "1/1/1", "Write", "Normal", "Swap16", "N",
                                                                "N", "Y", "Y", "Y", "", "0", "No", "1", "m"}))
        << "a priority outside the list reads as Normal";
    EXPECT_EQ(page.grid(0).text(3, K::Priority), "Urgent");

    ASSERT_TRUE(page.save(file));
    const std::string saved = readBytes(file);
    // The attributes in the order of the columns, the fallbacks written out.
    EXPECT_TRUE(saved.starts_with(
        "<BACnet_to_KNX><KNX_in_Write><row Enable=\"Y\" Source_Address=\"1.1.1\" Destination_Address=\"1/1/1\" "
        "APCI=\"Write\" Priority=\"Normal\" Format=\"None\" Extended=\"N\" ReTest=\"N\" On_Command=\"N\" "
        "On_Change=\"Y\" On_Timer=\"N\" Poll_Time=\"\" Position=\"0\" Bit_Mode=\"No\" Length=\"1\" Mnemonic=\"m\"/><row "))
        << saved;
    EXPECT_TRUE(saved.ends_with("</KNX_in_Write></BACnet_to_KNX><!--SW_VERSION = 1.707-->"));
    K back;
    ASSERT_TRUE(back.load(file));
    // Row 4 lies below the three loaded rows, so it must stay empty in both pages.
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(cells(back.grid(0), r), cells(page.grid(0), r)) << "row " << r;

    // Each of the eleven attributes without a fallback is required.
    for (const char* name : {"Source_Address", "Destination_Address", "APCI", "Extended", "ReTest", "On_Change",
                             "Poll_Time", "Position", "Bit_Mode", "Length", "Mnemonic"}) {
        std::string lacking = required;
        const std::size_t at = lacking.find(std::string(" ") + name + "=");
        // Cuts from the blank before the name to the closing quote: the inner find gives the
        // opening quote, the outer one the closing quote. For Length="1" that is 11 characters
        // with the leading blank. An empty value such as that of Poll_Time works too.
        lacking.erase(at, lacking.find('"', lacking.find('"', at) + 1) + 1 - at);
        writeBytes(file, "<BACnet_to_KNX><KNX_in_Write><row" + required + "/><row" + lacking +
                             "/></KNX_in_Write></BACnet_to_KNX>");
        K p;
        const Status s = p.load(file);
        ASSERT_FALSE(s) << name;
        EXPECT_EQ(s.text(t), "\"" + file.string() + "\": row 2 of KNX_in_Write has no attribute " + name);
        // The failed load keeps row 1, and nothing of the faulty row 2 reaches the grid.
        EXPECT_EQ(p.grid(0).text(1, K::Mnemonic), "m");
        EXPECT_EQ(p.grid(0).text(2, K::SourceAdd), "");
    }
}
