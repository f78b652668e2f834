// The data-array map: where each enabled rule lies, where rules collide and what is free,
// for the DALI array and for each grid of the table pages with its own area.
#include "DaliRulesFile.h"
#include "TablePageTesting.h"
#include "TempDir.h"
#include "analysis/DataMap.h"
#include "pages/variants/KnxAccess.h"
#include "pages/variants/ModbusTcpMaster.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace telvari;
using analysis::DataMap;

namespace {

using Rule = std::map<std::string, std::string>;

// The case table relies on "DeviceSensor": the sensor at 7 with Num Bytes 2 takes 7-8, while the
// plain rule at 20 with the same Num Bytes takes 20-20 alone.
Rule sensor(const std::string& position, const std::string& numBytes) {
    return {{"DeviceSensor", "Sensor"}, {"Type", "Push Button"}, {"Position", position}, {"NumBytes", numBytes}};
}

// "FROM-TO:ROW" per use, "FROM-TO:ROW,ROW" per overlap, "FROM-TO" per free run.
struct Drawn {
    std::vector<std::string> used, overlaps, free;
};
// Turns a map into strings so that one vector comparison checks ranges, row numbers and order
// together, and a failure prints readable text. Both ends of a range are inclusive, so a single
// byte reads "700-700". Nothing is sorted here: the expected lists have to follow the order the
// map itself keeps, which is by start position and then by row, as "0-0:2" before "1440-1440:1"
// shows.
Drawn draw(const DataMap& m) {
    Drawn d;
    const auto range = [](int from, int to) { return std::to_string(from) + "-" + std::to_string(to); };
    for (const auto& u : m.used) d.used.push_back(range(u.from, u.to) + ":" + std::to_string(u.row));
    for (const auto& o : m.overlaps) {
        std::string rows;
        // The comma goes in front of each row but the first, so rows 1, 3 and 4 come out as
        // "1,3,4".
        for (int r : o.rows) rows += (rows.empty() ? "" : ",") + std::to_string(r);
        d.overlaps.push_back(range(o.from, o.to) + ":" + rows);
    }
    for (const auto& f : m.free) d.free.push_back(range(f.from, f.to));
    return d;
}

// Writes the rules as the project's DALI file and analyses the whole folder, as the program would
// find it. Rules get their row numbers from their place in the vector, counted from 1. The caller
// owns the folder, so it can rewrite the file and analyse again.
analysis::ProjectMaps mapsOf(const TempDir& dir, const std::vector<Rule>& rules) {
    writeBytes(dir / "DALI2_Access.xml", rulesFile({}, rules));
    return analysis::projectMaps(dir.path());
}

} // namespace

// The array has 1441 bytes, positions 0 to 1440. A use is reported at its full length even past
// the end, but overlaps and free runs stay inside: the two-byte sensor at 1440 is used as
// 1440-1441, overlaps at 1440-1440 and leaves 0-1439 free. Neighbouring bytes join into one
// overlap only if the same rows share them: 3 and 4 under rows 1 and 2 give "3-4:1,2", while 7
// (rows 1, 2) and 8 (rows 1, 3, 4) stay apart.
TEST(DataMap, DaliRulesOverTheArray) {
    struct Case {
        const char* what;
        std::vector<Rule> rules;
        Drawn expected;
    } cases[] = {
        {"nothing: the whole array is free", {}, {{}, {}, {"0-1440"}}},
        {"a rule in the middle leaves both ends free", {{{"Position", "700"}}}, {{"700-700:1"}, {}, {"0-699", "701-1440"}}},
        {"the first and the last position",
         {{{"Position", "1440"}}, {{"Position", "0"}}},
         {{"0-0:2", "1440-1440:1"}, {}, {"1-1439"}}},
        {"a two-byte sensor at the last position reaches past the end and shares 1440",
         {sensor("1440", "2"), {{"Position", "1440"}}},
         {{"1440-1441:1", "1440-1440:2"}, {"1440-1440:1,2"}, {"0-1439"}}},
        {"two and three rules on a byte; a device with Num Bytes 2 takes one",
         {sensor("7", "2"), {{"Position", "7"}}, {{"Position", "8"}}, sensor("8", "1"), {{"Position", "20"}, {"NumBytes", "2"}}},
         {{"7-8:1", "7-7:2", "8-8:3", "8-8:4", "20-20:5"}, {"7-7:1,2", "8-8:1,3,4"}, {"0-6", "9-19", "21-1440"}}},
        {"two sensors sharing both bytes make one overlap",
         {sensor("3", "2"), sensor("3", "2")},
         {{"3-4:1", "3-4:2"}, {"3-4:1,2"}, {"0-2", "5-1440"}}},
        {"disabled rules and positions that are no place in the array are left out; an Enable "
         "other than Y or N counts as on",
         {{{"Enable", "N"}, {"Position", "5"}},
          {{"Enable", "yes"}, {"Position", "5"}},
          {{"Enable", ""}, {"Position", "6"}},
          {{"Enable", "n"}, {"Position", "6"}},
          {{"Position", "x"}},
          {{"Position", "1441"}},
          {{"Position", "-1"}}},
         {{"5-5:2", "6-6:3", "6-6:4"}, {"6-6:3,4"}, {"0-4", "7-1440"}}},
    };
    for (const Case& c : cases) {
        // A folder per case keeps the rules file of one case out of the next.
        TempDir dir;
        const analysis::ProjectMaps result = mapsOf(dir, c.rules);
        // These two assertions come before maps[0] is touched, as an empty list must not be
        // indexed. They end the whole test at the first failing case, while the comparisons below
        // let the loop go on.
        ASSERT_TRUE(result.rulesRead.ok()) << c.what;
        ASSERT_EQ(result.maps.size(), 1u) << c.what;
        const DataMap& m = result.maps[0];
        EXPECT_EQ(m.file, "DALI2_Access.xml");
        EXPECT_EQ(m.grid, "DALI2_SetAccess_Rules");
        EXPECT_EQ(m.size, 1441);
        const Drawn d = draw(m);
        EXPECT_EQ(d.used, c.expected.used) << c.what;
        EXPECT_EQ(d.overlaps, c.expected.overlaps) << c.what;
        EXPECT_EQ(d.free, c.expected.free) << c.what;
    }
}

