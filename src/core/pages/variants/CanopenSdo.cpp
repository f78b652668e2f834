#include "pages/variants/CanopenSdo.h"

#include "common/IntConv.h"

namespace telvari::variants {

namespace {

using S = CanopenSdo;

constexpr CellEditor kText = CellEditor::Text;
constexpr std::uint32_t kBlue = 0xE0FAFE, kPink = 0xFCD6F4, kGreen = 0xA8FFA8, kWhite = 0xFFFFFF;

// clang-format off
constexpr ColumnDef kClientRead[S::kClientReadColumns] = {
    {.header = 2316, .width = 30, .editor = CellEditor::ReadOnly},
    {.header = 2317, .hint = 2339, .width = 64, .colour = kBlue, .editor = kText, .attribute = "Device_ID"},
    {.header = 2318, .hint = 2340, .width = 60, .colour = kBlue, .editor = kText, .attribute = "Index"},
    {.header = 2319, .hint = 2341, .width = 60, .colour = kBlue, .editor = kText, .attribute = "SubIndex"},
    {.header = 2320, .hint = 2342, .width = 50, .colour = kBlue, .editor = kText, .attribute = "NByte"},
    {.header = 2321, .hint = 2343, .width = 64, .colour = kGreen, .editor = kText, .attribute = "Poll_Time"},
    {.header = 2322, .hint = 2344, .width = 64, .colour = kPink, .editor = kText, .attribute = "Address_B1"},
    {.header = 2323, .hint = 2345, .width = 64, .colour = kPink, .editor = kText, .attribute = "Address_B2"},
    {.header = 2324, .hint = 2346, .width = 64, .colour = kPink, .editor = kText, .attribute = "Address_B3"},
    {.header = 2325, .hint = 2347, .width = 64, .colour = kPink, .editor = kText, .attribute = "Address_B4"},
    {.header = 2326, .hint = 2348, .width = 180, .colour = kWhite, .editor = kText, .attribute = "Mnemonic"},
};

constexpr ColumnDef kClientWrite[S::kClientWriteColumns] = {
    {.header = 2327, .width = 30, .editor = CellEditor::ReadOnly},
    {.header = 2328, .hint = 2349, .width = 64, .colour = kBlue, .editor = kText, .attribute = "Device_ID"},
    {.header = 2329, .hint = 2350, .width = 60, .colour = kBlue, .editor = kText, .attribute = "Index"},
    {.header = 2330, .hint = 2351, .width = 60, .colour = kBlue, .editor = kText, .attribute = "SubIndex"},
    {.header = 2331, .hint = 2352, .width = 50, .colour = kBlue, .editor = kText, .attribute = "NByte"},
    {.header = 2332, .hint = 2353, .width = 64, .colour = kGreen, .editor = kText, .attribute = "Poll_Time"},
    {.header = 2333, .hint = 2354, .width = 66, .colour = kGreen, .editor = CellEditor::DataCheckBox, .attribute = "On_Change"},
    {.header = 2334, .hint = 2355, .width = 64, .colour = kPink, .editor = kText, .attribute = "Address_B1"},
    {.header = 2335, .hint = 2356, .width = 64, .colour = kPink, .editor = kText, .attribute = "Address_B2"},
    {.header = 2336, .hint = 2357, .width = 64, .colour = kPink, .editor = kText, .attribute = "Address_B3"},
    {.header = 2337, .hint = 2358, .width = 64, .colour = kPink, .editor = kText, .attribute = "Address_B4"},
    {.header = 2338, .hint = 2359, .width = 114, .colour = kWhite, .editor = kText, .attribute = "Mnemonic"},
};

constexpr ColumnDef kServerRead[S::kServerColumns] = {
    {.header = 2416, .width = 30, .editor = CellEditor::ReadOnly},
    {.header = 2417, .hint = 2434, .width = 64, .colour = kBlue, .editor = kText, .attribute = "Index"},
    {.header = 2418, .hint = 2435, .width = 64, .colour = kBlue, .editor = kText, .attribute = "SubIndex"},
    {.header = 2419, .hint = 2436, .width = 56, .colour = kBlue, .editor = kText, .attribute = "NByte"},
    {.header = 2420, .hint = 2437, .width = 70, .colour = kPink, .editor = kText, .attribute = "Address_B1"},
    {.header = 2421, .hint = 2438, .width = 70, .colour = kPink, .editor = kText, .attribute = "Address_B2"},
    {.header = 2422, .hint = 2439, .width = 70, .colour = kPink, .editor = kText, .attribute = "Address_B3"},
    {.header = 2423, .hint = 2440, .width = 70, .colour = kPink, .editor = kText, .attribute = "Address_B4"},
    {.header = 2424, .hint = 2441, .width = 230, .colour = kWhite, .editor = kText, .attribute = "Mnemonic"},
};

// The server's write grid shows no hints: its columns name none.
constexpr ColumnDef kServerWrite[S::kServerColumns] = {
    {.header = 2425, .width = 30, .editor = CellEditor::ReadOnly},
    {.header = 2426, .width = 64, .colour = kBlue, .editor = kText, .attribute = "Index"},
    {.header = 2427, .width = 64, .colour = kBlue, .editor = kText, .attribute = "SubIndex"},
    {.header = 2428, .width = 56, .colour = kBlue, .editor = kText, .attribute = "NByte"},
    {.header = 2429, .width = 70, .colour = kPink, .editor = kText, .attribute = "Address_B1"},
    {.header = 2430, .width = 70, .colour = kPink, .editor = kText, .attribute = "Address_B2"},
    {.header = 2431, .width = 70, .colour = kPink, .editor = kText, .attribute = "Address_B3"},
    {.header = 2432, .width = 70, .colour = kPink, .editor = kText, .attribute = "Address_B4"},
    {.header = 2433, .width = 230, .colour = kWhite, .editor = kText, .attribute = "Mnemonic"},
};

// No enable column: every row of the list is tested.
constexpr GridDef kClientGrids[] = {
    {"sga", "TS_SDO_Read", 2314, "SDO_Read", S::kClientRows, kClientRead, S::ClDevice, {}, false, 2379, 2360},
    {"sgb", "TS_SDO_Write", 2315, "SDO_Write", S::kClientRows, kClientWrite, S::ClDevice, {}, false, 2379, 2360},
};
constexpr GridDef kServerGrids[] = {
    {"sga", "TS_SDO_Read", 2414, "SDO_Read", S::kServerRows, kServerRead, S::SvIndex, {}, false, 2465, 2450},
    {"sgb", "TS_SDO_Write", 2415, "SDO_Write", S::kServerRows, kServerWrite, S::SvIndex, {}, false, 2465, 2450},
};
// clang-format on

constexpr PageDef kClientPage{ProjectFile::SdoClientCanopen, 2300, "SDO_Client_CANopen", "row", "SW_VERSION = 1.000",
                              kClientGrids};
constexpr PageDef kServerPage{ProjectFile::SdoServerCanopen, 2400, "SDO_Server_CANopen", "row", "SW_VERSION = 1.000",
                              kServerGrids};

// One grid's steps: its columns (negative where the grid has none), texts and limits.
struct Steps {
    int deviceCol, indexCol, pollCol, addByte1Col;
    int deviceText, indexText; // SubIndex, N Byte and, on the client, Poll Time follow Index
    int addByte1Text;
    int indexLow, indexHigh, pollLow;
    int area;
};
constexpr Steps kClientReadSteps{S::ClDevice, S::ClIndex, S::ClPollTime, S::ClAddByte1, 2361, 2362, 2366,
                                 0x1000, 0xFFFF, 1, S::NByte_IN};
constexpr Steps kClientWriteSteps{S::ClDevice, S::ClIndex, S::ClPollTime, S::CwAddByte1, 2370, 2371, 2375,
                                  0x1000, 0xFFFF, 0, S::NByte_OUT};
constexpr Steps kServerReadSteps{-1, S::SvIndex, -1, S::SvAddByte1, -1, 2451, 2454, 0x2000, 0x5FFF, 0, S::NByte_IN};
constexpr Steps kServerWriteSteps{-1, S::SvIndex, -1, S::SvAddByte1, -1, 2458, 2461, 0x2000, 0x5FFF, 0, S::NByte_OUT};
constexpr int kMaxTime = 100000000;

std::optional<RowFailure> testRow(const Grid& g, int r, const Steps& s) {
    if (s.deviceCol >= 0 && !intInRange(g.text(r, s.deviceCol), 1, 127)) return RowFailure{s.deviceText};
    if (!intInRange(g.text(r, s.indexCol), s.indexLow, s.indexHigh)) return RowFailure{s.indexText};
    if (!intInRange(g.text(r, s.indexCol + 1), 0, 255)) return RowFailure{s.indexText + 1};
    const int nByte = strToIntDef(g.text(r, s.indexCol + 2), -1);
    if (nByte != 1 && nByte != 2 && nByte != 4) return RowFailure{s.indexText + 2};
    if (s.pollCol >= 0 && !intInRange(g.text(r, s.pollCol), s.pollLow, kMaxTime)) return RowFailure{s.indexText + 3};
    // The array's last position is its size: the bound is included.
    for (int k = 0; k < nByte; ++k)
        if (!intInRange(g.text(r, s.addByte1Col + k), 0, s.area)) return RowFailure{s.addByte1Text + k, s.area};
    return std::nullopt;
}

} // namespace

CanopenSdo::CanopenSdo(Role role) : TablePage(role == Role::Client ? kClientPage : kServerPage), role_(role) {}

std::optional<CheckMessage> CanopenSdo::Controllo_dati() const {
    const bool client = role_ == Role::Client;
    if (auto m = checkRows(Read, [&](int r) { return testRow(grid(Read), r, client ? kClientReadSteps : kServerReadSteps); }))
        return m;
    return checkRows(Write, [&](int r) { return testRow(grid(Write), r, client ? kClientWriteSteps : kServerWriteSteps); });
}

} // namespace telvari::variants
