/*
 * Tests the ModbusTcpMaster page, which keeps read and write requests in two grids with partly
 * different columns. The check tests fill rows from a request that passes, spoil single cells and
 * compare the error reported, with the read grid tested before the write grid. The file test loads
 * XML with missing attributes, then saves and compares the whole text. The last test runs the
 * shared row functions on the write grid, where On Change and On CMD are hidden: deleting and
 * inserting rows moves them along, copying and pasting leaves them out.
 */
#include "TablePageTesting.h"
#include "TempDir.h"
#include "app/Shell.h"
#include "common/RowEditing.h"
#include "i18n/TextTable.h"
#include "pages/variants/ModbusTcpMaster.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::test;
using M = ModbusTcpMaster;

namespace {

// A request that passes every step: a holding register block of 10 at Position 100.
std::map<int, std::string> goodRequest(M::Grids g) {
    // The columns up to Poll Time have the same numbers in both grids, so only Max Error and
    // Position need to be chosen by grid.
    const bool read = g == M::Read;
    // Ten registers take 20 bytes, so from Position 100 they end at 120, inside the 128 bytes of
    // the read grid. Bit has no entry because it is not tested for register types. The int{} casts
    // give both branches of the choice the key type of the map.
    return {{M::RdEnable, "Y"},       {M::RdIp, "192.168.1.125"}, {M::RdPort, "502"},
            {M::RdSlaveId, "1"},      {M::RdType, "Holding Register"}, {M::RdAddress, "0"},
            {M::RdNPoint, "10"},      {M::RdPollTime, "1000"},
            {read ? int{M::RdMaxError} : int{M::WrMaxError}, "0"},
            {read ? int{M::RdPosition} : int{M::WrPosition}, "100"}};
}

} // namespace

// Check_IP_Address returns true when the text is not an address, so the flag of each pair means
// "invalid". It does not trim: a blank on either side makes the text invalid, and so does an empty
// part or a part above 255.
TEST(ModbusTcpMaster, CheckIpAddress) {
    const std::pair<const char*, bool> cases[] = {
        {"192.168.1.125", false}, {"0.0.0.0", false},   {"255.255.255.255", false}, {"", true},
        {"1.2.3", true},          {"1.2.3.4.5", true},  {"256.1.1.1", true},        {" 1.2.3.4", true},
        {"1.2.3.4 ", true},       {"1..3.4", true},     {"a.b.c.d", true},          {"+1.2.3.4", false},
    };
    for (const auto& [text, invalid] : cases) EXPECT_EQ(Check_IP_Address(text), invalid) << "'" << text << "'";
}

