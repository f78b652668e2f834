#include "pages/variants/CanopenPdo.h"

#include "common/CellColours.h"
#include "common/IntConv.h"
#include "common/ValueChecks.h"

namespace telvari::variants {

namespace {

using P = CanopenPdo;

using namespace colour;
using namespace editor;

// clang-format off
constexpr auto kReceiveColumns = joinColumns(
    std::array<ColumnDef, 3>{{
        {.header = 2216, .width = 30, .editor = kNumbers},
        {.header = 2217, .hint = 2243, .width = 60, .colour = kBlue, .editor = kText, .attribute = "COB-ID"},
        {.header = 2218, .hint = 2244, .width = 66, .colour = kBlue, .editor = kText, .attribute = "Dimension"},
    }},
    columnRun<8>({.header = 2219, .hint = 2245, .width = 50, .colour = kPink, .editor = kText}, kAddressAttributes),
    std::array<ColumnDef, 2>{{
        {.header = 2227, .hint = 2253, .width = 60, .colour = kGreen, .editor = kText, .attribute = "TimeOut"},
        {.header = 2228, .hint = 2254, .width = 150, .colour = kWhite, .editor = kText, .attribute = "Mnemonic"},
    }});
static_assert(kReceiveColumns.size() == P::kReceiveColumns);

constexpr auto kTransmitColumns = joinColumns(
    std::array<ColumnDef, 3>{{
        {.header = 2229, .width = 30, .editor = kNumbers},
        {.header = 2230, .hint = 2255, .width = 60, .colour = kBlue, .editor = kText, .attribute = "COB-ID"},
        {.header = 2231, .hint = 2256, .width = 66, .colour = kBlue, .editor = kText, .attribute = "Dimension"},
    }},
    columnRun<8>({.header = 2232, .hint = 2257, .width = 50, .colour = kPink, .editor = kText}, kAddressAttributes),
    std::array<ColumnDef, 3>{{
        {.header = 2240, .hint = 2265, .width = 64, .colour = kGreen, .editor = kText, .attribute = "Send_Time"},
        {.header = 2241, .hint = 2266, .width = 66, .colour = kGreen, .editor = kCheck, .attribute = "On_Change"},
        {.header = 2242, .hint = 2267, .width = 86, .colour = kWhite, .editor = kText, .attribute = "Mnemonic"},
    }});
static_assert(kTransmitColumns.size() == P::kTransmitColumns);

// No enable column: every PDO of the list is tested. Both grids have the cell helpers and
// the row-number click.
constexpr GridDef kGrids[] = {
    {.name = "sga", .tabName = "TS_Receive_PDO", .tabText = 2214, .section = "Receive_PDO", .rows = P::kRows,
     .columns = kReceiveColumns, .keyColumn = P::RxCobId, .deleteQuestion = 2291, .errorPrefix = 2268,
     .cellHelpers = true, .rowClick = true},
    {.name = "sgb", .tabName = "TS_Transmit_PDO", .tabText = 2215, .section = "Transmit_PDO", .rows = P::kRows,
     .columns = kTransmitColumns, .keyColumn = P::TxCobId, .deleteQuestion = 2291, .errorPrefix = 2268,
     .cellHelpers = true, .rowClick = true},
};
constexpr PageDef kPage{.file = ProjectFile::PdoCanopen, .captionText = 2200, .root = "PDO_CANopen",
                        .versionComment = "SW_VERSION = 1.000", .grids = kGrids};
// clang-format on

// What the checks of the two grids differ in: the last column, the texts and the limits.
struct Steps {
    int lastCol;   // TimeOut or Send Time
    int firstText; // COB-ID; Dimension and Address Byte1 to Byte8 follow, then the last column's
    int lastHigh;
    int area;
};
constexpr Steps kReceiveSteps{P::RxTimeOut, 2269, 65535, P::NByte_IN};
constexpr Steps kTransmitSteps{P::TxSendTime, 2280, kMaxTime, P::NByte_OUT};

// The receive and transmit grids agree up to Add B8.
static_assert(int{P::RxAddB1} == int{P::TxAddB1} && int{P::RxCobId} == int{P::TxCobId});

void testRow(RowCheck& c, const Grid& g, const Steps& s) {
    const int r = c.row();
    if (!intInRange(g.text(r, P::RxCobId), 0, 2047) && !c.fail({s.firstText}, P::RxCobId)) return;
    // The address bytes tested are those the Dimension names, so none while it is refused.
    const bool dimensionOk = intInRange(g.text(r, P::RxDimension), 1, 8);
    if (!dimensionOk && !c.fail({s.firstText + 1}, P::RxDimension)) return;
    const int dimension = dimensionOk ? strToIntDef(g.text(r, P::RxDimension), -1) : 0;
    for (int k = 0; k < dimension; ++k)
        if (!intInRange(g.text(r, P::RxAddB1 + k), 0, s.area - 1) && !c.fail({s.firstText + 2 + k, s.area - 1}, P::RxAddB1 + k))
            return;
    if (!intInRange(g.text(r, s.lastCol), 0, s.lastHigh)) c.fail({s.firstText + 10}, s.lastCol);
}

} // namespace

CanopenPdo::CanopenPdo() : TablePage(kPage) {}

void CanopenPdo::check(CheckRun& run) const {
    checkRows(run, Receive, [this](RowCheck& c) { testRow(c, grid(Receive), kReceiveSteps); });
    checkRows(run, Transmit, [this](RowCheck& c) { testRow(c, grid(Transmit), kTransmitSteps); });
}

} // namespace telvari::variants
