/*
 * Tests the CANopen pages for PDO and SDO tables, each of which holds two grids. The check tests
 * fill row 1 of one grid and compare the message, whose bracketed part names the grid at fault.
 * The PDO tests also cover where a list ends and which grid is checked first. The SDO page takes a
 * client or server role, which decides its columns and limits. The file tests compare saved bytes
 * exactly, then load them again; for PDO they also load files with a missing attribute or too many
 * rows.
 */
#include "TablePageTesting.h"
#include "TempDir.h"
#include "i18n/TextTable.h"
#include "pages/variants/CanopenPdo.h"
#include "pages/variants/CanopenSdo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::test;
using P = CanopenPdo;
using S = CanopenSdo;

namespace {

// A receive PDO of two bytes that passes, and the same columns on the transmit grid.
std::map<int, std::string> goodPdo(P::Grids g) {
    // The receive constants serve both grids, because the identifier, Dimension and address
    // columns have the same positions in each. Only the time column is picked by grid, and int{}
    // gives both choices the key type of the map.
    return {{P::RxCobId, "513"}, {P::RxDimension, "2"}, {P::RxAddB1, "0"}, {P::RxAddB1 + 1, "1"},
            {g == P::Receive ? int{P::RxTimeOut} : int{P::TxSendTime}, "0"}};
}

} // namespace

// Each case changes the passing PDO in row 1 of one grid, while the other grid stays empty and
// adds no message.
TEST(CanopenPdo, CheckStepsOfBothGrids) {
    struct Case {
        P::Grids grid;
        std::map<int, std::string> change;
        const char* message; // nullptr: passes
    };
    const int B = P::RxAddB1;
    // Unlike the CAN frame bytes, an address within the Dimension may not be empty. With Dimension
    // 8 the passing row fills bytes 1 and 2 and the case adds 3 to 7, so Byte8 is the first one
    // missing and is the one reported. The time limits differ by grid: 65535 for the receive
    // TimeOut, 100000000 for the transmit Send Time. On Change is not checked, so "maybe" passes.
    const Case cases[] = {
        {P::Receive, {}, nullptr},
        {P::Receive, {{B + 1, ""}}, "!! [Receive PDO] Address Byte2 must be between 0 and 1439"},
        {P::Receive, {{B + 2, ""}}, nullptr}, // beyond the Dimension: not checked
        {P::Receive, {{P::RxCobId, "2047"}}, nullptr},
        {P::Receive, {{P::RxCobId, "2048"}}, "!! [Receive PDO] COB-ID must be between 0x000 and 0x7FF"},
        {P::Receive, {{P::RxCobId, "0x201"}}, "!! [Receive PDO] COB-ID must be between 0x000 and 0x7FF"},
        {P::Receive, {{P::RxDimension, "9"}}, "!! [Receive PDO] Dimension must be between 1 and 8"},
        {P::Receive, {{P::RxDimension, "0"}}, "!! [Receive PDO] Dimension must be between 1 and 8"},
        {P::Receive, {{P::RxDimension, "8"}, {B + 2, "2"}, {B + 3, "3"}, {B + 4, "4"}, {B + 5, "5"}, {B + 6, "6"}},
         "!! [Receive PDO] Address Byte8 must be between 0 and 1439"},
        {P::Receive, {{B, "1439"}}, nullptr},
        {P::Receive, {{B, "1440"}}, "!! [Receive PDO] Address Byte1 must be between 0 and 1439"},
        {P::Receive, {{P::RxTimeOut, "65535"}}, nullptr},
        {P::Receive, {{P::RxTimeOut, "65536"}}, "!! [Receive PDO] TimeOut must be between 0 and 65535"},
        {P::Transmit, {}, nullptr},
        {P::Transmit, {{P::TxCobId, "-1"}}, "!! [Transmit PDO] COB-ID must be between 0x000 and 0x7FF"},
        {P::Transmit, {{P::TxDimension, "x"}}, "!! [Transmit PDO] Dimension must be between 1 and 8"},
        {P::Transmit, {{B + 1, "1440"}}, "!! [Transmit PDO] Address Byte2 must be between 0 and 1439"},
        {P::Transmit, {{P::TxSendTime, "100000000"}}, nullptr},
        {P::Transmit, {{P::TxSendTime, "100000001"}}, "!! [Transmit PDO] Send Time must be between 0 and 100000000"},
        {P::Transmit, {{P::TxOnChange, "maybe"}}, nullptr},
    };
    for (const Case& c : cases) {
        // A new page for each case, so that no cells remain from the case before.
        P page;
        std::map<int, std::string> row = goodPdo(c.grid);
        for (const auto& [col, text] : c.change) row[col] = text;
        setRow(page, c.grid, 1, row);
        EXPECT_EQ(checkText(page), c.message ? std::string("Error row 1") + c.message : "") << "case " << (&c - cases);
    }
}

