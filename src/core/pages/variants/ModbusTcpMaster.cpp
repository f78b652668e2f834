/*
 * Sets up two editable tables, one of Modbus read requests and one of write requests, and checks
 * their rows. The constant tables describe columns, grids and page to the base class TablePage,
 * and the constructor adds the Position lists, whose sizes differ. check() runs the same testRow()
 * over both grids; a Steps value supplies the columns, texts and limits in which they differ.
 * testRow() ends with lastByte(), which works out how far a request reaches into its area of the
 * data array.
 */
#include "pages/variants/ModbusTcpMaster.h"

#include "common/CellColours.h"
#include "common/IntConv.h"
#include "common/Text.h"
#include "common/ValueChecks.h"

#include <array>
#include <string>
#include <vector>

namespace telvari::variants {

namespace {

using M = ModbusTcpMaster;

// testRow() and lastByte() compare the type with their own upper-case copies of this text and of
// kInputStatus, so a changed wording has to be changed there as well.
constexpr std::string_view kCoilStatus = "Coil Status";
constexpr std::string_view kInputStatus = "Input Status";
constexpr std::array<std::string_view, 4> kReadTypes = {kCoilStatus, kInputStatus, "Holding Register", "Input Register"};
// Input Status and Input Register are left out because Modbus has no request that writes them.
constexpr std::array<std::string_view, 2> kWriteTypes = {kCoilStatus, "Holding Register"};

using namespace colour;
using namespace editor;

// clang-format off
constexpr ColumnDef kReadColumns[M::kReadColumns] = {
    {.header = 1108, .width = 40, .editor = kNumbers},
    {.header = 1109, .width = 50, .colour = kOrange, .editor = kCheck, .attribute = "Enable", .whenMissing = "Y", .initial = "Y"},
    {.header = 1110, .width = 101, .colour = kBlue, .editor = kText, .attribute = "IP_Address"},
    {.header = 1111, .width = 45, .colour = kBlue, .editor = kText, .attribute = "Port"},
    {.header = 1112, .width = 55, .colour = kBlue, .editor = kText, .attribute = "Slave_ID"},
    {.header = 1113, .width = 100, .colour = kBlue, .editor = kList, .items = kReadTypes, .attribute = "Type"},
    {.header = 1114, .width = 55, .colour = kBlue, .editor = kText, .attribute = "Address"},
    {.header = 1115, .width = 45, .colour = kBlue, .editor = kText, .attribute = "NPoint"},
    {.header = 1116, .width = 60, .colour = kGreen, .editor = kText, .attribute = "PollTime"},
    {.header = 1117, .width = 64, .colour = kGreen, .editor = kText, .attribute = "MaxError"},
    {.header = 1118, .width = 60, .colour = kPink, .editor = kList, .attribute = "Position"},
    {.header = 1119, .width = 60, .colour = kPink, .editor = kList, .items = kBitItems, .attribute = "Bit"},
    {.header = 1120, .width = 40, .colour = kYellow, .editor = kCheck, .attribute = "Swap", .whenMissing = "N"},
    {.header = 1121, .width = 200, .colour = kWhite, .editor = kText, .attribute = "Mnemonic"},
};

// On Change and On CMD are kept hidden and always written as "N": this converter sends its
// write requests by their poll time only.
constexpr ColumnDef kWriteColumns[M::kWriteColumns] = {
    {.header = 1122, .width = 40, .editor = kNumbers},
    {.header = 1123, .width = 50, .colour = kOrange, .editor = kCheck, .attribute = "Enable", .whenMissing = "Y", .initial = "Y"},
    {.header = 1124, .width = 101, .colour = kBlue, .editor = kText, .attribute = "IP_Address"},
    {.header = 1125, .width = 45, .colour = kBlue, .editor = kText, .attribute = "Port"},
    {.header = 1126, .width = 55, .colour = kBlue, .editor = kText, .attribute = "Slave_ID"},
    {.header = 1127, .width = 100, .colour = kBlue, .editor = kList, .items = kWriteTypes, .attribute = "Type"},
    {.header = 1128, .width = 55, .colour = kBlue, .editor = kText, .attribute = "Address"},
    {.header = 1129, .width = 45, .colour = kBlue, .editor = kText, .attribute = "NPoint"},
    {.header = 1130, .width = 60, .colour = kGreen, .editor = kText, .attribute = "PollTime"},
    {.header = 1131, .width = 66, .colour = kGreen, .editor = kCheck, .hidden = true, .attribute = "OnChange", .savedAs = "N"},
    {.header = 1132, .width = 56, .colour = kGreen, .editor = kCheck, .hidden = true, .attribute = "OnCMD", .whenMissing = "N", .savedAs = "N"},
    {.header = 1133, .width = 62, .colour = kGreen, .editor = kText, .attribute = "MaxError"},
    {.header = 1134, .width = 55, .colour = kPink, .editor = kList, .attribute = "Position"},
    {.header = 1135, .width = 55, .colour = kPink, .editor = kList, .items = kBitItems, .attribute = "Bit"},
    {.header = 1136, .width = 40, .colour = kYellow, .editor = kCheck, .attribute = "Swap", .whenMissing = "N"},
    {.header = 1137, .width = 212, .colour = kWhite, .editor = kText, .attribute = "Mnemonic"},
};

// A request is tested when its Enable, trimmed, is "Y" in either letter case.
constexpr EnableRule kEnabled{.column = 1, .trim = true, .ignoreCase = true};

// Both grids have the row-number click, and no cell helpers.
constexpr GridDef kGrids[] = {
    {.name = "ACG_Modbus_Read", .tabName = "TS_Modbus_Read", .tabText = 1106, .section = "Modbus_Read",
     .rows = M::kRows, .columns = kReadColumns, .keyColumn = M::RdIp, .enable = kEnabled, .deleteQuestion = 1161,
     .errorPrefix = 1138, .rowClick = true},
    {.name = "ACG_Modbus_Write", .tabName = "TS_Modbus_Write", .tabText = 1107, .section = "Modbus_Write",
     .rows = M::kRows, .columns = kWriteColumns, .keyColumn = M::WrIp, .enable = kEnabled, .deleteQuestion = 1161,
     .errorPrefix = 1138, .rowClick = true},
};
// kGrids stands in the order of the Grids enumeration, since Read and Write serve as grid numbers
// in the constructor and in check().
constexpr PageDef kPage{.file = ProjectFile::ModbusTcpMasterSetAccess, .captionText = 1100,
                        .root = "PROFINET_Master_to_Modbus_TCP_Master", .grids = kGrids};
// clang-format on

// What the checks of the two grids differ in: columns, texts and limits.
struct Steps {
    // These need a value per grid because the write grid has two more columns, On Change and On
    // CMD, before them.
    int maxErrorCol, positionCol, bitCol;
    int firstText; // Slave IP Address; the other texts follow in step order
    // The lowest poll time accepted: 1 for reads, 0 for writes.
    int pollLow;
    // Size in bytes of the array area; both Position and the last byte taken must stay below it.
    int area;
    // Chooses the point limits and whether Input Status counts as a bit type.
    bool readGrid;
};
// The eleven steps use the texts 1139 to 1149, and the write grid's begin at 1150, so another step
// needs new text numbers.
constexpr Steps kReadSteps{M::RdMaxError, M::RdPosition, M::RdBit, 1139, 1, M::NByte_IN, true};
constexpr Steps kWriteSteps{M::WrMaxError, M::WrPosition, M::WrBit, 1150, 0, M::NByte_OUT, false};
// Columns 1 to 8 are the same in both grids, so their steps name the read grid's columns.
static_assert(int{M::RdPollTime} == int{M::WrPollTime});

// Runs up to eleven numbered steps on one row. When fail() answers false the row ends there; when
// it answers true the later steps still run, which is why typeOk, pointsOk, positionOk and bitOk
// remember what they may build on.
void testRow(RowCheck& c, const Grid& g, const Steps& s) {
    const int r = c.row();
    // Steps count from 1: step 6 gives text 1144 in the read grid and 1155 in the write grid. The
    // bound is the limit that goes with the text.
    const auto fail = [&](int step, int column, std::optional<long long> bound = {}) {
        return c.fail({s.firstText + step - 1, bound}, column);
    };
    // True means a bad address here, the reverse of the intInRange() tests below.
    if (Check_IP_Address(g.text(r, M::RdIp)) && !fail(1, M::RdIp)) return;
    if (!intInRange(g.text(r, M::RdPort), 0, 65535) && !fail(2, M::RdPort)) return;
    if (!intInRange(g.text(r, M::RdSlaveId), 1, 247) && !fail(3, M::RdSlaveId)) return;
    // The type sets the most points and how the points take the array: the steps that need
    // it are left out while it is blank.
    const bool typeOk = !trimmed(g.text(r, M::RdType)).empty();
    if (!typeOk && !fail(4, M::RdType)) return;
    if (!intInRange(g.text(r, M::RdAddress), 0, 65535) && !fail(5, M::RdAddress)) return;
    // Upper case without outer blanks, so that "coil status" is recognised too.
    const std::string type = upperTrimmed(g.text(r, M::RdType));
    const bool bitType = type == "COIL STATUS" || (s.readGrid && type == "INPUT STATUS");
    // These are the Modbus limits for one request, not those of the array. A read of 125 registers
    // passes here but takes 250 bytes, more than the 128 of the read area, and is caught by step
    // 11.
    const int maxPoints = s.readGrid ? (bitType ? 2000 : 125) : (bitType ? 1968 : 123);
    // Also false while the type is blank, which keeps step 11 from running without a type.
    const bool pointsOk = typeOk && intInRange(g.text(r, M::RdNPoint), 1, maxPoints);
    if (typeOk && !pointsOk && !fail(6, M::RdNPoint, maxPoints)) return;
    if (!intInRange(g.text(r, M::RdPollTime), s.pollLow, kMaxTime) && !fail(7, M::RdPollTime)) return;
    if (!intInRange(g.text(r, s.maxErrorCol), 0, kMaxTime) && !fail(8, s.maxErrorCol)) return;
    const bool positionOk = intInRange(g.text(r, s.positionCol), 0, s.area - 1);
    if (!positionOk && !fail(9, s.positionCol, s.area - 1)) return;
    // Only bit types have a start bit; for registers the cell may stay blank.
    const bool bitOk = !bitType || !trimmed(g.text(r, s.bitCol)).empty();
    if (typeOk && !bitOk && !fail(10, s.bitCol)) return;
    // Runs only on values that passed, as lastByte() would otherwise count with fallback numbers.
    // From Position 0, 64 registers end at byte 127 and fit the read area; 65 end at 129 and fail.
    if (pointsOk && positionOk && bitOk && ModbusTcpMaster::lastByte(g, r, s.readGrid) >= s.area) fail(11, M::RdNPoint);
}

} // namespace

// Passes on the answer of IP_To_Bytes(), which is true on failure; the converted bytes are not
// needed.
bool Check_IP_Address(std::string_view text) {
    std::array<std::uint8_t, 4> bytes{};
    return IP_To_Bytes(text, bytes);
}

ModbusTcpMaster::ModbusTcpMaster() : TablePage(kPage) {
    // The column tables leave the Position items out; each list is made from the size of its own
    // area.
    grid(Read).setEditor(RdPosition, CellEditor::PickList, numberItems({}, NByte_IN));
    grid(Write).setEditor(WrPosition, CellEditor::PickList, numberItems({}, NByte_OUT));
}

// The result is inclusive, so a request fits when it is below the area size. Type and NPoint share
// their column numbers in both grids, while Position and Bit come from the Steps value.
int ModbusTcpMaster::lastByte(const Grid& g, int r, bool readGrid) {
    const Steps& s = readGrid ? kReadSteps : kWriteSteps;
    const std::string type = upperTrimmed(g.text(r, RdType));
    // Has to agree with the same test in testRow(), or the point limit and the byte count would
    // follow different types.
    const bool bitType = type == "COIL STATUS" || (readGrid && type == "INPUT STATUS");
    // An unreadable Position or NPoint becomes -1 and gives no usable result, so callers check the
    // cells first.
    const int position = strToIntDef(g.text(r, s.positionCol), -1);
    const int points = strToIntDef(g.text(r, RdNPoint), -1);
    // Registers take two bytes each; bits fill bytes from the start bit on.
    if (bitType) return position + (points + strToIntDef(g.text(r, s.bitCol), 0) - 1) / 8;
    // Position 10 with 3 registers ends at 10 + 6 - 1 = 15. For bits, Position 10, start bit 7 and
    // 10 points end at 10 + 16 / 8 = 12: one bit in byte 10, eight in 11, one in 12.
    return position + 2 * points - 1;
}

// Read rows are checked before write rows, each grid with the Steps value that matches its
// columns; a swapped pair would test the wrong cells.
void ModbusTcpMaster::check(CheckRun& run) const {
    checkRows(run, Read, [this](RowCheck& c) { testRow(c, grid(Read), kReadSteps); });
    checkRows(run, Write, [this](RowCheck& c) { testRow(c, grid(Write), kWriteSteps); });
}

} // namespace telvari::variants
