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

std::optional<RowFailure> testRow(const Grid& g, int r, const Steps& s) {
    if (!intInRange(g.text(r, P::RxCobId), 0, 2047)) return RowFailure{s.firstText};
    if (!intInRange(g.text(r, P::RxDimension), 1, 8)) return RowFailure{s.firstText + 1};
    const int dimension = strToIntDef(g.text(r, P::RxDimension), -1);
    for (int k = 0; k < dimension; ++k)
        if (!intInRange(g.text(r, P::RxAddB1 + k), 0, s.area - 1)) return RowFailure{s.firstText + 2 + k, s.area - 1};
    if (!intInRange(g.text(r, s.lastCol), 0, s.lastHigh)) return RowFailure{s.firstText + 10};
    return std::nullopt;
}

} // namespace

CanopenPdo::CanopenPdo() : TablePage(kPage) {}

std::optional<CheckMessage> CanopenPdo::Controllo_dati() const {
    if (auto m = checkRows(Receive, [this](int r) { return testRow(grid(Receive), r, kReceiveSteps); })) return m;
    return checkRows(Transmit, [this](int r) { return testRow(grid(Transmit), r, kTransmitSteps); });
}

} // namespace telvari::variants
