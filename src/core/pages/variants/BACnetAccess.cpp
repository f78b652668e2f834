/*
 * Defines the two tables of the BACnet master access page, one for reading and one for writing,
 * and checks and fills their rows. Column tables describe how each cell is edited and stored, and
 * the row checks then read the cells by column index. The mode taken from the communication
 * settings decides whether a row's key is tested as an IP address, as a slave ID or not at all.
 * The DALI rules supply further choices for the write positions. Objects imported from a device
 * list become rows in free places, and the helpers at the end test such objects against the limits
 * the row checks use.
 */
#include "pages/variants/BACnetAccess.h"

#include "common/CellColours.h"
#include "common/IntConv.h"
#include "common/Text.h"
#include "common/ValueChecks.h"
#include "pages/dali/DaliAccess.h"
#include "pages/pargen/ParGen.h"
#include "pages/variants/BACnetCodes.h"

#include <array>

namespace telvari::variants {

namespace {

using B = BACnetAccess;

constexpr std::string_view kReadTypes[] = {
    "Accumulator",   "Multi-State Input", "Multi-State Output", "Multi-State Value",  "Analog Input",
    "Analog Output", "Analog Value",      "Binary Input",       "Binary Output",      "Binary Value",
    "Integer Value", "Large Analog Value", "Positive Integer Value", "Life Safety Point", "Life Safety Zone"};
// The writable subset of the read types: inputs, accumulators and life safety objects are left
// out.
constexpr std::string_view kWriteTypes[] = {"Multi-State Output", "Multi-State Value",  "Analog Output",
                                            "Analog Value",       "Binary Output",      "Binary Value",
                                            "Integer Value",      "Large Analog Value", "Positive Integer Value"};
// Offered in both property lists and also written by importObjects() and tested by
// edeWriteAccepted(), so the text has to stay one that Check_Property() knows.
constexpr std::string_view kPresentValue = "Present Value (85)";
constexpr std::string_view kReadProperties[] = {
    kPresentValue,       "Object Identifier (75)", "Units (117)",       "Scale (187)",      "PreScale (185)",
    "Polarity (84)",     "Event State (36)",       "Status Flags (111)", "Object Type (79)", "Number of States (74)"};
constexpr std::string_view kWriteProperties[] = {kPresentValue};
constexpr std::string_view kDataTypes[] = {"Null",       "Boolean",      "Unsigned Int",     "Signed Int", "Real",
                                           "Double",     "Octet String", "Character String", "Bit String",
                                           "Enumerated", "Date",         "Time",             "Object ID"};
// The length decides how checkDestination() reads the address: "1" and "2" take one number, "6" an
// address with a port, and "M1" to "M8" that many comma-separated bytes.
constexpr std::string_view kDestLengths[] = {"1", "2", "6", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8"};
constexpr std::string_view kReadConversions[] = {"None", "Float to Int", "(Float to Int) * 10", "(Float to Int) * 100"};
constexpr std::string_view kWriteConversions[] = {"None", "Int to Float", "(Int to Float) / 10", "(Int to Float) / 100"};

using namespace colour;
using namespace editor;

// clang-format off
constexpr ColumnDef kReadColumns[B::kReadColumns] = {
    {.header = 1408, .width = 40, .editor = kNumbers},
    {.header = 1490, .width = 50, .colour = kOrange, .editor = kCheck, .attribute = "Enable", .whenMissing = "Y", .initial = "Y"},
    {.header = 1409, .width = 101, .colour = kBlue, .editor = kText, .attribute = "IP_Address_Slave_ID", .whenMissing = ""},
    {.header = 1411, .width = 140, .colour = kBlue, .editor = kEdit, .items = kReadTypes, .attribute = "Object_Type", .whenMissing = ""},
    {.header = 1412, .width = 64, .colour = kBlue, .editor = kText, .attribute = "Instance", .whenMissing = ""},
    {.header = 1413, .width = 140, .colour = kBlue, .editor = kEdit, .items = kReadProperties, .attribute = "Property", .whenMissing = ""},
    {.header = 1414, .width = 50, .colour = kBlue, .editor = kText, .attribute = "NumByte", .whenMissing = ""},
    {.header = 1462, .width = 55, .colour = kYellow, .editor = kCheck, .attribute = "Enable_Destination", .whenMissing = "N"},
    {.header = 1463, .width = 50, .colour = kYellow, .editor = kText, .attribute = "Destination_Network", .whenMissing = ""},
    {.header = 1464, .width = 50, .colour = kYellow, .editor = kList, .items = kDestLengths, .attribute = "Destination_Length", .whenMissing = ""},
    {.header = 1465, .width = 120, .colour = kYellow, .editor = kText, .attribute = "Destination_Address", .whenMissing = ""},
    {.header = 1415, .width = 60, .colour = kGreen, .editor = kText, .attribute = "PollTime", .whenMissing = ""},
    {.header = 1416, .width = 55, .colour = kGreen, .editor = kText, .attribute = "MaxError", .whenMissing = ""},
    {.header = 1417, .width = 90, .colour = kPink, .editor = kList, .attribute = "Position", .whenMissing = ""},
    {.header = 1418, .width = 60, .colour = kPink, .editor = kList, .items = kBitItems, .hidden = true, .attribute = "StartBit", .whenMissing = ""},
    {.header = 1460, .width = 40, .colour = kPink, .editor = kCheck, .hidden = true, .attribute = "Swap", .whenMissing = "N"},
    {.header = 1480, .width = 130, .colour = kPink, .editor = kList, .items = kReadConversions, .hidden = true, .attribute = "ConvertFrom", .whenMissing = "None"},
    {.header = 1419, .width = 200, .colour = kWhite, .editor = kText, .attribute = "Mnemonic", .whenMissing = ""},
};

// The order matters beyond the display: importObjects() fills cells by position, and
// checkDestination() expects network, length and address side by side. A column inserted or moved
// here needs the column indexes and the import's cell list changed with it.
constexpr ColumnDef kWriteColumns[B::kWriteColumns] = {
    {.header = 1420, .width = 40, .editor = kNumbers},
    {.header = 1491, .width = 50, .colour = kOrange, .editor = kCheck, .attribute = "Enable", .whenMissing = "Y", .initial = "Y"},
    {.header = 1421, .width = 101, .colour = kBlue, .editor = kText, .attribute = "IP_Address_Slave_ID", .whenMissing = ""},
    {.header = 1423, .width = 140, .colour = kBlue, .editor = kEdit, .items = kWriteTypes, .attribute = "Object_Type", .whenMissing = ""},
    {.header = 1424, .width = 95, .colour = kBlue, .editor = kList, .items = kDataTypes, .attribute = "Data_Type", .whenMissing = ""},
    {.header = 1425, .width = 64, .colour = kBlue, .editor = kText, .attribute = "Instance", .whenMissing = ""},
    {.header = 1426, .width = 120, .colour = kBlue, .editor = kEdit, .items = kWriteProperties, .attribute = "Property", .whenMissing = ""},
    {.header = 1427, .width = 50, .colour = kBlue, .editor = kText, .attribute = "Priority", .whenMissing = ""},
    {.header = 1428, .width = 50, .colour = kBlue, .editor = kText, .attribute = "NumByte", .whenMissing = ""},
    {.header = 1466, .width = 55, .colour = kYellow, .editor = kCheck, .attribute = "Enable_Destination", .whenMissing = "N"},
    {.header = 1467, .width = 50, .colour = kYellow, .editor = kText, .attribute = "Destination_Network", .whenMissing = ""},
    {.header = 1468, .width = 50, .colour = kYellow, .editor = kList, .items = kDestLengths, .attribute = "Destination_Length", .whenMissing = ""},
    {.header = 1469, .width = 120, .colour = kYellow, .editor = kText, .attribute = "Destination_Address", .whenMissing = ""},
    {.header = 1429, .width = 55, .colour = kGreen, .editor = kCheck, .attribute = "OnChange", .whenMissing = "N"},
    {.header = 1430, .width = 50, .colour = kGreen, .editor = kCheck, .attribute = "OnTimer", .whenMissing = "N"},
    {.header = 1431, .width = 60, .colour = kGreen, .editor = kText, .attribute = "PollTime", .whenMissing = ""},
    {.header = 1432, .width = 55, .colour = kGreen, .editor = kText, .attribute = "MaxError", .whenMissing = ""},
    {.header = 1433, .width = 90, .colour = kPink, .editor = kList, .attribute = "Position", .whenMissing = ""},
    {.header = 1434, .width = 60, .colour = kPink, .editor = kList, .items = kBitItems, .hidden = true, .attribute = "StartBit", .whenMissing = ""},
    {.header = 1461, .width = 40, .colour = kPink, .editor = kCheck, .hidden = true, .attribute = "Swap", .whenMissing = "N"},
    {.header = 1481, .width = 130, .colour = kPink, .editor = kList, .items = kWriteConversions, .hidden = true, .attribute = "ConvertFrom", .whenMissing = "None"},
    {.header = 1435, .width = 200, .colour = kWhite, .editor = kText, .attribute = "Mnemonic", .whenMissing = ""},
};

// A row is checked when its Enable is exactly "Y".
constexpr EnableRule kEnabled{.column = 1};

constexpr GridDef kGrids[] = {
    {.name = "ACG1", .tabName = "TS_BACnet_Read", .tabText = 1406, .section = "BACnet_Read", .rows = B::kRows,
     .columns = kReadColumns, .keyColumn = B::RdKey, .enable = kEnabled, .insertMarksFirst = true,
     .deleteQuestion = 1436, .errorPrefix = 1437},
    {.name = "ACG2", .tabName = "TS_BACnet_Write", .tabText = 1407, .section = "BACnet_Write", .rows = B::kRows,
     .columns = kWriteColumns, .keyColumn = B::WrKey, .enable = kEnabled, .insertMarksFirst = true,
     .deleteQuestion = 1436, .errorPrefix = 1446},
};
constexpr PageDef kPage{.file = ProjectFile::BacnetMasterAccess, .captionText = 1400, .root = "BACnet_Master_Access",
                        .versionComment = "SW_VERSION = 1.000", .grids = kGrids};
// clang-format on

// The texts of the destination check, which the two tables word alike under their own
// indices.
struct DestTexts {
    // `length` is for a text that is neither a number nor M1 to M8, `width` for a number other
    // than 1, 2 or 6. The last three belong to the comma-separated form.
    int network, length, width, oneByte, twoBytes, address, byteRange, tooMany, tooFew;
};
// Filled by position, so the order follows the fields of DestTexts. The write indices cannot be
// computed from the read ones: the network texts are 5 apart, the length texts only 1.
constexpr DestTexts kReadDest{1470, 1486, 1471, 1472, 1473, 1474, 1482, 1484, 1488};
constexpr DestTexts kWriteDest{1475, 1487, 1476, 1477, 1478, 1479, 1483, 1485, 1489};

// An address of `numByte` bytes written as comma-separated numbers. An empty address has
// too few bytes: a row cannot send to it, and saying so lets the user find the cell.
std::optional<RowFailure> Check_Dest_Add(std::string_view values, int numByte, const DestTexts& t) {
    const std::string_view text = trimmed(values);
    if (text.empty()) return RowFailure{t.tooFew};
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // When no comma is left, npos as the count takes the rest of the text, so the last part
        // needs no special case.
        const std::string_view part = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        // A bad byte is reported before the parts are counted, so "1,300,2" for two bytes gives
        // the range message and not the one for too many.
        if (!intInRange(trimmed(part), 0, 255)) return RowFailure{t.byteRange};
        ++parts;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // "10,20,30" has three parts: too many for M2, too few for M4, right for M3.
    if (parts > numByte) return RowFailure{t.tooMany};
    if (parts < numByte) return RowFailure{t.tooFew};
    return std::nullopt;
}

// The destination's network, and its address as its length reads it; the address is left
// untested while the length is refused. False when the walk stops.
bool checkDestination(RowCheck& c, const Grid& g, int netCol, const DestTexts& t) {
    const int r = c.row();
    // A refused network does not end the function while the run goes on, so one row can report
    // both its network and its address.
    if (!intInRange(g.text(r, netCol), 1, 65535) && !c.fail({t.network}, netCol)) return false;
    const std::string_view length = g.text(r, netCol + 1);
    const std::string_view address = g.text(r, netCol + 2);
    const int addressCol = netCol + 2;
    const std::optional<int> bytes = strToInt(length);
    std::optional<RowFailure> failure;
    // Failures are marked on the address cell unless the length itself is at fault, which moves
    // the mark one column to the left.
    int column = addressCol;
    if (!bytes) {
        // Case and outer blanks do not matter: " m3 " becomes "M3", and '3' - '0' asks for three
        // bytes.
        const std::string upper = upperTrimmed(length);
        if (upper.size() != 2 || upper[0] != 'M' || upper[1] < '1' || upper[1] > '8') {
            failure = RowFailure{t.length};
            column = netCol + 1;
        } else {
            failure = Check_Dest_Add(address, upper[1] - '0', t);
        }
    } else if (*bytes == 1) {
        if (!intInRange(address, 0, 255)) failure = RowFailure{t.oneByte};
    } else if (*bytes == 2) {
        if (!intInRange(address, 1, 65535)) failure = RowFailure{t.twoBytes};
    } else if (*bytes == 6) {
        std::array<std::uint8_t, 4> ip{};
        std::uint16_t port = 0;
        if (!Check_BACnet_Address(trimmed(address), ip, port)) failure = RowFailure{t.address};
    } else {
        failure = RowFailure{t.width};
        column = netCol + 1;
    }
    // Without a failure the walk goes on; otherwise the run decides. After the network test at
    // most one failure is reported.
    return !failure || c.fail(std::move(*failure), column);
}

// The key: an IP address in IP mode, a slave ID in MS/TP mode, nothing to test otherwise.
// False when the walk stops.
bool checkKey(RowCheck& c, int mode, std::string_view key, int column, int ipText, int idText) {
    std::array<std::uint8_t, 4> bytes{};
    // IP_To_Bytes() returns true when the text is not an address, so true leads to the failure
    // here. The bytes it fills in are not used.
    if (mode == B::kIpMode && IP_To_Bytes(key, bytes)) return c.fail({ipText}, column);
    if (mode == B::kMstpMode && !intInRange(key, 0, 254)) return c.fail({idText}, column);
    return true;
}

// Walks the cells from left to right and returns as soon as fail() refuses to go on. While it goes
// on, later cells are still tested, except those whose meaning depends on a cell already refused.
void checkRead(RowCheck& c, const Grid& g, int mode) {
    const int r = c.row();
    if (!checkKey(c, mode, g.text(r, B::RdKey), B::RdKey, 1438, 1439)) return;
    // The property is named for the object type, so it is tested only under a known type.
    const int type = Check_Object_Type(g.text(r, B::RdObjectType), 0);
    if (type == -1 && !c.fail({1440}, B::RdObjectType)) return;
    if (!intInRange(g.text(r, B::RdInstance), 0, B::kMaxInstance) && !c.fail({1441}, B::RdInstance)) return;
    if (type != -1 && Check_Property(g.text(r, B::RdProperty), 0, type) == -1 && !c.fail({1442}, B::RdProperty)) return;
    if (!intInRange(g.text(r, B::RdNByte), 0, 255) && !c.fail({1443}, B::RdNByte)) return;
    // The destination cells may hold anything, even nothing, while the row does not enable them.
    if (upperTrimmed(g.text(r, B::RdEnDest)) == "Y" && !checkDestination(c, g, B::RdDNet, kReadDest)) return;
    if (!intInRange(g.text(r, B::RdPollTime), 0, kMaxTime) && !c.fail({1444}, B::RdPollTime)) return;
    // The last test of the row, so there is nothing left to stop and the answer of fail() is
    // dropped.
    if (!intInRange(g.text(r, B::RdMaxErr), 0, 65535)) c.fail({1445}, B::RdMaxErr);
}

// Follows the same pattern as checkRead(), with a longer chain of dependent cells: object type,
// property, data type and number of bytes. A failure early in the chain silences the later links,
// so one wrong cell does not raise several messages.
void checkWrite(RowCheck& c, const Grid& g, int mode) {
    const int r = c.row();
    if (!checkKey(c, mode, g.text(r, B::WrKey), B::WrKey, 1447, 1448)) return;
    // The property needs the object type, the data type both; the most bytes need the data type.
    const int type = Check_Object_Type(g.text(r, B::WrObjectType), 1);
    if (type == -1 && !c.fail({1449}, B::WrObjectType)) return;
    if (!intInRange(g.text(r, B::WrInstance), 0, B::kMaxInstance) && !c.fail({1450}, B::WrInstance)) return;
    // An unknown type gives property -1 without a lookup; the next line then stays silent, because
    // the type has already been reported.
    const int property = type == -1 ? -1 : Check_Property(g.text(r, B::WrProperty), 1, type);
    if (type != -1 && property == -1 && !c.fail({1451}, B::WrProperty)) return;
    const std::string_view dataType = g.text(r, B::WrDataType);
    // Starts false when the type or the property was refused, which skips both the data type test
    // and the byte limit below.
    bool dataTypeOk = property != -1;
    if (dataTypeOk && !Check_Data_Type(dataType, type, property)) {
        dataTypeOk = false;
        // When a data type can be named for this type and property, message 1458 ends with it;
        // otherwise the general message 1452 is used.
        const std::optional<std::string> expected = Aspected_Data_Type_Value(type, property);
        if (!c.fail(expected ? RowFailure{.text = 1458, .tail = *expected} : RowFailure{1452}, B::WrDataType)) return;
    }
    if (!intInRange(g.text(r, B::WrPriority), 0, 16) && !c.fail({1453}, B::WrPriority)) return;
    // Looked up even for a refused data type, but used only while dataTypeOk holds. The limit is
    // also passed with message 1454.
    const int maxBytes = Check_Num_Byte_Max(dataType);
    if (dataTypeOk && !intInRange(g.text(r, B::WrNByte), 0, maxBytes) && !c.fail({1454, maxBytes}, B::WrNByte)) return;
    if (g.text(r, B::WrEnDest) == "Y" && !checkDestination(c, g, B::WrDNet, kWriteDest)) return;
    // The poll time counts only for a row written on a timer, unlike in the read table, where it
    // is tested on every row.
    if (upperTrimmed(g.text(r, B::WrTimer)) == "Y" && !intInRange(g.text(r, B::WrPollTime), 0, kMaxTime) &&
        !c.fail({1455}, B::WrPollTime))
        return;
    if (!intInRange(g.text(r, B::WrMaxErr), 0, 65535)) c.fail({1456}, B::WrMaxErr);
}

// Gives 97 targets in a fixed order: 64 devices numbered from 0, 16 groups from 1, the broadcast,
// and 16 scenes from 1.
std::vector<std::string> readTargets() {
    std::vector<std::string> out;
    for (int i = 0; i < 64; ++i) out.push_back("Device " + std::to_string(i));
    for (int i = 1; i <= 16; ++i) out.push_back("Group " + std::to_string(i));
    out.push_back("Broadcast");
    for (int i = 1; i <= 16; ++i) out.push_back("Scene " + std::to_string(i));
    return out;
}

} // namespace

BACnetAccess::BACnetAccess() : TablePage(kPage) {
    grid(Read).setEditor(RdPosition, CellEditor::PickList, readTargets());
    // An empty path means no rules file, so the write positions start as the 64 plain devices
    // until a project is read.
    Prepare_Devices_Position_Columns({});
}

std::optional<int> BACnetAccess::modeOf(const std::filesystem::path& parGenFile) {
    pargen::ParGen parGen;
    std::array<bool, pargen::kKeyCount> found{};
    // load() succeeds with defaults for a missing file or key, which would look like a stored IP
    // selection. `found` tells the two apart, so a mode is returned only when the file really
    // holds the type. It can still be -1, when the stored index names no item.
    if (!parGen.load(parGenFile, &found) || !found[pargen::BACnet_Type]) return std::nullopt;
    return parGen.selection(pargen::BACnet_Type);
}

void BACnetAccess::readProject(const ProjectFiles& files) {
    const std::optional<int> mode = modeOf(files[ProjectFile::ParGen]);
    modeKnown_ = mode.has_value();
    // Without a stored type the page works in IP mode, while modeKnown_ keeps the fact that this
    // was assumed.
    setMode(mode.value_or(kIpMode));
    Prepare_Devices_Position_Columns(files[ProjectFile::Dali2Access]);
}

void BACnetAccess::setMode(int mode) {
    // The stored mode also steers the key test in check() and the header text in setKeyHeaders(),
    // so those headers have to be set again after a change.
    mode_ = mode;
    grid(Read).setHidden(RdKey, !keyShown());
    grid(Write).setHidden(WrKey, !keyShown());
}

// With the key column hidden, the object type takes its place as the cell that tells whether a row
// is in use. The int{...} wrappers give both branches the plain type int.
int BACnetAccess::keyColumn(std::size_t g) const {
    if (keyShown()) return g == Read ? int{RdKey} : int{WrKey};
    return g == Read ? int{RdObjectType} : int{WrObjectType};
}

void BACnetAccess::setKeyHeaders(const TextTable& texts) {
    // A hidden column keeps the IP Address header.
    const bool slaveId = mode_ == kMstpMode;
    // Row 0 holds the headers.
    grid(Read).setText(0, RdKey, texts[slaveId ? 1410 : 1409]);
    grid(Write).setText(0, WrKey, texts[slaveId ? 1422 : 1421]);
}

// Rebuilds both position lists from scratch, so entries from a rules file read earlier do not
// linger. The write list is the 64 devices followed by the positions of the enabled rules, in rule
// order.
void BACnetAccess::Prepare_Devices_Position_Columns(const std::filesystem::path& rulesFile) {
    grid(Read).setEditor(RdPosition, CellEditor::PickList, readTargets());
    std::vector<std::string> sources;
    for (int i = 0; i < 64; ++i) sources.push_back("Device " + std::to_string(i));
    if (!rulesFile.empty()) {
        // The DALI page's own reader: whatever it can read of the rules is listed, as the
        // DALI page would show it; a problem with that file is that page's to report.
        dali::DaliAccess dali;
        dali.resetRulesAndFunctions();
        (void)dali.loadRules(rulesFile);
        // Starts at 1 because row 0 is the header row.
        for (int r = 1; r < dali.rules.rowCount(); ++r) {
            const std::string_view position = trimmed(dali.rules.text(r, dali::RulePosition));
            // Disabled rules and blank positions are left out; a position used by two enabled
            // rules is listed twice. emplace_back() copies the text into a string of its own,
            // which is needed because `dali` is gone after this block.
            if (dali.rules.checked(r, dali::RuleEnable) && !position.empty()) sources.emplace_back(position);
        }
    }
    grid(Write).setEditor(WrPosition, CellEditor::PickList, std::move(sources));
}

// Read rows are reported before write rows. The mode is taken from mode_ when the check runs, so a
// mode change needs no further preparation here.
void BACnetAccess::check(CheckRun& run) const {
    checkRows(run, Read, [this](RowCheck& c) { checkRead(c, grid(Read), mode_); });
    checkRows(run, Write, [this](RowCheck& c) { checkWrite(c, grid(Write), mode_); });
}

std::string BACnetAccess::readHint(int row) const {
    const Grid& g = grid(Read);
    // A row still missing its object type or property gets an empty hint rather than a lookup on
    // blank texts.
    if (trimmed(g.text(row, RdObjectType)).empty() || trimmed(g.text(row, RdProperty)).empty()) return {};
    const int type = Check_Object_Type(g.text(row, RdObjectType), 0);
    return readByteCount(type, Check_Property(g.text(row, RdProperty), 0, type));
}

BACnetAccess::ImportResult BACnetAccess::importObjects(const std::vector<TBACnet_Var>& objects,
                                                      std::string_view idOrIp) {
    // The next row whose key is blank, from the end of the list on; rows the user filled
    // below a blank one are skipped, not overwritten.
    const auto nextFree = [this](std::size_t g, int from) {
        const int key = keyColumn(g);
        // With the list ending at row 5 and row 5 already filled, a search from row 1 starts at 5
        // and gives 6. When no row is free the result is the row count, which the callers below
        // test before writing.
        int r = std::max(from, listEnd(g));
        while (r < grid(g).rowCount() && !trimmed(grid(g).text(r, key)).empty()) ++r;
        return r;
    };
    ImportResult left;
    // Each table has its own position, so one can fill up while the other still takes objects. An
    // object marked for both gets a row in each.
    int readRow = nextFree(Read, 1), writeRow = nextFree(Write, 1);
    const std::string id(idOrIp);
    for (const TBACnet_Var& v : objects) {
        if (!v.import) continue;
        const std::string name = Get_ObjType_EDE(v.object_type);
        const std::string bytes = std::to_string(Get_NumByte_EDE(v.object_type));
        const std::string instance = std::to_string(v.object_instance);
        const std::string mnemonic = v.object_name + " - " + v.description;
        if (v.read) {
            if (readRow >= grid(Read).rowCount()) {
                // The loop goes on after the table is full, both to count what did not fit and
                // because the other table may still have room.
                ++left.readLeft;
            } else {
                // Position is left for the user: no DALI target follows from the file.
                const std::array<std::string, kReadColumns - 1> cells = {
                    "Y", id, name, instance, std::string(kPresentValue), bytes, "N", "", "", "", "1000", "0",
                    "",  "0", "N", "", mnemonic};
                // Column 0 shows the row numbers and has no cell text here, hence the shift by
                // one: cells[0] is the Enable in column 1.
                for (int c = 1; c < kReadColumns; ++c) grid(Read).setText(readRow, c, cells[c - 1]);
                // The search resumes after the row just written. Starting on it again would return
                // the same row if the given ID or address were blank, and the next object would
                // overwrite it.
                readRow = nextFree(Read, readRow + 1);
            }
        }
        if (v.write) {
            if (writeRow >= grid(Write).rowCount()) {
                ++left.writeLeft;
            } else {
                // Both triggers, OnChange and OnTimer, start as "N" and the position is blank, so
                // an imported row still needs the user's choices. The poll time of 1000 is filled
                // in all the same.
                const std::array<std::string, kWriteColumns - 1> cells = {
                    "Y", id, name, Get_DataType_EDE(v.object_type), instance, std::string(kPresentValue), "0", bytes,
                    "N", "", "", "", "N", "N", "1000", "0", "", "0", "N", "", mnemonic};
                for (int c = 1; c < kWriteColumns; ++c) grid(Write).setText(writeRow, c, cells[c - 1]);
                writeRow = nextFree(Write, writeRow + 1);
            }
        }
    }
    return left;
}

bool edeInstanceAccepted(const TBACnet_Var& object) {
    // The instance cell the import writes, as the checks read it.
    return intInRange(std::to_string(object.object_instance), 0, BACnetAccess::kMaxInstance);
}

// An instance outside the accepted range is shown as its stored text instead of the number.
std::string edeInstanceShown(const TBACnet_Var& object) {
    return edeInstanceAccepted(object) ? std::to_string(object.object_instance) : object.object_instance_text;
}

// Puts the type, property, data type and byte count the import would write through the lookups
// checkWrite() uses. The early return keeps an unknown type of -1 out of the property lookup.
bool edeWriteAccepted(int objectType) {
    const int type = Check_Object_Type(Get_ObjType_EDE(objectType), 1);
    if (type == -1) return false;
    const int property = Check_Property(kPresentValue, 1, type);
    const std::string dataType = Get_DataType_EDE(objectType);
    return property != -1 && Check_Data_Type(dataType, type, property) &&
           Get_NumByte_EDE(objectType) <= Check_Num_Byte_Max(dataType);
}

// Returns the index of the message to show, or -1 when the key is acceptable. The limits are those
// of checkKey(), so a key accepted here also passes on the imported rows; in other modes there is
// nothing to test.
int checkImportDevice(int mode, std::string_view idOrIp) {
    std::array<std::uint8_t, 4> bytes{};
    if (mode == BACnetAccess::kMstpMode && !intInRange(idOrIp, 0, 254)) return 1617;
    if (mode == BACnetAccess::kIpMode && IP_To_Bytes(idOrIp, bytes)) return 1616;
    return -1;
}

} // namespace telvari::variants