TEST(DataMap, RulesKeepTheirMnemonicsAndAnUnreadableFileIsNamed) {
    TempDir dir;
    // at(0) throws if there is no map, and the size assertion guards used[0] after it.
    const analysis::ProjectMaps named = mapsOf(dir, {{{"Position", "9"}, {"Mnemonic", "hall east"}}});
    ASSERT_EQ(named.maps.at(0).used.size(), 1u);
    EXPECT_EQ(named.maps[0].used[0].mnemonic, "hall east");

    // The closing tags are missing, so the text is not well-formed and the read status has to
    // fail, even though a row with a valid position comes first.
    writeBytes(dir / "DALI2_Access.xml", "<DALI2_Access><DALI2_SetAccess_Rules><row Position=\"1\"/>");
    EXPECT_FALSE(analysis::projectMaps(dir.path()).rulesRead.ok());
    // This file is well-formed but has the wrong root element. The error must contain
    // "DALI2_Access", which is both the file's name and the root it should have had.
    writeBytes(dir / "DALI2_Access.xml", "<Other/>");
    const analysis::ProjectMaps rootless = analysis::projectMaps(dir.path());
    EXPECT_NE(rootless.rulesRead.error().find("DALI2_Access"), std::string::npos) << rootless.rulesRead.error();
}

// Each grid of a table page is a map of its own, as large as its own area.
TEST(DataMap, TablePagesMapEachGridOverItsOwnArea) {
    TempDir dir;
    using variants::KnxAccess;
    using M = variants::ModbusTcpMaster;
    KnxAccess knx;
    // A valid, enabled row of four bytes at position 0, used as the base for all three rows. The
    // later setRow calls change only the cells they name, so rows 2 and 3 keep the length of 4.
    const std::map<int, std::string> row = {{KnxAccess::Enable, "Y"},       {KnxAccess::SourceAdd, "1.1.1"},
                                            {KnxAccess::DestGroup, "1/1/1"}, {KnxAccess::Position, "0"},
                                            {KnxAccess::BitMode, "No"},      {KnxAccess::Length, "4"}};
    for (int r = 1; r <= 3; ++r) test::setRow(knx, 0, r, row);
    test::setRow(knx, 0, 2, {{KnxAccess::Position, "1496"}});                           // the last four bytes
    // Were it on, this row would cover 2-5 and collide with row 1 at 0-3. Its absence from the
    // used list below shows that the Enable cell is respected.
    test::setRow(knx, 0, 3, {{KnxAccess::Position, "2"}, {KnxAccess::Enable, "N"}});    // off
    ASSERT_TRUE(knx.save(dir / knx.definition().fileName()));
    M modbus;
    test::setRow(modbus, M::Read, 1,
                 {{M::RdEnable, "Y"}, {M::RdIp, "10.0.0.1"}, {M::RdType, "Holding Register"}, {M::RdNPoint, "2"}, {M::RdPosition, "124"}});
    test::setRow(modbus, M::Write, 1,
                 {{M::WrEnable, "Y"}, {M::WrIp, "10.0.0.1"}, {M::WrType, "Holding Register"}, {M::WrNPoint, "1"}, {M::WrPosition, "1538"}});
    ASSERT_TRUE(modbus.save(dir / modbus.definition().fileName()));

    // No DALI file was written to this folder, yet its map still comes first in the result.
    const analysis::ProjectMaps result = analysis::projectMaps(dir.path());
    std::vector<std::string> names;
    // The order of the maps matters as well as their sizes, since the checks below pick them by
    // index: 1 is Modbus read, 2 Modbus write and 3 KNX.
    for (const DataMap& m : result.maps) names.push_back(m.file + " " + m.grid + " " + std::to_string(m.size));
    EXPECT_EQ(names, (std::vector<std::string>{"DALI2_Access.xml DALI2_SetAccess_Rules 1441", "ModbusTCPM_SetAccess.xml Modbus_Read 128",
                                               "ModbusTCPM_SetAccess.xml Modbus_Write 1540", "KNX_SetAccess.xml KNX_in_Write 1500"}));
    // The comparison above does not stop the test when it fails, so the count is asserted before
    // indexing up to 3.
    ASSERT_EQ(result.maps.size(), 4u);
    const Drawn knxMap = draw(result.maps[3]);
    EXPECT_EQ(knxMap.used, (std::vector<std::string>{"0-3:1", "1496-1499:2"}));
    EXPECT_EQ(knxMap.free, (std::vector<std::string>{"4-1495"}));
    // Two registers from 124: bytes 124 to 127, the end of the read area.
    EXPECT_EQ(draw(result.maps[1]).used, (std::vector<std::string>{"124-127:1"}));
    EXPECT_EQ(draw(result.maps[1]).free, (std::vector<std::string>{"0-123"}));
    // One register is two bytes: 1538 and 1539, the last two of the 1540-byte write area.
    EXPECT_EQ(draw(result.maps[2]).used, (std::vector<std::string>{"1538-1539:1"}));
}