// Covers the limits that differ between the grids: NPoint goes up to 125 registers or 2000 bits
// when reading and 123 or 1968 when writing, Poll Time starts at 1 for reads and at 0 for writes,
// and the data area is 128 bytes for reads and 1540 for writes.
TEST(ModbusTcpMaster, CheckStepsOfBothGrids) {
    struct Case {
        // Selects both the good request to start from and the grid that the row is written to.
        M::Grids grid;
        std::map<int, std::string> change; // over the good request
        const char* message;               // nullptr: passes
    };
    // The write grid's Max Error, Position and Start Bit lie two columns further right.
    constexpr int RMax = M::RdMaxError, RPos = M::RdPosition, RBit = M::RdBit;
    // A write case must use these for the three columns; the Rd numbers would hit other cells, as
    // RdMaxError falls on On Change in the write grid.
    constexpr int WMax = M::WrMaxError, WPos = M::WrPosition, WBit = M::WrBit;
    // Registers count two bytes each: 14 from Position 100 end at 128 and pass, 15 end at 130 and
    // fail. Coils are counted in bits: 16 from byte 125, bit 7 give 1000 + 7 + 16 = 1023 of 1024
    // and pass, while byte 126 gives 1031. In the write grid 1968 coils from byte 1293, bit 7
    // reach 12319 of 12320, and one byte further they reach 12327.
    const Case cases[] = {
        {M::Read, {}, nullptr},
        {M::Read, {{RPos, "110"}}, "!! [Modbus Read] Too many bytes to save starting from the Position indicate"},
        {M::Read, {{M::RdIp, "1.2.3"}}, "!! [Modbus Read] Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {M::Read, {{M::RdIp, "256.1.1.1"}}, "!! [Modbus Read] Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {M::Read, {{M::RdPort, "65536"}}, "!! [Modbus Read] Port must be between 0 and 65535"},
        {M::Read, {{M::RdPort, " 502"}}, "!! [Modbus Read] Port must be between 0 and 65535"},
        {M::Read, {{M::RdSlaveId, "0"}}, "!! [Modbus Read] Slave ID must be between 1 and 247"},
        {M::Read, {{M::RdSlaveId, "248"}}, "!! [Modbus Read] Slave ID must be between 1 and 247"},
        {M::Read, {{M::RdType, " "}}, "!! [Modbus Read] Type must be Coil Status or Input Status or Holding Register or Input Register"},
        {M::Read, {{M::RdAddress, "65536"}}, "!! [Modbus Read] Address must be between 0 and 65535"},
        {M::Read, {{M::RdNPoint, "126"}}, "!! [Modbus Read] NPoint must be between 1 and 125"},
        {M::Read, {{M::RdNPoint, "0"}}, "!! [Modbus Read] NPoint must be between 1 and 125"},
        // 2000 coils pass the NPoint step and then overflow the 128-byte area.
        {M::Read, {{M::RdType, "Coil Status"}, {M::RdNPoint, "2000"}, {RPos, "0"}, {RBit, "0"}},
         "!! [Modbus Read] Too many bytes to save starting from the Position indicate"},
        {M::Read, {{M::RdType, " input status "}, {M::RdNPoint, "2001"}}, "!! [Modbus Read] NPoint must be between 1 and 2000"},
        {M::Read, {{M::RdPollTime, "0"}}, "!! [Modbus Read] Poll Time must be between 1 and 100000000"},
        {M::Read, {{RMax, "100000001"}}, "!! [Modbus Read] Max Error must be between 0 and 100000000"},
        {M::Read, {{RPos, "128"}}, "!! [Modbus Read] Position must be between 0 and 127"},
        {M::Read, {{RPos, ""}}, "!! [Modbus Read] Position must be between 0 and 127"},
        // Bits: 16 coils from bit 7 of byte 125 end in byte 127.
        {M::Read, {{M::RdType, "Coil Status"}, {M::RdNPoint, "16"}, {RPos, "125"}, {RBit, "7"}}, nullptr},
        {M::Read, {{M::RdType, "Coil Status"}, {M::RdNPoint, "16"}, {RPos, "126"}, {RBit, "7"}},
         "!! [Modbus Read] Too many bytes to save starting from the Position indicate"},
        {M::Read, {{M::RdType, "Coil Status"}, {M::RdNPoint, "16"}, {RPos, "125"}, {RBit, ""}},
         "!! [Modbus Read] Bit must be between 0 and 7"},
        {M::Read, {{M::RdType, "Input Register"}, {M::RdNPoint, "14"}, {RPos, "100"}}, nullptr},
        {M::Read, {{M::RdType, "Input Register"}, {M::RdNPoint, "15"}, {RPos, "100"}},
         "!! [Modbus Read] Too many bytes to save starting from the Position indicate"},

        {M::Write, {}, nullptr},
        {M::Write, {{M::RdPollTime, "0"}}, nullptr},
        {M::Write, {{M::RdIp, "1.2.3"}}, "!! [Modbus Write] Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {M::Write, {{M::RdIp, "1.2.3.4.5"}}, "!! [Modbus Write] Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {M::Write, {{M::RdPort, "x"}}, "!! [Modbus Write] Port must be between 0 and 65535"},
        {M::Write, {{M::RdSlaveId, ""}}, "!! [Modbus Write] Slave ID must be between 1 and 247"},
        {M::Write, {{M::RdType, ""}}, "!! [Modbus Write] Type must be Coil Status or Holding Register"},
        {M::Write, {{M::RdAddress, "-1"}}, "!! [Modbus Write] Address must be between 0 and 65535"},
        {M::Write, {{M::RdNPoint, "124"}}, "!! [Modbus Write] NPoint must be between 1 and 123"},
        {M::Write, {{M::RdType, "Coil Status"}, {M::RdNPoint, "1969"}}, "!! [Modbus Write] NPoint must be between 1 and 1968"},
        // Input Status is a bit type of the read grid only: written, it counts as registers.
        {M::Write, {{M::RdType, "Input Status"}, {M::RdNPoint, "124"}}, "!! [Modbus Write] NPoint must be between 1 and 123"},
        {M::Write, {{M::RdType, "Input Status"}, {M::RdNPoint, "10"}, {WBit, ""}}, nullptr},
        {M::Write, {{M::RdPollTime, "-1"}}, "!! [Modbus Write] Poll Time must be between 0 and 100000000"},
        {M::Write, {{WMax, ""}}, "!! [Modbus Write] Max Error must be between 0 and 100000000"},
        {M::Write, {{WPos, "1540"}}, "!! [Modbus Write] Position must be between 0 and 1539"},
        {M::Write, {{M::RdType, "Coil Status"}, {WBit, " "}}, "!! [Modbus Write] Bit must be between 0 and 7"},
        {M::Write, {{M::RdType, "Coil Status"}, {M::RdNPoint, "1968"}, {WPos, "1293"}, {WBit, "7"}}, nullptr},
        {M::Write, {{M::RdType, "Coil Status"}, {M::RdNPoint, "1968"}, {WPos, "1294"}, {WBit, "7"}},
         "!! [Modbus Write] Too many bytes to read starting from the Position indicate"},
        {M::Write, {{WPos, "1539"}}, "!! [Modbus Write] Too many bytes to read starting from the Position indicate"},
    };
    for (const Case& c : cases) {
        M page;
        std::map<int, std::string> row = goodRequest(c.grid);
        for (const auto& [col, text] : c.change) row[col] = text;
        setRow(page, c.grid, 1, row);
        // The null test comes first because a std::string must not be built from a null pointer.
        const std::string expected = c.message ? std::string("Error row 1") + c.message : "";
        EXPECT_EQ(checkText(page), expected) << (c.grid == M::Read ? "read" : "write") << " case " << (&c - cases);
    }
}

// The steps share one page and build on each other, so moving one changes what the later ones
// prove.
TEST(ModbusTcpMaster, ChecksEnabledRequestsUpToTheFirstBlankAddressReadGridFirst) {
    const TextTable t = englishTexts();
    M page;
    std::map<int, std::string> bad = goodRequest(M::Read);
    // The same bad request also goes into the write grid below. Port has the same column number
    // there, and its step reports before the shifted Max Error and Position columns come into
    // play.
    bad[M::RdPort] = "x";
    setRow(page, M::Read, 1, goodRequest(M::Read));
    setRow(page, M::Read, 2, bad);
    page.grid(M::Read).setText(2, M::RdEnable, "N"); // switched off: not tested
    setRow(page, M::Write, 1, bad);
    ASSERT_TRUE(page.Controllo_dati());
    EXPECT_EQ(page.Controllo_dati()->format(t), "Error row 1!! [Modbus Write] Port must be between 0 and 65535");

    page.grid(M::Read).setText(2, M::RdEnable, " y "); // switched on, in either letter case
    // The write grid still holds its bad Port, but the read grid is tested first and its error
    // hides the other.
    EXPECT_EQ(page.Controllo_dati()->format(t), "Error row 2!! [Modbus Read] Port must be between 0 and 65535");

    page.grid(M::Read).setText(2, M::RdIp, "  "); // the read list ends above row 2
    // With the read list cut short above row 2, the write row is the last source of an error;
    // switching it off lets the whole page pass.
    page.grid(M::Write).setText(1, M::WrEnable, "N");
    EXPECT_EQ(page.Controllo_dati(), std::nullopt);
}

// OnChange is required when a write row is loaded, while OnCMD has a fallback, and saving writes
// both as "N" whatever the cells hold.
TEST(ModbusTcpMaster, FileDefaultsRequiredAttributesAndTheFixedOnChangeAndOnCmd) {
    TempDir dir;
    const auto file = dir / "ModbusTCPM_SetAccess.xml";
    // The attributes are split into head and tail at the point where a saved write row carries
    // OnChange and OnCMD, so the same strings build both the input and the expected output.
    const std::string head = R"( IP_Address="1.2.3.4" Port="502" Slave_ID="1" Type="Coil Status" Address="0" NPoint="8" PollTime="100")";
    const std::string tail = R"( MaxError="0" Position="0" Bit="0")";
    const std::string read = head + tail + R"( Mnemonic="m")";
    // The first write row has OnChange without OnCMD and loads; the second has OnCMD without
    // OnChange and is refused.
    writeBytes(file, "<PROFINET_Master_to_Modbus_TCP_Master><Modbus_Read><row" + read +
                         "/></Modbus_Read><Modbus_Write><row" + read + R"( OnChange="Y"/><row)" + read +
                         R"( OnCMD="Y"/></Modbus_Write></PROFINET_Master_to_Modbus_TCP_Master>)");
    M page;
    const Status s = page.load(file);
    // The load reports failure, yet the rows read before the fault stay in the grids and are
    // compared below.
    ASSERT_FALSE(s);
    EXPECT_EQ(s.text(englishTexts()), "\"" + file.string() + "\": row 2 of Modbus_Write has no attribute OnChange");
    EXPECT_EQ(cells(page.grid(M::Read), 1), (std::vector<std::string>{"Y", "1.2.3.4", "502", "1", "Coil Status", "0",
                                                                      "8", "100", "0", "0", "0", "N", "m"}));
    // Missing Enable, Swap and OnCMD take "Y", "N" and "N".
    EXPECT_EQ(cells(page.grid(M::Write), 1), (std::vector<std::string>{"Y", "1.2.3.4", "502", "1", "Coil Status", "0",
                                                                       "8", "100", "Y", "N", "0", "0", "0", "N", "m"}));
    EXPECT_EQ(page.grid(M::Write).text(2, M::WrIp), "") << "the row without OnChange is not loaded";

    // On Change was loaded as "Y" and On CMD is now "Y" as well, so the two "N" in the saved text
    // can't come from the cells.
    page.grid(M::Write).setText(1, M::WrOnCmd, "Y");
    ASSERT_TRUE(page.save(file));
    // Swap and Enable appear although the input lacked them, as the fallbacks taken on loading are
    // written out. Only one write row is expected, because the second never reached the grid.
    EXPECT_EQ(readBytes(file), "<PROFINET_Master_to_Modbus_TCP_Master><Modbus_Read><row Enable=\"Y\"" + head + tail +
                                   R"( Swap="N" Mnemonic="m"/></Modbus_Read><Modbus_Write><row Enable="Y")" + head +
                                   R"( OnChange="N" OnCMD="N")" + tail +
                                   R"( Swap="N" Mnemonic="m"/></Modbus_Write></PROFINET_Master_to_Modbus_TCP_Master>)");
}

TEST(ModbusTcpMaster, RowButtonsTakeTheHiddenColumnsAlongOnlyWhenRowsMove) {
    M page;
    Grid& g = page.grid(M::Write);
    // Every cell from column 1 on gets a text made of its row and column, so a cell that is lost
    // or lands in the wrong place shows up.
    for (int c = 1; c < g.colCount(); ++c) {
        g.setText(3, c, "r3c" + std::to_string(c));
        g.setText(4, c, "r4c" + std::to_string(c));
    }
    // Marks the last row of the grid, to see that deleting moves the rows right down to the end.
    g.setText(512, M::WrMnemonic, "last");
    // Taken before the deletion, since row 4 holds other data afterwards.
    const std::vector<std::string> row4 = cells(g, 4);

    Delete_Row(3, g);
    EXPECT_EQ(cells(g, 3), row4) << "every column moves up, the hidden ones too";
    EXPECT_EQ(g.text(511, M::WrMnemonic), "last");
    // No row is left to move into 512, so it ends up empty. The count is one less than
    // kWriteColumns because cells leaves out column 0.
    EXPECT_EQ(cells(g, 512), std::vector<std::string>(M::kWriteColumns - 1, ""));

    // Undoes the shift for the rows below: the former row 4, moved to 3 by the deletion, is back
    // at 4.
    Insert_Row(1, g, page.gridDef(M::Write).insertMarksFirst);
    EXPECT_EQ(cells(g, 1), std::vector<std::string>(M::kWriteColumns - 1, "")) << "Enable is emptied too";
    EXPECT_EQ(cells(g, 4), row4);

    // Copy and paste take the visible columns: the hidden On Change and On CMD stay.
    Shell shell{"/nonexistent-program-folder"};
    shell.texts.Set_Default_Texts();
    // Stands in for the user: an error fails the test, and a question is answered with yes so that
    // the paste can go on.
    struct : Asker {
        void error(const std::string&) override { ADD_FAILURE() << "no refusal expected"; }
        bool confirm(const std::string&) override { return true; }
    } asker;
    Copy_Row(shell, g, 4);
    // Of the 16 columns, column 0 and the two hidden ones are not copied, which leaves 13 texts.
    EXPECT_EQ(shell.rowClipboard.texts.size(), static_cast<std::size_t>(M::kWriteColumns - 3));
    // Row 6 was empty, so this mark shows whether the paste touches On Change; On CMD is left
    // empty for the same purpose.
    g.setText(6, M::WrOnChange, "keep");
    ASSERT_TRUE(Paste_Row(shell, asker, g, 6, true));
    // The hidden columns must differ from row 4, which holds "r4c" texts there, and the others
    // must equal it.
    for (int c = 1; c < g.colCount(); ++c)
        EXPECT_EQ(g.text(6, c), c == M::WrOnChange ? "keep" : c == M::WrOnCmd ? "" : g.text(4, c)) << "column " << c;
}
