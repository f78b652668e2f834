#include "pages/variants/CanFrames.h"

#include "common/IntConv.h"
#include "common/Text.h"
#include "common/ValueChecks.h"

#include <array>
#include <string>

namespace telvari::variants {

namespace {

using C = CanFrames;

constexpr std::array<std::string_view, 2> kTypes = {C::kStandard, C::kExtended};
using namespace editor;

// No attribute is required: a missing one leaves its cell empty unless a default is named.
// clang-format off
constexpr auto kReceiveColumns = joinColumns(
    std::array<ColumnDef, 6>{{
        {.header = 2008, .width = 40, .editor = kNumbers},
        {.header = 2009, .hint = 2029, .width = 50, .editor = kCheck, .attribute = "Enable", .whenMissing = "Y", .initial = "Y"},
        {.header = 2010, .hint = 2030, .width = 70, .editor = kText, .attribute = "COBID", .whenMissing = ""},
        // A frame without a type is read as an extended one by the check.
        {.header = 2011, .hint = 2031, .width = 100, .editor = kList, .items = kTypes, .attribute = "CAN_Type", .whenMissing = ""},
        {.header = 2012, .hint = 2032, .width = 65, .editor = kText, .attribute = "Dim", .whenMissing = ""},
        {.header = 2013, .hint = 2034, .width = 65, .editor = kText, .attribute = "TimeOut", .whenMissing = "0"},
    }},
    columnRun<8>({.header = 2014, .hint = 2035, .width = 50, .editor = kList, .whenMissing = ""}, kByteAttributes),
    std::array<ColumnDef, 1>{{
        {.header = 2022, .hint = 2043, .width = 190, .editor = kText, .attribute = "Mnemonic", .whenMissing = ""},
    }});
static_assert(kReceiveColumns.size() == C::kReceiveColumns);

// A frame that names no trigger is sent when its data change; Time gets its default in
// loadedRow, since it depends on OnTimer.
constexpr auto kTransmitColumns = joinColumns(
    std::array<ColumnDef, 9>{{
        {.header = 2108, .width = 40, .editor = kNumbers},
        {.header = 2109, .hint = 2131, .width = 50, .editor = kCheck, .attribute = "Enable", .whenMissing = "Y", .initial = "Y"},
        {.header = 2110, .hint = 2132, .width = 70, .editor = kText, .attribute = "COBID", .whenMissing = ""},
        {.header = 2111, .hint = 2133, .width = 100, .editor = kList, .items = kTypes, .attribute = "CAN_Type", .whenMissing = C::kStandard},
        {.header = 2112, .hint = 2134, .width = 65, .editor = kText, .attribute = "Dim", .whenMissing = ""},
        {.header = 2113, .hint = 2135, .width = 62, .editor = kCheck, .attribute = "OnChange", .whenMissing = "Y"},
        {.header = 2162, .hint = 2163, .width = 55, .editor = kCheck, .attribute = "OnCMD", .whenMissing = "N"},
        {.header = 2114, .hint = 2136, .width = 57, .editor = kCheck, .attribute = "OnTimer", .whenMissing = "N"},
        {.header = 2115, .hint = 2137, .width = 60, .editor = kText, .attribute = "Time", .whenMissing = ""},
    }},
    columnRun<8>({.header = 2116, .hint = 2138, .width = 50, .editor = kList, .whenMissing = ""}, kByteAttributes),
    std::array<ColumnDef, 1>{{
        {.header = 2124, .hint = 2146, .width = 115, .editor = kText, .attribute = "Mnemonic", .whenMissing = ""},
    }});
static_assert(kTransmitColumns.size() == C::kTransmitColumns);

// A frame is tested when its Enable, trimmed, is "Y" in either letter case. The grids have
// no cell helpers.
constexpr EnableRule kEnabled{.column = C::Enable, .trim = true, .ignoreCase = true};

constexpr GridDef kReceiveGrids[] = {
    {.name = "ACG_CAN_Receive", .rows = C::kRows, .columns = kReceiveColumns, .keyColumn = C::CobId,
     .enable = kEnabled, .insertMarksFirst = true, .deleteQuestion = 2058, .errorPrefix = 2044},
};
constexpr GridDef kTransmitGrids[] = {
    {.name = "ACG_CAN_Transmit", .rows = C::kRows, .columns = kTransmitColumns, .keyColumn = C::CobId,
     .enable = kEnabled, .insertMarksFirst = true, .deleteQuestion = 2161, .errorPrefix = 2147},
};
constexpr PageDef kReceivePage{.file = ProjectFile::CanRecFrames, .captionText = 2000, .root = "Receive_Frames",
                               .versionComment = "SW_VERSION = 1.000", .grids = kReceiveGrids};
constexpr PageDef kTransmitPage{.file = ProjectFile::CanSendFrames, .captionText = 2100, .root = "Transmit_Frames",
                                .versionComment = "SW_VERSION = 1.000", .grids = kTransmitGrids};
// clang-format on

// What the checks of the two pages differ in: texts, columns and the array size.
struct Steps {
    int cobIdStandard, cobIdExtended, dimension, time;
    int byte1, byte2; // the texts of byte 1 and of byte 2; bytes 3 to 8 follow byte 2
    int orNone;
    int timeColumn;
    int onTimerColumn; // the time is tested only when this column is "Y"; none on the receive page
    int firstByte;
    int maxByte;
};
constexpr Steps kReceiveSteps{2045, 2046, 2047, 2048, 2049, 2051, 2050, C::RxTimeOut, -1, C::RxByte1, 132};
constexpr Steps kTransmitSteps{2148, 2149, 2150, 2151, 2152, 2154, 2153, C::TxTime, C::TxOnTimer, C::TxByte1, 512};

constexpr int kMaxExtendedId = 0x1FFFFFFF;

const Steps& stepsOf(C::Direction d) { return d == C::Receive ? kReceiveSteps : kTransmitSteps; }

void testRow(RowCheck& c, const Grid& g, const Steps& s) {
    const int r = c.row();
    const auto cell = [&](int c) -> const std::string& { return g.text(r, c); };
    if (trimmed(cell(C::Type)) == C::kStandard) {
        if (!intInRange(cell(C::CobId), 0, 2047) && !c.fail({s.cobIdStandard}, C::CobId)) return;
    } else if (!intInRange(cell(C::CobId), 0, kMaxExtendedId)) {
        if (!c.fail({s.cobIdExtended}, C::CobId)) return;
    }
    if (!intInRange(cell(C::Dimension), 1, 8) && !c.fail({s.dimension}, C::Dimension)) return;
    const bool timed = s.onTimerColumn < 0 || equalsIgnoringCase(trimmed(cell(s.onTimerColumn)), "Y");
    if (timed && !intInRange(cell(s.timeColumn), 0, kMaxTime) && !c.fail({s.time}, s.timeColumn)) return;
    // Only the bytes the frame carries are tested: none while its Dimension is refused.
    const int dimension = intInRange(cell(C::Dimension), 1, 8) ? strToIntDef(cell(C::Dimension), -1) : 0;
    for (int k = 1; k <= dimension; ++k) {
        const std::string_view position = trimmed(cell(s.firstByte + k - 1));
        if (position.empty() || position == "None" || intInRange(position, 0, s.maxByte - 1)) continue;
        if (!c.fail({k == 1 ? s.byte1 : s.byte2 + k - 2, s.maxByte - 1, s.orNone}, s.firstByte + k - 1)) return;
    }
}

} // namespace

CanFrames::CanFrames(Direction direction)
    : TablePage(direction == Receive ? kReceivePage : kTransmitPage), direction_(direction) {
    const std::vector<std::string> positions = numberItems({"None"}, MAX_Byte());
    for (int k = 0; k < 8; ++k) grid(0).setEditor(firstByteColumn() + k, CellEditor::PickList, positions);
}

int CanFrames::MAX_Byte() const { return stepsOf(direction_).maxByte; }

void CanFrames::loadedRow(std::size_t, int row, const pugi::xml_node& element) {
    // Only a frame sent on its timer needs a period, so only its missing Time reads as 0.
    if (direction_ == Transmit && !element.attribute("Time") && grid(0).text(row, TxOnTimer) == "Y")
        grid(0).setText(row, TxTime, "0");
}

void CanFrames::check(CheckRun& run) const {
    checkRows(run, 0, [this](RowCheck& c) { testRow(c, grid(0), stepsOf(direction_)); });
}

} // namespace telvari::variants
