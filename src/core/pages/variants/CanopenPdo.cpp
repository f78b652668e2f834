#include "pages/variants/CanopenPdo.h"

#include "common/IntConv.h"

namespace telvari::variants {

namespace {

using P = CanopenPdo;

constexpr CellEditor kText = CellEditor::Text;
constexpr std::uint32_t kBlue = 0xE0FAFE, kPink = 0xFCD6F4, kGreen = 0xA8FFA8, kWhite = 0xFFFFFF;

// clang-format off
constexpr ColumnDef kReceiveColumns[P::kReceiveColumns] = {
    {.header = 2216, .width = 30, .editor = CellEditor::ReadOnly},
    {.header = 2217, .hint = 2243, .width = 60, .colour = kBlue, .editor = kText, .attribute = "COB-ID"},
    {.header = 2218, .hint = 2244, .width = 66, .colour = kBlue, .editor = kText, .attribute = "Dimension"},
    {.header = 2219, .hint = 2245, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B1"},
    {.header = 2220, .hint = 2246, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B2"},
    {.header = 2221, .hint = 2247, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B3"},
    {.header = 2222, .hint = 2248, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B4"},
    {.header = 2223, .hint = 2249, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B5"},
    {.header = 2224, .hint = 2250, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B6"},
    {.header = 2225, .hint = 2251, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B7"},
    {.header = 2226, .hint = 2252, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B8"},
    {.header = 2227, .hint = 2253, .width = 60, .colour = kGreen, .editor = kText, .attribute = "TimeOut"},
    {.header = 2228, .hint = 2254, .width = 150, .colour = kWhite, .editor = kText, .attribute = "Mnemonic"},
};

constexpr ColumnDef kTransmitColumns[P::kTransmitColumns] = {
    {.header = 2229, .width = 30, .editor = CellEditor::ReadOnly},
    {.header = 2230, .hint = 2255, .width = 60, .colour = kBlue, .editor = kText, .attribute = "COB-ID"},
    {.header = 2231, .hint = 2256, .width = 66, .colour = kBlue, .editor = kText, .attribute = "Dimension"},
    {.header = 2232, .hint = 2257, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B1"},
    {.header = 2233, .hint = 2258, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B2"},
    {.header = 2234, .hint = 2259, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B3"},
    {.header = 2235, .hint = 2260, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B4"},
    {.header = 2236, .hint = 2261, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B5"},
    {.header = 2237, .hint = 2262, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B6"},
    {.header = 2238, .hint = 2263, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B7"},
    {.header = 2239, .hint = 2264, .width = 50, .colour = kPink, .editor = kText, .attribute = "Address_B8"},
    {.header = 2240, .hint = 2265, .width = 64, .colour = kGreen, .editor = kText, .attribute = "Send_Time"},
    {.header = 2241, .hint = 2266, .width = 66, .colour = kGreen, .editor = CellEditor::DataCheckBox, .attribute = "On_Change"},
    {.header = 2242, .hint = 2267, .width = 86, .colour = kWhite, .editor = kText, .attribute = "Mnemonic"},
};

// No enable column: every PDO of the list is tested.
constexpr GridDef kGrids[] = {
    {"sga", "TS_Receive_PDO", 2214, "Receive_PDO", P::kRows, kReceiveColumns, P::RxCobId, {}, false, 2291, 2268},
    {"sgb", "TS_Transmit_PDO", 2215, "Transmit_PDO", P::kRows, kTransmitColumns, P::TxCobId, {}, false, 2291, 2268},
};
// clang-format on

constexpr PageDef kPage{ProjectFile::PdoCanopen, 2200, "PDO_CANopen", "row", "SW_VERSION = 1.000", kGrids};

// What the checks of the two grids differ in: the last column, the texts and the limits.
struct Steps {
    int lastCol;   // TimeOut or Send Time
    int firstText; // COB-ID; Dimension and Address Byte1 to Byte8 follow, then the last column's
    int lastHigh;
    int area;
};
constexpr Steps kReceiveSteps{P::RxTimeOut, 2269, 65535, P::NByte_IN};
constexpr Steps kTransmitSteps{P::TxSendTime, 2280, 100000000, P::NByte_OUT};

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
