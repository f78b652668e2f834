/*
 * Tests the table page for CAN frames, which is a receive or a transmit page depending on the
 * Direction given to its constructor. The check tests start from a row known to pass, change a few
 * cells and compare the page's message, so a failure points at the changed cells. The other tests
 * look at the choices offered in the cells, and at loading and saving, where a missing attribute
 * and an empty one can give different results. Grid rows count from 1, and both pages use grid 0.
 */
#include "TablePageTesting.h"
#include "TempDir.h"
#include "i18n/TextTable.h"
#include "pages/variants/CanFrames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::test;
using C = CanFrames;

namespace {

// A frame that passes on either page: a standard identifier with two data bytes.
std::map<int, std::string> goodFrame(C::Direction d) {
    std::map<int, std::string> row = {{C::Enable, "Y"}, {C::CobId, "2047"}, {C::Type, C::kStandard}, {C::Dimension, "2"}};
    if (d == C::Receive) {
        // The receive page checks the timeout of each enabled frame, so the passing row needs a
        // value here.
        row[C::RxTimeOut] = "0";
        row[C::RxByte1] = "10";
        row[C::RxByte1 + 1] = "None";
    } else {
        // With the timer off the send time is not checked, so the passing row can leave TxTime
        // out.
        row[C::TxOnTimer] = "N";
        row[C::TxByte1] = "10";
        row[C::TxByte1 + 1] = "None";
    }
    return row;
}

} // namespace

// Lays the changes of each case over the passing frame, puts the result in row 1 and compares the
// whole message. An empty text means that the check passed.
TEST(CanFrames, CheckStepsOfBothPages) {
    struct Case {
        C::Direction page;
        std::map<int, std::string> change; // over the good frame
        const char* message;               // nullptr: passes
    };
    constexpr auto Rx = C::Receive;
    constexpr auto Tx = C::Transmit;
    // Held as int so that adding an offset gives the column of a later byte: RB + 7 is Byte8.
    constexpr int RB = C::RxByte1, TB = C::TxByte1;
    // The cases sit on both sides of each limit. A standard identifier ends at 2047, an extended
    // one at 536870911, which is 0x1FFFFFFF. Blanks around the type are ignored but its case is
    // not: " 2.0A (11 bits) " refuses 2048, while "2.0a (11 bits)" accepts it under the wider
    // range. Identifiers are read as decimal only, so "0x10" fails. Byte values end at 131 for
    // receive and at 511 for transmit.
    const Case cases[] = {
        {Rx, {}, nullptr},
        {Rx, {{C::CobId, "2048"}}, "!! CobID must be between 0 and 2047"},
        {Rx, {{C::CobId, "-1"}}, "!! CobID must be between 0 and 2047"},
        {Rx, {{C::Type, " 2.0A (11 bits) "}, {C::CobId, "2048"}}, "!! CobID must be between 0 and 2047"},
        {Rx, {{C::Type, C::kExtended}, {C::CobId, "536870911"}}, nullptr},
        {Rx, {{C::Type, C::kExtended}, {C::CobId, "536870912"}}, "!! CobID must be between 0x00000000 and 0x1FFFFFFF"},
        // Any other type, the empty one of a file without it included, is the 29-bit range.
        {Rx, {{C::Type, ""}, {C::CobId, "2048"}}, nullptr},
        {Rx, {{C::Type, "2.0a (11 bits)"}, {C::CobId, "2048"}}, nullptr},
        {Rx, {{C::CobId, "0x10"}}, "!! CobID must be between 0 and 2047"},
        {Rx, {{C::Dimension, "0"}}, "!! Dimension must be between 1 and 8"},
        {Rx, {{C::Dimension, "9"}}, "!! Dimension must be between 1 and 8"},
        {Rx, {{C::RxTimeOut, ""}}, "!! TimeOut must be between 0 and 100000000 milliseconds"},
        {Rx, {{C::RxTimeOut, "100000001"}}, "!! TimeOut must be between 0 and 100000000 milliseconds"},
        // Bytes beyond the dimension are not checked; the bytes within pass empty or "None".
        {Rx, {{RB + 2, "abc"}}, nullptr},
        {Rx, {{RB, " 131 "}, {RB + 1, ""}}, nullptr},
        {Rx, {{RB, "132"}}, "!! Byte1 must be between 0 and 131 or None"},
        {Rx, {{RB + 1, "none"}}, "!! Byte2 must be between 0 and 131 or None"},
        {Rx, {{C::Dimension, "8"}, {RB + 7, "-1"}}, "!! Byte8 must be between 0 and 131 or None"},

        {Tx, {}, nullptr},
        {Tx, {{C::CobId, "2048"}}, "!! CobID must be between 0 and 2047"},
        {Tx, {{C::Type, C::kExtended}, {C::CobId, "536870912"}}, "!! CobID must be between 0x00000000 and 0x1FFFFFFF"},
        {Tx, {{C::Dimension, ""}}, "!! Dimension must be between 1 and 8"},
        // The time counts only for frames sent on their timer.
        {Tx, {{C::TxTime, ""}}, nullptr},
        {Tx, {{C::TxOnTimer, "Y"}, {C::TxTime, ""}}, "!! Time must be between 0 and 100000000 milliseconds"},
        {Tx, {{C::TxOnTimer, " y "}, {C::TxTime, "100000001"}}, "!! Time must be between 0 and 100000000 milliseconds"},
        {Tx, {{C::TxOnTimer, "Y"}, {C::TxTime, "0"}}, nullptr},
        {Tx, {{TB, "511"}}, nullptr},
        {Tx, {{TB, "512"}}, "!! Byte1 must be between 0 and 511 or None"},
        {Tx, {{C::Dimension, "3"}, {TB + 2, "x"}}, "!! Byte3 must be between 0 and 511 or None"},
    };
    for (const Case& c : cases) {
        C page(c.page);
        std::map<int, std::string> row = goodFrame(c.page);
        for (const auto& [col, text] : c.change) row[col] = text;
        setRow(page, 0, 1, row);
        // The message follows the row number without a space, as in "Error row 1!! CobID must be
        // ...".
        const std::string expected = c.message ? std::string("Error row 1") + c.message : "";
        // The pointer difference gives the position of the case in the table, counted from 0.
        EXPECT_EQ(checkText(page), expected) << (c.page == Rx ? "receive" : "transmit") << " case " << (&c - cases);
    }
}