// Both grids hold a bad row, but the one in the receive grid lies below a blank row and is not
// reached at first. So the transmit error shows until row 2 of the receive grid gets an
// identifier.
TEST(CanopenPdo, ListEndsAtTheFirstBlankCobIdReceiveGridFirst) {
    P page;
    std::map<int, std::string> bad = goodPdo(P::Receive);
    bad[P::RxDimension] = "9";
    setRow(page, P::Receive, 1, goodPdo(P::Receive));
    setRow(page, P::Receive, 3, bad); // below the blank COB-ID of row 2
    setRow(page, P::Transmit, 1, goodPdo(P::Transmit));
    setRow(page, P::Transmit, 2, bad);
    EXPECT_EQ(checkText(page), "Error row 2!! [Transmit PDO] Dimension must be between 1 and 8");
    // Row 2 now has an identifier but no Dimension, so it is itself the first error. The message
    // names row 2, not the bad row 3, and comes before the one from the transmit grid.
    page.grid(P::Receive).setText(2, P::RxCobId, "100");
    EXPECT_EQ(checkText(page), "Error row 2!! [Receive PDO] Dimension must be between 1 and 8") << "row 2 now is in the list";
}

// Saves both grids, compares the exact bytes, loads them back, then takes one attribute out to see
// how loading fails and what remains in the grids.
TEST(CanopenPdo, FileLayoutWithVersionCommentAndEveryAttributeRequired) {
    TempDir dir;
    const auto file = dir / "PDO_CANopen.xml";
    P page;
    setRow(page, P::Receive, 1, goodPdo(P::Receive));
    page.grid(P::Receive).setText(1, P::RxMnemonic, "in");
    setRow(page, P::Transmit, 1, goodPdo(P::Transmit));
    page.grid(P::Transmit).setText(1, P::TxOnChange, "Y");
    // Row 2 has no COB-ID, so the list ends there and this row must not appear in the saved text.
    page.grid(P::Transmit).setText(3, P::TxCobId, "9"); // below a blank: not saved
    ASSERT_TRUE(page.save(file));
    // The first ten attributes are the same in both lists, so one text serves for both; only the
    // time, On_Change and Mnemonic parts differ.
    const std::string rx = R"(<row COB-ID="513" Dimension="2" Address_B1="0" Address_B2="1" Address_B3="" )"
                           R"(Address_B4="" Address_B5="" Address_B6="" Address_B7="" Address_B8="" )";
    const std::string saved = "<PDO_CANopen><Receive_PDO>" + rx + R"(TimeOut="0" Mnemonic="in"/></Receive_PDO>)" +
                              "<Transmit_PDO>" + rx + R"(Send_Time="0" On_Change="Y" Mnemonic=""/></Transmit_PDO>)" +
                              "</PDO_CANopen><!--SW_VERSION = 1.000-->";
    EXPECT_EQ(readBytes(file), saved);

    P again;
    ASSERT_TRUE(again.load(file));
    EXPECT_EQ(again.grid(P::Transmit).text(1, P::TxOnChange), "Y");
    EXPECT_EQ(again.grid(P::Receive).text(1, P::RxMnemonic), "in");

    std::string lacking = saved;
    // 14 is the length of the removed text: a blank, the 9 letters of Send_Time, the equals sign
    // and "0" with its quotes.
    lacking.replace(lacking.find(R"( Send_Time="0")"), 14, "");
    writeBytes(file, lacking);
    // Loads into the page that already holds the full data, so an emptied cell afterwards shows
    // that the page was reset first.
    const Status s = again.load(file);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.text(englishTexts()), "\"" + file.string() + "\": row 1 of Transmit_PDO has no attribute Send_Time");
    // The receive list comes earlier in the file and was complete, so its row is kept although the
    // load as a whole fails.
    EXPECT_EQ(again.grid(P::Receive).text(1, P::RxCobId), "513");
    EXPECT_EQ(again.grid(P::Transmit).text(1, P::TxCobId), "") << "the lacking row is left as reset";
}

