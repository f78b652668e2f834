/*
 * Sets up an editable table of KNX telegram rules from constant tables and checks its rows.
 * kColumns, kGrids and kPage give the base class TablePage the columns, text numbers and attribute
 * names, and the constructor adds the one pick list that depends on a size. When a row is loaded,
 * loadedRow() replaces a priority that is not in the list. check() hands rows to testRow(), which
 * goes through the cells from left to right and ends with endOf() to see that the data fit the
 * array.
 */
#include "pages/variants/KnxAccess.h"

#include "common/IntConv.h"
#include "common/Text.h"
#include "common/ValueChecks.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace telvari::variants {

namespace {

using K = KnxAccess;

// The column takes more than these two: testRow() ignores their letter case and also passes a
// number from 0 to 1023.
constexpr std::array<std::string_view, 2> kApci = {"Read", "Write"};
// Serves both as the pick list and as the set isPriority() accepts, so an entry added here also
// passes the load and the check.
constexpr std::array<std::string_view, 4> kPriorities = {"System", "Urgent", "Normal", "Low"};
constexpr std::array<std::string_view, 10> kFormats = {
    "None",         "Swap16",         "Swap32",         "Swap All",           "Int to Float",
    "Float to Int", "Float16 to Float32", "Float16 to Int", "Float16 to Int * 10", "Float16 to Int * 100"};
// "No" means that Length counts whole bytes; a digit is the bit at which the data start, and
// Length then counts bits.
constexpr std::array<std::string_view, 9> kBitModes = {"No", "0", "1", "2", "3", "4", "5", "6", "7"};

using namespace editor;

// Five attributes fall back to a value; the other eleven are required.
// clang-format off
constexpr ColumnDef kColumns[K::kColumns] = {
    {.header = 2614, .width = 40, .editor = kNumbers},
    {.header = 2615, .hint = 2631, .width = 50, .editor = kCheck, .attribute = "Enable", .whenMissing = "Y", .initial = "Y"},
    {.header = 2616, .hint = 2632, .width = 70, .editor = kText, .attribute = "Source_Address"},
    {.header = 2617, .hint = 2633, .width = 80, .editor = kText, .attribute = "Destination_Address"},
    {.header = 2618, .hint = 2634, .width = 60, .editor = kEdit, .items = kApci, .attribute = "APCI"},
    {.header = 2619, .hint = 2635, .width = 75, .editor = kList, .items = kPriorities, .attribute = "Priority", .whenMissing = "Normal"},
    {.header = 2620, .hint = 2636, .width = 110, .editor = kList, .items = kFormats, .attribute = "Format", .whenMissing = "None"},
    {.header = 2621, .hint = 2637, .width = 68, .editor = kCheck, .attribute = "Extended"},
    {.header = 2622, .hint = 2638, .width = 50, .editor = kCheck, .attribute = "ReTest"},
    {.header = 2623, .hint = 2640, .width = 52, .editor = kCheck, .attribute = "On_Command", .whenMissing = "N"},
    {.header = 2624, .hint = 2641, .width = 71, .editor = kCheck, .attribute = "On_Change"},
    {.header = 2625, .hint = 2642, .width = 62, .editor = kCheck, .attribute = "On_Timer", .whenMissing = "N"},
    {.header = 2626, .hint = 2643, .width = 67, .editor = kText, .attribute = "Poll_Time"},
    {.header = 2627, .hint = 2644, .width = 55, .editor = kList, .attribute = "Position"},
    {.header = 2628, .hint = 2645, .width = 55, .editor = kList, .items = kBitModes, .attribute = "Bit_Mode"},
    {.header = 2629, .hint = 2646, .width = 55, .editor = kText, .attribute = "Length"},
    {.header = 2630, .hint = 2647, .width = 96, .editor = kText, .attribute = "Mnemonic"},
};

// A rule is tested when its Enable, trimmed, is exactly "Y". The grid has the cell helpers
// and the row-number click.
constexpr GridDef kGrids[] = {
    {.name = "ACG_KNX_in_Write", .section = "KNX_in_Write", .rows = K::kRows, .columns = kColumns,
     .keyColumn = K::SourceAdd, .enable = {.column = K::Enable, .trim = true}, .insertMarksFirst = true,
     .deleteQuestion = 2660, .errorPrefix = 2648, .cellHelpers = true, .rowClick = true},
};
constexpr PageDef kPage{.file = ProjectFile::KnxSetAccess, .captionText = 2600, .root = "BACnet_to_KNX",
                        .versionComment = "SW_VERSION = 1.707", .grids = kGrids};
// clang-format on

bool isPriority(std::string_view text) {
    // The match is exact, letter case and blanks included: "low" is not found.
    return std::find(kPriorities.begin(), kPriorities.end(), text) != kPriorities.end();
}

// The answer of fail() steers the row: false ends it at once, true lets the later steps run. A
// later step can therefore meet cells that have already failed and must not rely on them.
void testRow(RowCheck& c, const Grid& g) {
    const int r = c.row();
    // Inside the lambda, c is a column number and hides the RowCheck of the same name.
    const auto cell = [&](int c) -> const std::string& { return g.text(r, c); };
    if (Check_KNX_Address(trimmed(cell(K::SourceAdd)), false, true) != 0 && !c.fail({2649}, K::SourceAdd)) return;
    const std::string_view dest = trimmed(cell(K::DestGroup));
    // The text itself decides how it is checked: as a group address with error text 2651, or as
    // the same kind as the source address with 2650.
    const bool group = Is_Group_Address(dest);
    if (Check_KNX_Address(dest, group, true) != 0 && !c.fail({group ? 2651 : 2650}, K::DestGroup)) return;
    const std::string& apci = cell(K::Apci);
    if (!equalsIgnoringCase(apci, "READ") && !equalsIgnoringCase(apci, "WRITE") && !intInRange(apci, 0, 1023) &&
        !c.fail({2652}, K::Apci))
        return;
    if (!isPriority(cell(K::Priority)) && !c.fail({2653}, K::Priority)) return;
    if (trimmed(cell(K::Format)).empty() && !c.fail({2654}, K::Format)) return;
    // The poll time matters only while On Timer is "Y"; otherwise the cell may hold anything.
    if (equalsIgnoringCase(cell(K::OnTimer), "Y") && !intInRange(cell(K::PollTime), 1, kMaxTime) &&
        !c.fail({2655}, K::PollTime))
        return;
    // Kept, like bitModeOk and lengthOk, for the last step. Positions count from 0, so the highest
    // is 1499.
    const bool positionOk = intInRange(cell(K::Position), 0, K::Max_Num_Byte - 1);
    if (!positionOk && !c.fail({2656, K::Max_Num_Byte - 1}, K::Position)) return;
    // Any text but "No" counts as a bit mode here, so the range 0 to 7 is what turns away an
    // unknown one.
    const bool bitMode = !equalsIgnoringCase(cell(K::BitMode), "NO");
    const bool bitModeOk = !bitMode || intInRange(cell(K::BitMode), 0, 7);
    if (!bitModeOk && !c.fail({2657}, K::BitMode)) return;
    // 14 and 255 bytes carry a standard and an extended frame; 112 and 2040 are those in bits.
    const bool extended = equalsIgnoringCase(cell(K::Extended), "Y");
    const int maxLength = bitMode ? (extended ? 2040 : 112) : (extended ? 255 : 14);
    const bool lengthOk = intInRange(cell(K::Length), 1, maxLength);
    if (!lengthOk && !c.fail({2658, maxLength}, K::Length)) return;
    // The end of the data needs the three values above.
    if (positionOk && bitModeOk && lengthOk && KnxAccess::endOf(g, r) > K::Max_Num_Byte) c.fail({2659, K::Max_Num_Byte}, K::Length);
}

} // namespace