// Row 2 has a bad Dimension throughout. It is passed over while disabled, reported once enabled,
// and out of reach again when row 1 loses its CobID.
TEST(CanFrames, ChecksEnabledFramesUpToTheFirstBlankCobId) {
    const TextTable t = englishTexts();
    for (const C::Direction d : {C::Receive, C::Transmit}) {
        C page(d);
        std::map<int, std::string> bad = goodFrame(d);
        bad[C::Dimension] = "9";
        setRow(page, 0, 1, goodFrame(d));
        setRow(page, 0, 2, bad);
        page.grid(0).setText(2, C::Enable, "N");
        EXPECT_EQ(page.Controllo_dati(), std::nullopt);
        // A blank in front and a small letter still count as enabled.
        page.grid(0).setText(2, C::Enable, " y");
        // Asserted first, because the next line dereferences the optional.
        ASSERT_TRUE(page.Controllo_dati());
        EXPECT_EQ(page.Controllo_dati()->format(t), "Error row 2!! Dimension must be between 1 and 8");
        page.grid(0).setText(1, C::CobId, "");
        EXPECT_EQ(page.Controllo_dati(), std::nullopt) << "rows below the first empty CobID are not checked";
    }
}

TEST(CanFrames, ByteListsFollowTheArraySize) {
    const C receive(C::Receive), transmit(C::Transmit);
    // "None" and the numbers 0 to 131 make 1 + 132 = 133 entries.
    EXPECT_EQ(receive.grid(0).items(C::RxByte1 + 7).size(), 133u);
    EXPECT_EQ(receive.grid(0).items(C::RxByte1).front(), "None");
    EXPECT_EQ(receive.grid(0).items(C::RxByte1).back(), "131");
    EXPECT_EQ(transmit.grid(0).items(C::TxByte1).back(), "511");
    EXPECT_EQ(transmit.grid(0).items(C::Type), (std::vector<std::string>{C::kStandard, C::kExtended}));
}