TEST(CanopenPdo, MoreRowsThanTheGridHoldsMakeTheFileUnreadable) {
    TempDir dir;
    const auto file = dir / "PDO_CANopen.xml";
    std::string rows;
    // One row more than the grid holds. The identifiers run from 1 to 31, so each equals its row
    // number.
    for (int i = 0; i < 31; ++i)
        rows += R"(<row COB-ID=")" + std::to_string(i + 1) +
                R"(" Dimension="1" Address_B1="0" Address_B2="" Address_B3="" Address_B4="" Address_B5="" )"
                R"(Address_B6="" Address_B7="" Address_B8="" TimeOut="0" Mnemonic=""/>)";
    writeBytes(file, "<PDO_CANopen><Receive_PDO>" + rows + "</Receive_PDO><Transmit_PDO/></PDO_CANopen>");
    P page;
    const Status s = page.load(file);
    // The load reports failure, yet the first 30 rows are in the grid, as the last expectation
    // shows.
    ASSERT_FALSE(s);
    EXPECT_EQ(s.text(englishTexts()),
              "\"" + file.string() + "\" holds 31 rows in Receive_PDO, more than the 30 this page can hold; the rows "
                                     "beyond are not shown");
    EXPECT_EQ(page.grid(P::Receive).text(30, P::RxCobId), "30");
}

