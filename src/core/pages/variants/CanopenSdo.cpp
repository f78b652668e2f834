/*
 * Lays out the SDO client page and the SDO server page as constant tables and tests the rows a
 * user enters in them. Column tables go into grid definitions, and these into one page definition
 * per role, which the constructor hands to TablePage. check() then runs one row test over the read
 * grid and the write grid, steered by a Steps record for the role and grid. The column enums, the
 * column tables and the Steps records have to agree on positions.
 */
#include "pages/variants/CanopenSdo.h"

#include "common/CellColours.h"
#include "common/IntConv.h"
#include "common/ValueChecks.h"

namespace telvari::variants {

namespace {

using S = CanopenSdo;

using namespace colour;
using namespace editor;

// clang-format off
constexpr auto kClientRead = joinColumns(
    std::array<ColumnDef, 6>{{
        {.header = 2316, .width = 30, .editor = kNumbers},
        {.header = 2317, .hint = 2339, .width = 64, .colour = kBlue, .editor = kText, .attribute = "Device_ID"},
        {.header = 2318, .hint = 2340, .width = 60, .colour = kBlue, .editor = kText, .attribute = "Index"},
        {.header = 2319, .hint = 2341, .width = 60, .colour = kBlue, .editor = kText, .attribute = "SubIndex"},
        {.header = 2320, .hint = 2342, .width = 50, .colour = kBlue, .editor = kText, .attribute = "NByte"},
        {.header = 2321, .hint = 2343, .width = 64, .colour = kGreen, .editor = kText, .attribute = "Poll_Time"},
    }},
    columnRun<4>({.header = 2322, .hint = 2344, .width = 64, .colour = kPink, .editor = kText}, kAddressAttributes),
    std::array<ColumnDef, 1>{{
        {.header = 2326, .hint = 2348, .width = 180, .colour = kWhite, .editor = kText, .attribute = "Mnemonic"},
    }});
// Six columns, four address bytes and the mnemonic make 11, the enum's count. Only the number is
// compared, so two columns swapped in the table alone would still build and make testRow read the
// wrong cells.
static_assert(kClientRead.size() == S::kClientReadColumns);

// On_Change takes column 6 here, so the address bytes start at 7 instead of 6. The columns up to
// Poll_Time keep their numbers, which lets ClDevice, ClIndex and ClPollTime serve both client
// grids.
constexpr auto kClientWrite = joinColumns(
    std::array<ColumnDef, 7>{{
        {.header = 2327, .width = 30, .editor = kNumbers},
        {.header = 2328, .hint = 2349, .width = 64, .colour = kBlue, .editor = kText, .attribute = "Device_ID"},
        {.header = 2329, .hint = 2350, .width = 60, .colour = kBlue, .editor = kText, .attribute = "Index"},
        {.header = 2330, .hint = 2351, .width = 60, .colour = kBlue, .editor = kText, .attribute = "SubIndex"},
        {.header = 2331, .hint = 2352, .width = 50, .colour = kBlue, .editor = kText, .attribute = "NByte"},
        {.header = 2332, .hint = 2353, .width = 64, .colour = kGreen, .editor = kText, .attribute = "Poll_Time"},
        {.header = 2333, .hint = 2354, .width = 66, .colour = kGreen, .editor = kCheck, .attribute = "On_Change"},
    }},
    columnRun<4>({.header = 2334, .hint = 2355, .width = 64, .colour = kPink, .editor = kText}, kAddressAttributes),
    std::array<ColumnDef, 1>{{
        {.header = 2338, .hint = 2359, .width = 114, .colour = kWhite, .editor = kText, .attribute = "Mnemonic"},
    }});
static_assert(kClientWrite.size() == S::kClientWriteColumns);

// The server's two grids differ in their texts only; the write grid names no hints, so it
// shows none.
constexpr std::array<ColumnDef, S::kServerColumns> serverColumns(int firstHeader, int firstHint) {
    // Without the test for a negative start, -1 + 1 would give 0 and so name a text for a column
    // that is to have none.
    const auto hint = [firstHint](int k) { return firstHint < 0 ? -1 : firstHint + k; };
    return joinColumns(
        std::array<ColumnDef, 4>{{
            {.header = firstHeader, .width = 30, .editor = kNumbers},
            {.header = firstHeader + 1, .hint = hint(0), .width = 64, .colour = kBlue, .editor = kText, .attribute = "Index"},
            {.header = firstHeader + 2, .hint = hint(1), .width = 64, .colour = kBlue, .editor = kText, .attribute = "SubIndex"},
            {.header = firstHeader + 3, .hint = hint(2), .width = 56, .colour = kBlue, .editor = kText, .attribute = "NByte"},
        }},
        columnRun<4>({.header = firstHeader + 4, .hint = hint(3), .width = 70, .colour = kPink, .editor = kText},
                     kAddressAttributes),
        std::array<ColumnDef, 1>{{
            {.header = firstHeader + 8, .hint = hint(7), .width = 230, .colour = kWhite, .editor = kText, .attribute = "Mnemonic"},
        }});
}
// The header texts run from 2416 to 2424 and the hints from 2434 to 2441; the write grid's headers
// follow from 2425.
constexpr auto kServerRead = serverColumns(2416, 2434);
constexpr auto kServerWrite = serverColumns(2425, -1);

// No enable column: every row of the list is tested. The client's grids and the server's
// read grid have the cell helpers and the row-number click; the server's write grid edits
// like a plain table.
constexpr GridDef kClientGrids[] = {
    {.name = "sga", .tabName = "TS_SDO_Read", .tabText = 2314, .section = "SDO_Read", .rows = S::kClientRows,
     .columns = kClientRead, .keyColumn = S::ClDevice, .deleteQuestion = 2379, .errorPrefix = 2360,
     .cellHelpers = true, .rowClick = true},
    {.name = "sgb", .tabName = "TS_SDO_Write", .tabText = 2315, .section = "SDO_Write", .rows = S::kClientRows,
     .columns = kClientWrite, .keyColumn = S::ClDevice, .deleteQuestion = 2379, .errorPrefix = 2360,
     .cellHelpers = true, .rowClick = true},
};
// Server rows hold no device number, so Index is the key column where the client uses Device_ID.
constexpr GridDef kServerGrids[] = {
    {.name = "sga", .tabName = "TS_SDO_Read", .tabText = 2414, .section = "SDO_Read", .rows = S::kServerRows,
     .columns = kServerRead, .keyColumn = S::SvIndex, .deleteQuestion = 2465, .errorPrefix = 2450,
     .cellHelpers = true, .rowClick = true},
    {.name = "sgb", .tabName = "TS_SDO_Write", .tabText = 2415, .section = "SDO_Write", .rows = S::kServerRows,
     .columns = kServerWrite, .keyColumn = S::SvIndex, .deleteQuestion = 2465, .errorPrefix = 2450},
};
// The grids stand in the order of the Grids enum, read before write, because check() picks them by
// that index.
constexpr PageDef kClientPage{.file = ProjectFile::SdoClientCanopen, .captionText = 2300, .root = "SDO_Client_CANopen",
                              .versionComment = "SW_VERSION = 1.000", .grids = kClientGrids};
constexpr PageDef kServerPage{.file = ProjectFile::SdoServerCanopen, .captionText = 2400, .root = "SDO_Server_CANopen",
                              .versionComment = "SW_VERSION = 1.000", .grids = kServerGrids};
// clang-format on

// One grid's steps: its columns (negative where the grid has none), texts and limits.
struct Steps {
    // A negative deviceCol or pollCol makes testRow skip that test, and the matching text or limit
    // is then not used.
    int deviceCol, indexCol, pollCol, addByte1Col;
    int deviceText, indexText; // SubIndex, N Byte and, on the client, Poll Time follow Index
    int addByte1Text;
    int indexLow, indexHigh, pollLow;
    int area;
};
// The texts follow the columns: 2361 for the device, 2362 to 2365 for Index, SubIndex, N Byte and
// Poll Time, and 2366 to 2369 for the address bytes. A read needs a poll time of at least 1.
constexpr Steps kClientReadSteps{S::ClDevice, S::ClIndex, S::ClPollTime, S::ClAddByte1, 2361, 2362, 2366,
                                 0x1000, 0xFFFF, 1, S::NByte_IN};
// Unlike a read, a write accepts a poll time of 0. The address bytes need the Cw constant, since
// On_Change has moved them.
constexpr Steps kClientWriteSteps{S::ClDevice, S::ClIndex, S::ClPollTime, S::CwAddByte1, 2370, 2371, 2375,
                                  0x1000, 0xFFFF, 0, S::NByte_OUT};
// The index limits are CANopen's manufacturer-specific range, narrower than the client's, which
// may address any object from 0x1000 up.
constexpr Steps kServerReadSteps{-1, S::SvIndex, -1, S::SvAddByte1, -1, 2451, 2454, 0x2000, 0x5FFF, 0, S::NByte_IN};
constexpr Steps kServerWriteSteps{-1, S::SvIndex, -1, S::SvAddByte1, -1, 2458, 2461, 0x2000, 0x5FFF, 0, S::NByte_OUT};

// Tests the cells from left to right. A bad cell is reported through c.fail, whose result decides
// whether the row's next cells are still tested; the && keeps fail from being called for a good
// cell. SubIndex and N Byte are found at indexCol + 1 and + 2, so these columns must stay side by
// side.
void testRow(RowCheck& c, const Grid& g, const Steps& s) {
    const int r = c.row();
    if (s.deviceCol >= 0 && !intInRange(g.text(r, s.deviceCol), 1, 127) && !c.fail({s.deviceText}, s.deviceCol)) return;
    if (!intInRange(g.text(r, s.indexCol), s.indexLow, s.indexHigh) && !c.fail({s.indexText}, s.indexCol)) return;
    if (!intInRange(g.text(r, s.indexCol + 1), 0, 255) && !c.fail({s.indexText + 1}, s.indexCol + 1)) return;
    // Text that is no number becomes -1 and is refused like a 3. With an N Byte of 2 only the
    // first two address cells are tested below, and whatever the other two hold is ignored.
    int nByte = strToIntDef(g.text(r, s.indexCol + 2), -1);
    if (nByte != 1 && nByte != 2 && nByte != 4) {
        if (!c.fail({s.indexText + 2}, s.indexCol + 2)) return;
        nByte = 0; // the address bytes to test follow from it
    }
    if (s.pollCol >= 0 && !intInRange(g.text(r, s.pollCol), s.pollLow, kMaxTime) && !c.fail({s.indexText + 3}, s.pollCol))
        return;
    // The array's last position is its size: the bound is included.
    for (int k = 0; k < nByte; ++k)
        if (!intInRange(g.text(r, s.addByte1Col + k), 0, s.area) && !c.fail({s.addByte1Text + k, s.area}, s.addByte1Col + k))
            return;
}

} // namespace

// The page is chosen from the parameter, not from role_, because the base class is constructed
// before the member is set.
CanopenSdo::CanopenSdo(Role role) : TablePage(role == Role::Client ? kClientPage : kServerPage), role_(role) {}

void CanopenSdo::check(CheckRun& run) const {
    const bool client = role_ == Role::Client;
    // The steps must belong to the same role as the page built in the constructor: with the
    // server's steps a client row would have its Device_ID, in column 1, tested as an Index.
    checkRows(run, Read, [&](RowCheck& c) { testRow(c, grid(Read), client ? kClientReadSteps : kServerReadSteps); });
    checkRows(run, Write, [&](RowCheck& c) { testRow(c, grid(Write), client ? kClientWriteSteps : kServerWriteSteps); });
}

} // namespace telvari::variants