TEST(CanFrames, LoadDefaultsOfEachPageAndSave) {
    TempDir dir;
    // Receive: only Enable and TimeOut have a fallback; a missing Type stays empty.
    const auto rx = dir / "CAN_Rec_Frames.xml";
    // The literal needs the delimiter x because the text holds )" after "29 bits", which would end
    // a plain raw string. The XML comment between the rows must not take up a grid row.
    writeBytes(rx, R"x(<Receive_Frames><row COBID="5" Byte3="7"/><!-- c --><row Enable="N" COBID="6" CAN_Type="2.0B (29 bits)" Dim="1" TimeOut="9" Mnemonic="m"/></Receive_Frames>)x");
    C receive(C::Receive);
    ASSERT_TRUE(receive.load(rx));
    // Enable and TimeOut were absent and come back as "Y" and "0"; the absent Type and Dim stay
    // empty.
    EXPECT_EQ(cells(receive.grid(0), 1),
              (std::vector<std::string>{"Y", "5", "", "", "0", "", "", "7", "", "", "", "", "", ""}));
    EXPECT_EQ(cells(receive.grid(0), 2),
              (std::vector<std::string>{"N", "6", C::kExtended, "1", "9", "", "", "", "", "", "", "", "", "m"}));
    ASSERT_TRUE(receive.save(rx));
    // Saving writes every attribute, empty ones too, so the fallback values of row 1 are now
    // stored in the file. The XML comment between the rows is gone, and the version comment
    // follows the root element.
    EXPECT_EQ(readBytes(rx),
              R"x(<Receive_Frames><row Enable="Y" COBID="5" CAN_Type="" Dim="" TimeOut="0" Byte1="" Byte2="" Byte3="7")x"
              R"x( Byte4="" Byte5="" Byte6="" Byte7="" Byte8="" Mnemonic=""/><row Enable="N" COBID="6" CAN_Type="2.0B (29 bits)")x"
              R"x( Dim="1" TimeOut="9" Byte1="" Byte2="" Byte3="" Byte4="" Byte5="" Byte6="" Byte7="" Byte8="" Mnemonic="m"/>)x"
              R"x(</Receive_Frames><!--SW_VERSION = 1.000-->)x");

    // Transmit: Type 2.0A, OnChange "Y", OnCMD and OnTimer "N"; Time "0" only on a timer.
    const auto tx = dir / "CAN_Send_Frames.xml";
    // Row 2 lacks Time while row 3 has it empty. Only the missing one is filled in, although both
    // rows are on the timer.
    writeBytes(tx, R"x(<Transmit_Frames><row COBID="1"/><row COBID="2" OnTimer="Y"/><row COBID="3" OnTimer="Y" Time=""/>)x"
                   R"x(<row COBID="4" OnChange="N" OnCMD="Y" Time="50"/></Transmit_Frames>)x");
    C transmit(C::Transmit);
    ASSERT_TRUE(transmit.load(tx));
    const std::vector<std::string> noBytes(8, "");
    // Completes a row: the 8 cells given, 8 empty bytes and an empty mnemonic, 17 cells in all.
    const auto txRow = [&](std::vector<std::string> head) {
        head.insert(head.end(), noBytes.begin(), noBytes.end());
        head.push_back("");
        return head;
    };
    EXPECT_EQ(cells(transmit.grid(0), 1), txRow({"Y", "1", C::kStandard, "", "Y", "N", "N", ""}));
    EXPECT_EQ(cells(transmit.grid(0), 2), txRow({"Y", "2", C::kStandard, "", "Y", "N", "Y", "0"}));
    EXPECT_EQ(cells(transmit.grid(0), 3), txRow({"Y", "3", C::kStandard, "", "Y", "N", "Y", ""})) << "a stored Time stays";
    // The stored 50 is kept even though this frame is not on the timer.
    EXPECT_EQ(cells(transmit.grid(0), 4), txRow({"Y", "4", C::kStandard, "", "N", "Y", "N", "50"}));
    ASSERT_TRUE(transmit.save(tx));
    C back(C::Transmit);
    ASSERT_TRUE(back.load(tx));
    // Goes one row past the four stored ones, to see that nothing extra was saved.
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(cells(back.grid(0), r), cells(transmit.grid(0), r)) << "row " << r;
    EXPECT_TRUE(readBytes(tx).starts_with(R"x(<Transmit_Frames><row Enable="Y" COBID="1" CAN_Type="2.0A (11 bits)" Dim="")x"
                                          R"x( OnChange="Y" OnCMD="N" OnTimer="N" Time="" Byte1=")x"));
}