// Here each case carries a complete row instead of changes, because the columns differ between
// client and server and between the client's two grids.
TEST(CanopenSdo, CheckStepsOfTheClientAndServerGrids) {
    struct Case {
        S::Role role;
        S::Grids grid;
        std::map<int, std::string> row;
        const char* message; // nullptr: passes
    };
    using R = S::Role;
    // Client read row of the edge cases: ID Device 5, Index 24576, SubIndex 0, N Byte 2,
    // Poll Time 1000, Add Byte1 0, Add Byte2 1.
    const std::map<int, std::string> client = {{S::ClDevice, "5"}, {S::ClIndex, "24576"}, {S::ClSubIndex, "0"},
                                               {S::ClNByte, "2"},  {S::ClPollTime, "1000"}, {S::ClAddByte1, "0"},
                                               {S::ClAddByte1 + 1, "1"}};
    std::map<int, std::string> clientWrite = client; // its address bytes lie one column further right
    // The "0" at ClAddByte1 stays in the row. In the write grid that column holds On Change, which
    // the check ignores, as the case with "?" shows.
    clientWrite.erase(S::ClAddByte1 + 1);
    clientWrite[S::CwAddByte1] = "0";
    clientWrite[S::CwAddByte1 + 1] = "1";
    const std::map<int, std::string> server = {{S::SvIndex, "8192"}, {S::SvSubIndex, "1"}, {S::SvNByte, "4"},
                                               {S::SvAddByte1, "0"}, {S::SvAddByte1 + 1, "1"},
                                               {S::SvAddByte1 + 2, "2"}, {S::SvAddByte1 + 3, "3"}};
    // Both maps are taken by value, so the base rows stay unchanged and can be used again by the
    // next case.
    const auto with = [](std::map<int, std::string> row, std::map<int, std::string> change) {
        for (auto& [c, t] : change) row[c] = t;
        return row;
    };
    // The client accepts an Index from 4096 (0x1000) to 65535, the server only from 8192 (0x2000)
    // to 24575 (0x5FFF). A client read needs a Poll Time of at least 1, while a client write may
    // have 0. Addresses go up to 1440 here, one more than on the PDO page. N Byte decides how many
    // addresses are checked: with 4 and only two filled in, Byte3 is reported; with 1, an empty
    // second address passes.
    const Case cases[] = {
        {R::Client, S::Read, client, nullptr},
        {R::Client, S::Read, with(client, {{S::ClDevice, "0"}}), "!! [SDO Read] Device ID must be between 1 and 127"},
        {R::Client, S::Read, with(client, {{S::ClDevice, "128"}}), "!! [SDO Read] Device ID must be between 1 and 127"},
        {R::Client, S::Read, with(client, {{S::ClIndex, "4095"}}), "!! [SDO Read] Index must be between 0x1000 and 0xFFFF"},
        {R::Client, S::Read, with(client, {{S::ClIndex, "65535"}}), nullptr},
        {R::Client, S::Read, with(client, {{S::ClSubIndex, "256"}}), "!! [SDO Read] SubIndex must be between 0x00 and 0xFF"},
        {R::Client, S::Read, with(client, {{S::ClNByte, "3"}}), "!! [SDO Read] N Byte must be 1 or 2 or 4"},
        {R::Client, S::Read, with(client, {{S::ClPollTime, "0"}}), "!! [SDO Read] Poll Time must be between 1 and 100000000"},
        {R::Client, S::Read, with(client, {{S::ClAddByte1 + 1, "1441"}}), "!! [SDO Read] Address Byte2 must be between 0 and 1440"},
        {R::Client, S::Read, with(client, {{S::ClAddByte1 + 1, "1440"}}), nullptr},
        {R::Client, S::Read, with(client, {{S::ClNByte, "4"}}), "!! [SDO Read] Address Byte3 must be between 0 and 1440"},
        {R::Client, S::Write, clientWrite, nullptr},
        {R::Client, S::Write, with(clientWrite, {{S::ClPollTime, "0"}}), nullptr},
        {R::Client, S::Write, with(clientWrite, {{S::ClDevice, "x"}}), "!! [SDO Write] Device ID must be between 1 and 127"},
        {R::Client, S::Write, with(clientWrite, {{S::ClIndex, ""}}), "!! [SDO Write] Index must be between 0x1000 and 0xFFFF"},
        {R::Client, S::Write, with(clientWrite, {{S::ClSubIndex, "-1"}}), "!! [SDO Write] SubIndex must be between 0x00 and 0xFF"},
        {R::Client, S::Write, with(clientWrite, {{S::ClNByte, "0"}}), "!! [SDO Write] N Byte must be 1 or 2 or 4"},
        {R::Client, S::Write, with(clientWrite, {{S::ClPollTime, "100000001"}}), "!! [SDO Write] Poll Time must be between 0 and 100000000"},
        {R::Client, S::Write, with(clientWrite, {{S::CwAddByte1, "-1"}}), "!! [SDO Write] Address Byte1 must be between 0 and 1440"},
        {R::Client, S::Write, with(clientWrite, {{S::CwOnChange, "?"}}), nullptr},
        {R::Server, S::Read, server, nullptr},
        {R::Server, S::Read, with(server, {{S::SvIndex, "8191"}}), "!! [SDO in Read] Index must be between 0x2000 and 0x5FFF"},
        {R::Server, S::Read, with(server, {{S::SvIndex, "24575"}}), nullptr},
        {R::Server, S::Read, with(server, {{S::SvSubIndex, "256"}}), "!! [SDO in Read] SubIndex must be between 0x00 and 0xFF"},
        {R::Server, S::Read, with(server, {{S::SvNByte, "3"}}), "!! [SDO in Read] N Byte must be 1 or 2 or 4"},
        {R::Server, S::Read, with(server, {{S::SvAddByte1 + 3, "1441"}}), "!! [SDO in Read] Address Byte4 must be between 0 and 1440"},
        {R::Server, S::Read, with(server, {{S::SvNByte, "1"}, {S::SvAddByte1 + 1, ""}}), nullptr},
        {R::Server, S::Write, server, nullptr},
        {R::Server, S::Write, with(server, {{S::SvIndex, "24576"}}), "!! [SDO in Write] Index must be between 0x2000 and 0x5FFF"},
        {R::Server, S::Write, with(server, {{S::SvSubIndex, "x"}}), "!! [SDO in Write] SubIndex must be between 0x00 and 0xFF"},
        {R::Server, S::Write, with(server, {{S::SvNByte, "8"}}), "!! [SDO in Write] N Byte must be 1 or 2 or 4"},
        {R::Server, S::Write, with(server, {{S::SvAddByte1 + 2, ""}}), "!! [SDO in Write] Address Byte3 must be between 0 and 1440"},
    };
    for (const Case& c : cases) {
        // The role is fixed when the page is made, so each case needs its own page.
        S page(c.role);
        setRow(page, c.grid, 1, c.row);
        EXPECT_EQ(checkText(page), c.message ? std::string("Error row 1") + c.message : "") << "case " << (&c - cases);
    }
}