// kColumns gives Position a list editor without items; they are made here so that the list follows
// Max_Num_Byte.
KnxAccess::KnxAccess() : TablePage(kPage) { grid(0).setEditor(Position, CellEditor::PickList, numberItems({}, Max_Num_Byte)); }

// The whenMissing value in kColumns serves a rule without the attribute; this serves one whose
// attribute holds an unknown text.
void KnxAccess::loadedRow(std::size_t, int row, const pugi::xml_node&) {
    // The priority is picked from a fixed list; a text from outside it reads as the usual one.
    if (!isPriority(grid(0).text(row, Priority))) grid(0).setText(row, Priority, "Normal");
}

// With Position 1490, Length 10 and no bit mode the result is 1500, which testRow() still accepts.
// Unreadable numbers fall back to -1 or 0 and give a meaningless end, so check the three cells
// first.
int KnxAccess::endOf(const Grid& g, int r) {
    const int length = strToIntDef(g.text(r, Length), -1);
    const bool bitMode = !equalsIgnoringCase(g.text(r, BitMode), "NO");
    // The bits before the start bit count too, and adding 7 rounds up to whole bytes: Bit Mode 3
    // and Length 14 give (3 + 14 + 7) / 8 = 3 bytes.
    const int bytes = bitMode ? (strToIntDef(g.text(r, BitMode), 0) + length + 7) / 8 : length;
    return strToIntDef(g.text(r, Position), -1) + bytes;
}

void KnxAccess::check(CheckRun& run) const {
    checkRows(run, 0, [this](RowCheck& c) { testRow(c, grid(0)); });
}

} // namespace telvari::variants
