/*
 * Defines the SNMP table page, with one grid of read objects and one of write objects, and the
 * rules their names must meet. Constant tables describe the columns, and the enums of SnmpTrap
 * number them, so both must keep the same order. check first tests each row by itself with
 * testRow, then compares the descriptions of all objects in use across both grids. The name
 * functions are also used by the MIB export, so the page and the exported module follow one set of
 * rules. Whatever changes the Enable cells must be followed by Index_Row_Build, as the constructor
 * and load do, to keep the numbers in column 0 right.
 */
#include "pages/variants/SnmpTrap.h"

#include "common/CellColours.h"
#include "common/IntConv.h"
#include "common/Text.h"
#include "common/ValueChecks.h"

#include <algorithm>
#include <array>
#include <set>

namespace telvari::variants {

namespace {

namespace fs = std::filesystem;
using S = SnmpTrap;

constexpr std::array<std::string_view, 2> kCommunities = {"Tembor", "Gandrel"};
constexpr std::array<std::string_view, 2> kTypes = {"Int", "String"};
constexpr std::array<std::string_view, 6> kConversions = {"None",       "Float",      "Float * 10",
                                                          "Float * 100", "Float / 10", "Float / 100"};

using namespace colour;
using namespace editor;
// The columns take their limits as int, while testRow compares the size_t constants directly. Both
// come from the same two values.
constexpr int kCommunityLimit = static_cast<int>(kMaxCommunityName), kDescriptionLimit = static_cast<int>(kMaxDescription);

// A missing attribute leaves its cell empty, except for the check boxes and Conversion.
// clang-format off
constexpr ColumnDef kReadColumns[S::kReadColumns] = {
    {.header = 1916, .width = 40, .editor = kNumbers},
    {.header = 1917, .hint = 1939, .width = 50, .colour = kOrange, .editor = kCheck, .attribute = "Enable", .whenMissing = "Y", .initial = "Y"},
    {.header = 1918, .hint = 1940, .width = 110, .colour = kBlue, .editor = kEdit, .items = kCommunities, .attribute = "Community_Name", .whenMissing = "", .maxLength = kCommunityLimit},
    {.header = 1919, .hint = 1941, .width = 60, .colour = kBlue, .editor = kList, .items = kTypes, .attribute = "Type", .whenMissing = ""},
    {.header = 1920, .hint = 1942, .width = 66, .colour = kGreen, .editor = kCheck, .attribute = "On_Change", .whenMissing = "N"},
    {.header = 1921, .hint = 1943, .width = 56, .colour = kGreen, .editor = kCheck, .attribute = "On_Command", .whenMissing = "N"},
    {.header = 1922, .hint = 1944, .width = 60, .colour = kGreen, .editor = kCheck, .attribute = "On_Timer", .whenMissing = "N"},
    {.header = 1923, .hint = 1945, .width = 70, .colour = kGreen, .editor = kText, .attribute = "Time", .whenMissing = ""},
    {.header = 1924, .hint = 1946, .width = 60, .colour = kPink, .editor = kList, .attribute = "Position", .whenMissing = ""},
    {.header = 1925, .hint = 1947, .width = 60, .colour = kPink, .editor = kList, .items = kBitItems, .attribute = "Bit", .whenMissing = ""},
    {.header = 1926, .hint = 1948, .width = 90, .colour = kPink, .editor = kText, .attribute = "NumBits", .whenMissing = ""},
    {.header = 1927, .hint = 1949, .width = 120, .colour = kYellow, .editor = kText, .attribute = "Description", .whenMissing = "", .maxLength = kDescriptionLimit},
    {.header = 1928, .hint = 1950, .width = 110, .colour = kYellow, .editor = kText, .attribute = "IP_Address", .whenMissing = ""},
    {.header = 1981, .hint = 1983, .width = 90, .colour = kYellow, .editor = kList, .items = kConversions, .attribute = "Conversion", .whenMissing = "None"},
    {.header = 1929, .hint = 1951, .width = 200, .colour = kWhite, .editor = kText, .attribute = "Mnemonic", .whenMissing = ""},
};

// The order must match WriteColumn. It has no trigger, time or address columns, so it agrees with
// the read grid only up to Type: Position is column 4 here and column 8 there.
constexpr ColumnDef kWriteColumns[S::kWriteColumns] = {
    {.header = 1930, .width = 40, .editor = kNumbers},
    {.header = 1931, .hint = 1952, .width = 50, .colour = kOrange, .editor = kCheck, .attribute = "Enable", .whenMissing = "Y", .initial = "Y"},
    {.header = 1932, .hint = 1953, .width = 110, .colour = kBlue, .editor = kEdit, .items = kCommunities, .attribute = "Community_Name", .whenMissing = "", .maxLength = kCommunityLimit},
    {.header = 1933, .hint = 1954, .width = 60, .colour = kBlue, .editor = kList, .items = kTypes, .attribute = "Type", .whenMissing = ""},
    {.header = 1934, .hint = 1955, .width = 60, .colour = kPink, .editor = kList, .attribute = "Position", .whenMissing = ""},
    {.header = 1935, .hint = 1956, .width = 60, .colour = kPink, .editor = kList, .items = kBitItems, .attribute = "Bit", .whenMissing = ""},
    {.header = 1936, .hint = 1957, .width = 90, .colour = kPink, .editor = kText, .attribute = "NumBits", .whenMissing = ""},
    {.header = 1937, .hint = 1958, .width = 120, .colour = kYellow, .editor = kText, .attribute = "Description", .whenMissing = "", .maxLength = kDescriptionLimit},
    {.header = 1982, .hint = 1984, .width = 90, .colour = kYellow, .editor = kList, .items = kConversions, .attribute = "Conversion", .whenMissing = "None"},
    {.header = 1938, .hint = 1959, .width = 200, .colour = kWhite, .editor = kText, .attribute = "Mnemonic", .whenMissing = ""},
};

// An object is in use when its Enable is "Y" in either letter case.
constexpr EnableRule kEnabled{.column = 1, .trim = false, .ignoreCase = true};

// Both grids have the cell helpers, and no row-number click.
constexpr GridDef kGrids[] = {
    {.name = "ACG_SNMP_Read", .tabName = "TS_SNMP_Read", .tabText = 1908, .section = "SNMP_Trap_Read",
     .rows = S::kRows, .columns = kReadColumns, .keyColumn = S::RdCommunity, .enable = kEnabled,
     .insertMarksFirst = true, .deleteQuestion = 1975, .errorPrefix = 1960, .cellHelpers = true},
    {.name = "ACG_SNMP_Write", .tabName = "TS_SNMP_Write", .tabText = 1909, .section = "SNMP_Trap_Write",
     .rows = S::kRows, .columns = kWriteColumns, .keyColumn = S::WrCommunity, .enable = kEnabled,
     .insertMarksFirst = true, .deleteQuestion = 1975, .errorPrefix = 1960, .cellHelpers = true},
};
// kGrids lists the read grid first, as SnmpTrap::Grids numbers them.
constexpr PageDef kPage{.file = ProjectFile::SnmpTrap, .captionText = 1900, .root = "SNMP_Trap",
                        .versionComment = "SW_VERSION = 1.000", .grids = kGrids};
// clang-format on

// What the checks of the two grids differ in: columns and texts.
struct Steps {
    // kReadSteps and kWriteSteps fill these members by position. They are nearly all ints, so the
    // compiler would not notice two that changed places: add or move a member in both constants at
    // once.
    int type, position, bit, numBits, description, conversion;
    int community, communityLongText, typeText, positionText, bitText, stringBitText, intBitsText, stringBytesText,
        descriptionText, longText, conversionText;
    // Switches on the timer and IP address tests, whose columns exist on the read grid alone.
    bool readGrid;
};
constexpr Steps kReadSteps{S::RdType, S::RdPosition, S::RdBit, S::RdNumBits, S::RdDescription, S::RdConversion,
                           1976, msg::kSnmpReadCommunityLong, 1961, 1963, 1964, 1965, 1966, 1967, 1977,
                           msg::kSnmpReadDescriptionLong, 1985, true};
constexpr Steps kWriteSteps{S::WrType, S::WrPosition, S::WrBit, S::WrNumBits, S::WrDescription, S::WrConversion,
                            1978, msg::kSnmpWriteCommunityLong, 1969, 1970, 1971, 1972, 1973, 1974, 1979,
                            msg::kSnmpWriteDescriptionLong, 1986, false};

// The same test as readSection makes in the MIB export, so both take the same rows for Int
// objects.
bool isIntType(std::string_view type) { return equalsIgnoringCase(type, "INT"); }

// Tests one row in a fixed order that decides which message comes first. Each step reports through
// c.fail, whose result tells whether to go on: false leaves the row at once, true lets the later
// steps add their own messages.
void testRow(RowCheck& c, const Grid& g, const Steps& s) {
    const int r = c.row();
    // RdCommunity serves both grids, because Community_Name is column 2 in each. An empty name
    // passes this test.
    if (Check_Error_CommName_Desc(g.text(r, S::RdCommunity), 0) && !c.fail({s.community}, S::RdCommunity)) return;
    // The column's limit: the editor takes no more, a longer name from a file stops here.
    if (g.text(r, S::RdCommunity).size() > kMaxCommunityName && !c.fail({s.communityLongText}, S::RdCommunity)) return;
    // The type decides what Bit and NumBits may hold: those steps wait for it.
    const bool typeOk = !trimmed(g.text(r, s.type)).empty();
    // When the run goes on after this message, typeOk stays false and keeps the Bit and NumBits
    // steps below from judging the row by a type it does not have.
    if (!typeOk && !c.fail({s.typeText}, s.type)) return;
    // An empty type also gives false here, which is why the String steps ask for typeOk as well as
    // !isInt.
    const bool isInt = isIntType(g.text(r, s.type));
    // Time must be 1 to 1000000000, but just when On_Timer is "Y"; otherwise the cell may hold
    // anything.
    if (s.readGrid && g.text(r, S::RdOnTimer) == "Y" && !intInRange(g.text(r, S::RdTime), 1, 1000000000) &&
        !c.fail({1962}, S::RdTime))
        return;
    if (trimmed(g.text(r, s.position)).empty() && !c.fail({s.positionText}, s.position)) return;
    const bool bitOk = !trimmed(g.text(r, s.bit)).empty();
    if (!bitOk && !c.fail({s.bitText}, s.bit)) return;
    // A String object has to start at bit 0. Asking for bitOk spares an empty Bit cell a second
    // message after the one above.
    if (typeOk && bitOk && !isInt && trimmed(g.text(r, s.bit)) != "0" && !c.fail({s.stringBitText}, s.bit)) return;
    // NumBits counts bits for Int, 1 to 64, and bytes for String, 1 to 16. A value of 20 passes
    // for Int and fails for String. syntaxOf in the MIB export relies on these two ranges.
    if (typeOk && isInt && !intInRange(g.text(r, s.numBits), 1, 64) && !c.fail({s.intBitsText}, s.numBits)) return;
    if (typeOk && !isInt && !intInRange(g.text(r, s.numBits), 1, 16) && !c.fail({s.stringBytesText}, s.numBits)) return;
    // With check type 1, "lamp1" passes while "Lamp1" and "1lamp" fail. An empty description
    // passes too, and the export names that object by its number.
    if (Check_Error_CommName_Desc(g.text(r, s.description), 1) && !c.fail({s.descriptionText}, s.description)) return;
    // The editor takes no more; a longer name from a file would break the MIB past 64.
    if (g.text(r, s.description).size() > kMaxDescription && !c.fail({s.longText}, s.description)) return;
    // The split is made for its result alone; the parts are not used afterwards.
    std::array<std::string, 4> parts;
    if (s.readGrid && !Split_IP_Address(g.text(r, S::RdIp), parts) && !c.fail({1968}, S::RdIp)) return;
    // The last step, so the answer of fail no longer matters.
    if (trimmed(g.text(r, s.conversion)).empty()) c.fail({s.conversionText}, s.conversion);
}

// Changes the letters A to Z alone, whatever the locale. Object names are ASCII, so this is enough
// to compare them without letter case.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

// Used by the page's check and by Write_MIB_File, so both report the same clash with the same
// text. A name of SNMPv2-SMI has a message of its own; every other clash counts as a name already
// taken.
int nameClashText(const NameClash& clash) {
    if (clash.reserved) return clash.list == 0 ? msg::kSnmpReadNameReserved : msg::kSnmpWriteNameReserved;
    return clash.list == 0 ? msg::kSnmpReadNameTaken : msg::kSnmpWriteNameTaken;
}

// Returns true for a bad text. Blanks, hyphens, underscores and characters outside ASCII all fail.
// The ranges are spelled out so that the result does not depend on the locale.
bool Check_Error_CommName_Desc(std::string_view str, int Check_Type) {
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < str.size(); ++i) {
        const char c = str[i];
        if (Check_Type == 1 && i == 0 && !lower(c)) return true;
        if (!lower(c) && !upper(c) && !digit(c)) return true;
    }
    return false;
}

// The number is the place in the list, counting the objects that have a description: "lamp0"
// followed by an empty text gives "lamp0" and "bufferinval2" for read objects. Callers must pass
// the objects in use alone, in order, for this number to equal the one mibText writes in the
// object's identifier.
std::vector<std::string> mibObjectNames(const std::vector<std::string>& descriptions, bool read) {
    std::vector<std::string> out;
    out.reserve(descriptions.size());
    for (std::size_t i = 0; i < descriptions.size(); ++i)
        out.push_back(descriptions[i].empty() ? (read ? "bufferinval" : "bufferoutval") + std::to_string(i + 1)
                                              : descriptions[i]);
    return out;
}

// The callback keeps the first clash and returns false, which ends the walk. The result is empty
// when all names are free.
std::optional<NameClash> firstNameClash(const std::vector<std::string>& readNames,
                                        const std::vector<std::string>& writeNames) {
    std::optional<NameClash> first;
    forEachNameClash(readNames, writeNames, [&first](const NameClash& clash) {
        first = clash;
        return false;
    });
    return first;
}

// Walks the read names, then the write names, and collects each in a set of names already taken. A
// clash is thus reported on the later of two equal names, and a write object that repeats a read
// object is the one reported.
void forEachNameClash(const std::vector<std::string>& readNames, const std::vector<std::string>& writeNames,
                      const std::function<bool(const NameClash&)>& f) {
    // Descriptors of a MIB module must differ in more than letter case, so every name is
    // compared in lower case. A module may not define a name of SNMPv2-SMI again, whether
    // it imports it or not: compilers take it for a redefinition.
    static const std::set<std::string> kSmiNames = {
        "iso",          "org",          "dod",          "internet",         "directory",   "mgmt",
        "mib-2",        "transmission", "experimental", "private",          "enterprises", "security",
        "snmpv2",       "snmpdomains",  "snmpproxys",   "snmpmodules",      "zerodotzero", "integer32",
        "ipaddress",    "counter32",    "gauge32",      "unsigned32",       "timeticks",   "opaque",
        "counter64",    "objectname",   "notificationname", "extutctime"};
    // These are the fixed names mibText writes, in lower case because they are compared with
    // lowered names. A definition added to the module needs its name here too.
    std::set<std::string> taken = {"identity",    "tarvix",    "gateway",      "application", "data",
                                   "hellostring", "countin",   "countout",     "bufferin",    "bufferinval",
                                   "bufferout",   "bufferoutval", "traps",     "trapsval"};
    for (int k = 1; k <= 8; ++k) {
        taken.insert("bufferinblk" + std::to_string(k));
        taken.insert("bufferoutblk" + std::to_string(k));
    }
    // mibText writes one trap for each read object, so the reserved names depend on the count:
    // with three read objects trapval3 is taken and trapval4 is free.
    for (std::size_t i = 1; i <= readNames.size(); ++i) taken.insert("trapval" + std::to_string(i));
    const std::vector<std::string>* lists[] = {&readNames, &writeNames};
    for (int l = 0; l < 2; ++l)
        for (std::size_t i = 0; i < lists[l]->size(); ++i) {
            std::string name = lowered((*lists[l])[i]);
            // A name of SNMPv2-SMI is reported without entering the set. Any other name is
            // inserted, and it is a clash when the set already holds it: after "lampA", the name
            // "lampa" fails to insert. The walk returns when f answers false.
            if (kSmiNames.count(name) ? !f(NameClash{l, i, true}) : !taken.insert(name).second && !f(NameClash{l, i}))
                return;
        }
}

// Position gets its pick list here, since its entries in the column tables have no items. Both
// grids are numbered at once, so a page that was never loaded shows its numbers too.
SnmpTrap::SnmpTrap() : TablePage(kPage) {
    grid(Read).setEditor(RdPosition, CellEditor::PickList, numberItems({}, NByte_IN));
    grid(Write).setEditor(WrPosition, CellEditor::PickList, numberItems({}, NByte_OUT));
    Index_Row_Build(Read);
    Index_Row_Build(Write);
}

// Numbers both grids whatever the outcome, even after a failed load, so that column 0 fits the
// cells as they then stand.
Status SnmpTrap::load(const fs::path& file) {
    const Status s = TablePage::load(file);
    std::error_code ec;
    // A load that succeeds without a file is a new project. After a failed load the defaults stay
    // out, so they cannot pass for the contents of a file that could not be read. The error_code
    // form of exists does not throw.
    if (s && !fs::exists(file, ec)) fillDefaults();
    Index_Row_Build(Read);
    Index_Row_Build(Write);
    return s;
}

// The reset comes first so that rows after the 64th keep nothing from before. Column 0 is not
// filled here: the caller numbers the rows afterwards, as load does.
void SnmpTrap::fillDefaults() {
    reset();
    Grid& rd = grid(Read);
    Grid& wr = grid(Write);
    // Names count from 0 and rows from 1: row 1 holds lampADV0 and lamp0, row 64 holds lampADV63
    // and lamp63. Build_MIB_Lists repeats these names for a project without a file.
    for (int i = 0; i < kDefaultObjects; ++i) {
        const int r = i + 1;
        const std::string n = std::to_string(i);
        for (const auto& [col, text] : std::initializer_list<std::pair<int, std::string>>{
                 {RdEnable, "Y"}, {RdCommunity, "tembor"}, {RdType, "Int"}, {RdOnChange, "N"}, {RdOnCmd, "N"},
                 {RdOnTimer, "N"}, {RdTime, "1000"}, {RdPosition, std::to_string(8 * i)}, {RdBit, "0"},
                 {RdNumBits, "8"}, {RdDescription, "lampADV" + n}, {RdIp, "192.168.2.16"}, {RdConversion, "None"},
                 {RdMnemonic, "lampADV" + n}})
            rd.setText(r, col, text);
        for (const auto& [col, text] : std::initializer_list<std::pair<int, std::string>>{
                 {WrEnable, "Y"}, {WrCommunity, "tembor"}, {WrType, "Int"}, {WrPosition, n}, {WrBit, "0"},
                 {WrNumBits, "8"}, {WrDescription, "lamp" + n}, {WrConversion, "None"}, {WrMnemonic, "lamp" + n}})
            wr.setText(r, col, text);
    }
}

// Enable is column 1 on both grids, so one loop serves both. Rows with "Y", "N" and "y" show 1,
// nothing and 2; writing the empty text removes a number left from before the row was switched
// off.
void SnmpTrap::Index_Row_Build(std::size_t g) {
    Grid& cells = grid(g);
    int next = 0;
    for (int r = 1; r < cells.rowCount(); ++r)
        cells.setText(r, 0, equalsIgnoringCase(cells.text(r, 1), "Y") ? std::to_string(++next) : std::string());
}

// The tests of single rows run on both grids before names are compared across rows. Each grid
// passes its own Steps to the shared testRow.
void SnmpTrap::check(CheckRun& run) const {
    checkRows(run, Read, [this](RowCheck& c) { testRow(c, grid(Read), kReadSteps); });
    checkRows(run, Write, [this](RowCheck& c) { testRow(c, grid(Write), kWriteSteps); });
    // A run that was stopped by a row's message must not receive further findings from the
    // comparisons below.
    if (run.stopped()) return;

    // The objects in use, in order, with the rows they stand on.
    std::vector<std::string> descriptions[2];
    // Runs parallel to descriptions: the same index gives the text and the grid row it came from.
    // Both lists must grow together.
    std::vector<int> rows[2];
    for (std::size_t g : {Read, Write})
        for (int r = 1, end = listEnd(g); r < end; ++r)
            if (switchedOn(g, r)) {
                // The two column enums are different types, so both are turned into int to meet in
                // one expression.
                descriptions[g].push_back(grid(g).text(r, g == Read ? int{RdDescription} : int{WrDescription}));
                rows[g].push_back(r);
            }
    // The message names no row; the finding places it on the repeated description.
    std::set<std::string> seen;
    // One set spans both grids, so a write object may not repeat a read object's description
    // either. The comparison is exact, letter case included, and empty texts take part: a second
    // object in use with an empty description is reported.
    for (std::size_t g : {Read, Write})
        for (std::size_t i = 0; i < descriptions[g].size(); ++i)
            if (!seen.insert(descriptions[g][i]).second &&
                !run.fail({CheckMessage{1980, {}}, static_cast<int>(g), rows[g][i], g == Read ? int{RdDescription} : int{WrDescription}}))
                return;

    // Catches what the exact comparison lets through, such as "lampA" beside "lampa", a name the
    // module defines itself, or one of SNMPv2-SMI.
    forEachNameClash(mibObjectNames(descriptions[Read], true), mibObjectNames(descriptions[Write], false),
                     [&](const NameClash& clash) {
                         // The index counts objects in use, not rows: with rows 1 and 3 switched
                         // on, index 1 leads to row 3.
                         const int row = rows[clash.list][clash.index];
                         CheckMessage m;
                         m.textIndex = nameClashText(clash);
                         m.prefixText = 1960;
                         m.row = row;
                         // Hands the answer of fail back to the walk, so a run that stops at this
                         // message ends the search as well.
                         return run.fail({std::move(m), clash.list, row,
                                          clash.list == Read ? int{RdDescription} : int{WrDescription}});
                     });
}

} // namespace telvari::variants