// The server's check is its row steps only: the same object in both lists, twice in one
// list, or a SubIndex 0 beside other SubIndexes is the EDS export's concern, not the page's.
TEST(CanopenSdo, ServerCheckIsTheRowStepsOnly) {
    SdoServerCanopen page;
    // SubIndex 1 appears twice in the read list and once more in the write list, and SubIndex 0
    // stands beside it in both. All share Index 8192.
    const std::pair<S::Grids, const char*> objects[] = {
        {S::Read, "1"}, {S::Read, "0"}, {S::Read, "1"}, {S::Write, "1"}, {S::Write, "0"}};
    // Counts the rows filled in each grid. The grid constant is the array index, so Read and Write
    // have to be 0 and 1.
    int rows[2] = {0, 0};
    for (const auto& [grid, sub] : objects)
        setRow(page, grid, ++rows[grid],
               {{S::SvIndex, "8192"}, {S::SvSubIndex, sub}, {S::SvNByte, "1"}, {S::SvAddByte1, "0"}});
    EXPECT_EQ(checkText(page), "");
}

// Saves one row per page and compares the exact bytes. Only the client's write list has On_Change,
// and a list without rows is written as an empty element.
TEST(CanopenSdo, FilesOfBothPages) {
    TempDir dir;
    SdoClientCanopen client;
    // Most cells are left empty, which the check would refuse. Saving does not depend on the check
    // and writes the missing cells as empty attributes.
    setRow(client, S::Write, 1, {{S::ClDevice, "5"}, {S::CwOnChange, "Y"}, {S::CwMnemonic, "w"}});
    ASSERT_TRUE(client.save(dir / "SDO_Client_CANopen.xml"));
    EXPECT_EQ(readBytes(dir / "SDO_Client_CANopen.xml"),
              R"(<SDO_Client_CANopen><SDO_Read/><SDO_Write><row Device_ID="5" Index="" SubIndex="" NByte="" )"
              R"(Poll_Time="" On_Change="Y" Address_B1="" Address_B2="" Address_B3="" Address_B4="" Mnemonic="w"/>)"
              "</SDO_Write></SDO_Client_CANopen><!--SW_VERSION = 1.000-->");
    SdoServerCanopen server;
    setRow(server, S::Read, 1, {{S::SvIndex, "8192"}, {S::SvMnemonic, "r"}});
    ASSERT_TRUE(server.save(dir / "SDO_Server_CANopen.xml"));
    EXPECT_EQ(readBytes(dir / "SDO_Server_CANopen.xml"),
              R"(<SDO_Server_CANopen><SDO_Read><row Index="8192" SubIndex="" NByte="" Address_B1="" Address_B2="" )"
              R"(Address_B3="" Address_B4="" Mnemonic="r"/></SDO_Read><SDO_Write/></SDO_Server_CANopen>)"
              "<!--SW_VERSION = 1.000-->");
    // A second page is used, so the mnemonic can only have come from the file.
    SdoServerCanopen again;
    ASSERT_TRUE(again.load(dir / "SDO_Server_CANopen.xml"));
    EXPECT_EQ(again.grid(S::Read).text(1, S::SvMnemonic), "r");
    EXPECT_TRUE(again.hints(S::Write, englishTexts()).empty()) << "the server's write grid has no hints";
    // Hints are looked up by column, and the server's first column is the Index.
    EXPECT_EQ(again.hints(S::Read, englishTexts()).at(0), "Insert the Index of SDO");
}
