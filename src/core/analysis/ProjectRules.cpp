/*
 * Finds conflicts that no single cell reveals: rows or rules claiming the same data bytes,
 * reserved COB-IDs, loose Enable texts, and DALI function references that lead to empty rows or in
 * circles. For table pages, areaOf describes how the rows of a grid map to bytes; overlaps and
 * rowBytes both work from that description, so they agree on what a row takes. For DALI,
 * daliProblems loads the rules file and passes the same function chains to the function checks and
 * then to the rule checks. Results are appended to the caller's vector, so the order of the calls
 * is the order of the list.
 */
#include "analysis/ProjectRules.h"

#include "analysis/Chains.h"

#include "common/IntConv.h"
#include "common/Text.h"
#include "common/Xml.h"
#include "pages/dali/DaliAccess.h"
#include "pages/dali/DaliLists.h"
#include "pages/variants/BACnetAccess.h"
#include "pages/variants/CanFrames.h"
#include "pages/variants/CanopenPdo.h"
#include "pages/variants/CanopenSdo.h"
#include "pages/variants/KnxAccess.h"
#include "pages/variants/ModbusTcpMaster.h"
#include "pages/variants/SnmpTrap.h"

#include <algorithm>
#include <functional>
#include <set>

namespace telvari::analysis {
namespace {

namespace fs = std::filesystem;
using variants::TablePage;

namespace text {
// These are indexes into the TextTable. The notes on the right give the arguments in the order in
// which the calls to say pass them, so a changed text and its call must be kept in step.
inline constexpr int kEnableCountsOn = 10250;  // the Enable text
inline constexpr int kEnableCountsOff = 10251; // the Enable text
inline constexpr int kRuleFunctionEmpty = 10252; // rule, function
inline constexpr int kNextFunctionRange = 10253; // function, the Next Function text
inline constexpr int kNextFunctionEmpty = 10254; // function, next function
inline constexpr int kChainLoop = 10255;         // the functions of the loop, in order
inline constexpr int kRulesOverlap = 10256;      // rule, rule, byte
inline constexpr int kPositionBeyond = 10257;    // rule, position, bytes, last byte, last position
inline constexpr int kDeviceNotSelected = 10258; // rule, channel
inline constexpr int kRowsOverlap = 10259;       // row, row, grid, byte
inline constexpr int kCobIdReserved = 10260;     // row, grid, COB-ID
inline constexpr int kNoPosition = 10261;        // row, grid
} // namespace text

// The span only points at the list's temporary strings. They live until the caller's full
// expression ends, which is long enough because the formatted result is a string of its own.
std::string say(const TextTable& texts, int index, std::initializer_list<std::string> args) {
    return formatArgs(texts[index], std::span<const std::string>(args.begin(), args.size()));
}
std::string num(long long n) { return std::to_string(n); }

// Leaves grid, row and column at their "none" defaults; the add helpers and overlaps fill them in
// where the problem has a place.
Problem problem(std::string file, std::string_view code, Severity severity, std::string message) {
    Problem p;
    p.file = std::move(file);
    p.severity = severity;
    p.message = std::move(message);
    p.code = std::string(code);
    return p;
}

// ---- table pages ----

// The bytes of its area that a row takes, as the page's check reads its cells: nothing
// where a cell it needs is no number.
using Claim = std::vector<int>;

// Valid bytes run from 0 to size - 1. A default Area has an empty claim, and calling an empty
// std::function throws, so a caller must test size or positionColumn before calling claim.
struct Area {
    int size = 0;
    std::function<Claim(const variants::TablePage&, std::size_t g, int r)> claim;
    // The column whose number is the first byte a row takes, where one column names it.
    int positionColumn = -1;
};

// Bytes first to last; no area is larger than the cap, which keeps a wild value small.
Claim byteRun(int first, int last) {
    constexpr int kCap = 4096;
    Claim out;
    // Negative bytes are dropped, not shifted: first -2 and last 1 give bytes 0 and 1. If last
    // lies below first, the result is empty.
    for (int b = std::max(first, 0); b <= std::min(last, kCap); ++b) out.push_back(b);
    return out;
}

// Cells each naming one byte, the first `count` of them.
Claim cellsNamingBytes(const Grid& grid, int r, int firstColumn, int count) {
    Claim out;
    // A cell that holds no number is skipped and the loop goes on, so the claim may be shorter
    // than count. The bytes keep the order of the cells and may repeat, so users of the claim must
    // not expect a sorted run.
    for (int k = 0; k < count; ++k)
        if (const std::optional<int> b = strToInt(trimmed(grid.text(r, firstColumn + k)))) out.push_back(*b);
    return out;
}

// The area of grid g of a table page; size 0 where the page maps no bytes.
Area areaOf(const TablePage& page, std::size_t g) {
    using namespace variants;
    switch (page.definition().file) {
    case ProjectFile::KnxSetAccess:
        return {KnxAccess::Max_Num_Byte, [](const TablePage& p, std::size_t, int r) {
                    const std::optional<int> position = strToInt(p.grid(0).text(r, KnxAccess::Position));
                    if (!position || !strToInt(p.grid(0).text(r, KnxAccess::Length))) return Claim{};
                    // endOf is treated as one past the last byte, while byteRun includes both of
                    // its ends, hence the - 1.
                    return byteRun(*position, KnxAccess::endOf(p.grid(0), r) - 1);
                },
                KnxAccess::Position};
    case ProjectFile::CanRecFrames:
    case ProjectFile::CanSendFrames:
        // static_cast does not check the type at run time, so this relies on every page with one
        // of these two file kinds being a CanFrames.
        return {static_cast<const CanFrames&>(page).MAX_Byte(), [](const TablePage& p, std::size_t, int r) {
                    const auto& frames = static_cast<const CanFrames&>(p);
                    // A Dimension that is no number counts as 0 and claims nothing. The upper
                    // limit is the 8 data bytes of a classic CAN frame, and it keeps a wild number
                    // from reading cells further along the row.
                    const int dimension = std::clamp(strToIntDef(p.grid(0).text(r, CanFrames::Dimension), 0), 0, 8);
                    return cellsNamingBytes(p.grid(0), r, frames.firstByteColumn(), dimension);
                }};
    case ProjectFile::PdoCanopen:
        return {g == CanopenPdo::Receive ? CanopenPdo::NByte_IN : CanopenPdo::NByte_OUT,
                [](const TablePage& p, std::size_t g, int r) {
                    // The Rx column indexes serve both grids here, so the receive and the send
                    // grid must keep the same column layout.
                    const int dimension = std::clamp(strToIntDef(p.grid(g).text(r, CanopenPdo::RxDimension), 0), 0, 8);
                    return cellsNamingBytes(p.grid(g), r, CanopenPdo::RxAddB1, dimension);
                }};
    case ProjectFile::SdoClientCanopen:
    case ProjectFile::SdoServerCanopen: {
        const bool client = page.definition().file == ProjectFile::SdoClientCanopen;
        // The address bytes follow N Byte, which follows Index and SubIndex.
        const int index = client ? int{CanopenSdo::ClIndex} : int{CanopenSdo::SvIndex};
        const int firstByte = client ? (g == CanopenSdo::Read ? int{CanopenSdo::ClAddByte1} : int{CanopenSdo::CwAddByte1})
                                     : int{CanopenSdo::SvAddByte1};
        // The size is one more than the constant, so the byte whose number equals the constant
        // still belongs to the area.
        return {(g == CanopenSdo::Read ? CanopenSdo::NByte_IN : CanopenSdo::NByte_OUT) + 1,
                [index, firstByte](const TablePage& p, std::size_t g, int r) {
                    const int nByte = std::clamp(strToIntDef(p.grid(g).text(r, index + 2), 0), 0, 4);
                    // Both captures are copies, since the lambda outlives this call inside the
                    // returned Area.
                    return cellsNamingBytes(p.grid(g), r, firstByte, nByte);
                }};
    }
    case ProjectFile::ModbusTcpMasterSetAccess:
        return {g == ModbusTcpMaster::Read ? ModbusTcpMaster::NByte_IN : ModbusTcpMaster::NByte_OUT,
                [](const TablePage& p, std::size_t g, int r) {
                    const bool read = g == ModbusTcpMaster::Read;
                    const int positionColumn = read ? int{ModbusTcpMaster::RdPosition} : int{ModbusTcpMaster::WrPosition};
                    const std::optional<int> position = strToInt(p.grid(g).text(r, positionColumn));
                    // RdNPoint is read for the write grid too, so that column must have the same
                    // index in both grids. Without a numeric position or point count the row
                    // claims nothing.
                    if (!position || !strToInt(p.grid(g).text(r, ModbusTcpMaster::RdNPoint))) return Claim{};
                    return byteRun(*position, ModbusTcpMaster::lastByte(p.grid(g), r, read));
                },
                g == ModbusTcpMaster::Read ? int{ModbusTcpMaster::RdPosition} : int{ModbusTcpMaster::WrPosition}};
    case ProjectFile::SnmpTrap:
        return {g == SnmpTrap::Read ? SnmpTrap::NByte_IN : SnmpTrap::NByte_OUT, [](const TablePage& p, std::size_t g, int r) {
                    const bool read = g == SnmpTrap::Read;
                    const Grid& cells = p.grid(g);
                    const std::optional<int> position =
                        strToInt(trimmed(cells.text(r, read ? int{SnmpTrap::RdPosition} : int{SnmpTrap::WrPosition})));
                    const std::optional<int> count =
                        strToInt(cells.text(r, read ? int{SnmpTrap::RdNumBits} : int{SnmpTrap::WrNumBits}));
                    // A count below 1 must stop here: with bit 0 and count 0, the division below
                    // would round -1 / 8 to 0 and claim one byte for nothing.
                    if (!position || !count || *count < 1) return Claim{};
                    // An integer takes NumBits bits from its Bit on; a string NumBits bytes.
                    if (equalsIgnoringCase(cells.text(r, read ? int{SnmpTrap::RdType} : int{SnmpTrap::WrType}), "INT")) {
                        const int bit = strToIntDef(trimmed(cells.text(r, read ? int{SnmpTrap::RdBit} : int{SnmpTrap::WrBit})), 0);
                        // Dividing the index of the last bit by 8 gives the extra bytes touched.
                        // Position 10, Bit 6 and 4 bits end at bit 9, and 9 / 8 is 1, so the row
                        // takes bytes 10 and 11 although 4 bits would fit into one.
                        return byteRun(*position, *position + (bit + *count - 1) / 8);
                    }
                    return byteRun(*position, *position + *count - 1);
                },
                g == SnmpTrap::Read ? int{SnmpTrap::RdPosition} : int{SnmpTrap::WrPosition}};
    default:
        // Pages without a case yield size 0 and no position column, which makes overlaps return
        // early and rowBytes answer none.
        return {};
    }
}

// The name of grid g in messages: its tab, or the page.
std::string gridName(const TablePage& page, std::size_t g, const TextTable& texts) {
    // A negative tabText means that the grid has no tab of its own, so the page's caption names
    // it.
    const int tab = page.gridDef(g).tabText;
    return texts[tab >= 0 ? tab : page.definition().captionText];
}

// Walks the rows from the top and notes for each byte the first row that claims it; a later row
// that meets a taken byte is reported against that first row. If rows 1, 2 and 3 all use byte 5,
// the warnings name 1 with 2 and 1 with 3, but not 2 with 3.
void overlaps(const CheckedFile& file, std::size_t g, const TextTable& texts, std::vector<Problem>& out) {
    const TablePage& page = *file.page;
    const Area area = areaOf(page, g);
    if (area.size <= 0) return;
    // A row the page's check refused claims nothing: its bytes are not known, and it is named.
    std::set<int> refused;
    for (const Finding& f : file.findings)
        if (f.grid == static_cast<int>(g)) refused.insert(f.row);
    // Rows count from 1, which leaves 0 free to mean that nobody has claimed the byte yet.
    std::vector<int> owner(static_cast<std::size_t>(area.size), 0);
    for (int r = 1, end = page.listEnd(g); r < end; ++r) {
        if (!page.switchedOn(g, r) || refused.count(r)) continue;
        std::set<int> named; // the rows this one was found to share a byte with
        for (int b : area.claim(page, g, r)) {
            if (b < 0 || b >= area.size) continue; // the page's check names bytes outside the area
            int& first = owner[static_cast<std::size_t>(b)];
            if (first == 0) {
                // The owner is never replaced afterwards. The test first != r lets a row name the
                // same byte in two of its cells without clashing with itself, and the set limits
                // each pair of rows to one warning, at the first shared byte.
                first = r;
            } else if (first != r && named.insert(first).second) {
                Problem p = problem(file.fileName, code::kOverlap, Severity::Warning,
                                    say(texts, text::kRowsOverlap, {num(first), num(r), gridName(page, g, texts), num(b)}));
                p.grid = sectionOf(file, static_cast<int>(g));
                p.row = r;
                out.push_back(std::move(p));
            }
        }
    }
}

// 11-bit identifiers CANopen keeps for its own services (NMT, SYNC, EMCY, TIME, SDO, LSS,
// heartbeat); a PDO on one of them would collide with the network's management.
bool reservedCobId(int id) {
    // Both ends of each range are included, so 0x180 is reserved and 0x181 is not.
    static constexpr std::pair<int, int> kReserved[] = {{0x000, 0x07F}, {0x101, 0x180}, {0x581, 0x5FF},
                                                        {0x601, 0x67F}, {0x6E0, 0x6FF}, {0x701, 0x7FF}};
    return std::any_of(std::begin(kReserved), std::end(kReserved),
                       [id](const auto& range) { return id >= range.first && id <= range.second; });
}

// Row-level warnings of a table page: a loose Enable, a reserved COB-ID, a missing Position.
void rowWarnings(const CheckedFile& file, std::size_t g, const TextTable& texts, std::vector<Problem>& out) {
    using namespace variants;
    const TablePage& page = *file.page;
    const Grid& cells = page.grid(g);
    const ProjectFile kind = page.definition().file;
    // Negative when the grid has no Enable column; the check of its text is then skipped.
    const int enable = page.gridDef(g).enable.column;
    const auto add = [&](int r, int column, std::string_view code, std::string message) {
        Problem p = problem(file.fileName, code, Severity::Warning, std::move(message));
        p.grid = sectionOf(file, static_cast<int>(g));
        p.row = r;
        p.column = column;
        // The attribute lookup needs a real index, so a column of -1 leaves the name empty.
        if (column >= 0) p.columnName = page.gridDef(g).columns[static_cast<std::size_t>(column)].attribute;
        out.push_back(std::move(p));
    };
    for (int r = 1, end = page.listEnd(g); r < end; ++r) {
        // This comes before the switchedOn test because a loose Enable matters on rows that count
        // as off as well. switchedOn also picks the text, so the warning tells which way the page
        // reads the value.
        if (enable >= 0) {
            const std::string& value = cells.text(r, enable);
            if (value != "Y" && value != "N")
                add(r, enable, code::kEnableValue,
                    say(texts, page.switchedOn(g, r) ? text::kEnableCountsOn : text::kEnableCountsOff, {value}));
        }
        // Rows that are off take no part in the checks below, so an unused row may keep a reserved
        // COB-ID or an empty Position without a warning.
        if (!page.switchedOn(g, r)) continue;
        if (kind == ProjectFile::PdoCanopen)
            if (const std::optional<int> id = strToInt(cells.text(r, CanopenPdo::RxCobId)); id && reservedCobId(*id))
                add(r, CanopenPdo::RxCobId, code::kCobIdReserved,
                    say(texts, text::kCobIdReserved, {num(r), gridName(page, g, texts), num(*id)}));
        if (kind == ProjectFile::BacnetMasterAccess) {
            const int position = g == BACnetAccess::Read ? int{BACnetAccess::RdPosition} : int{BACnetAccess::WrPosition};
            // Only a blank Position is reported here; a text that is present but no number passes
            // without a warning from this check.
            if (trimmed(cells.text(r, position)).empty())
                add(r, position, code::kNoPosition, say(texts, text::kNoPosition, {num(r), gridName(page, g, texts)}));
        }
    }
}

// ---- DALI rules and functions, as the image compiler reads them ----

struct RuleRow {
    int row;
    bool sensor;
    std::string_view channel, function, position, numBytes;
};

// Goes through the rules in file order and checks each enabled one against the functions, the
// devices and the bytes that earlier rules took. A return inside the lambda ends the work on that
// rule only.
void daliRules(const std::string& fileName, pugi::xml_node root, const dali::DaliAccess& devices,
               const FunctionChains& functions, const TextTable& texts, std::vector<Problem>& out) {
    const auto add = [&](int row, int column, std::string_view code, Severity severity, std::string message) {
        Problem p = problem(fileName, code, severity, std::move(message));
        p.grid = dali::kRulesSection;
        p.row = row;
        p.column = column;
        if (const char* a = dali::DaliAccess::fileAttribute(dali::DaliAccess::RulesGrid, column)) p.columnName = a;
        out.push_back(std::move(p));
    };
    // One entry for each position from 0 to kMaxPosition, hence the + 1; 0 means free, as the rule
    // rows count from 1.
    std::vector<int> owner(dali::kMaxPosition + 1, 0);
    int row = 0;
    xml::forEachElement(root.child(dali::kRulesSection), [&](pugi::xml_node e) {
        // Counted before any early return, so disabled rules keep their number and the reported
        // row matches the element's place in the file.
        const int r = ++row;
        const pugi::xml_attribute enable = e.attribute("Enable");
        // A missing Enable attribute draws no warning. Below it goes to ruleEnabled as a null
        // pointer, which keeps it distinct from an empty value.
        if (enable && std::string_view(enable.value()) != "Y" && std::string_view(enable.value()) != "N")
            add(r, dali::RuleEnable, code::kEnableValue, Severity::Warning,
                say(texts, text::kEnableCountsOn, {enable.value()}));
        if (!dali::ruleEnabled(enable ? enable.value() : nullptr)) return;
        const bool sensor = dali::isSensor(e.attribute("DeviceSensor").value());

        const std::optional<int> function = dali::ruleFunctionNumber(e.attribute("Function").value());
        // A number outside 1 to kFunctionRows is not reported here; this check is about valid
        // numbers whose function row is empty.
        if (function && *function >= 1 && *function <= dali::kFunctionRows && !functions.filled(*function))
            add(r, dali::RuleFunction, code::kRuleFunctionEmpty, Severity::Warning,
                say(texts, text::kRuleFunctionEmpty, {num(r), num(*function)}));

        if (!sensor) {
            const int channel = strToIntDef(e.attribute("ChannelNumber").value(), -1);
            // Channels count from 0 and the rows of the device grid from 1, so channel 5 is looked
            // up in row 6. The range test must come first to keep the lookup inside the grid.
            if (channel >= 0 && channel < dali::kDeviceRows && devices.devices.text(channel + 1, dali::DevEnable) != "Y")
                add(r, dali::RuleChannel, code::kDeviceNotSelected, Severity::Warning,
                    say(texts, text::kDeviceNotSelected, {num(r), num(channel)}));
        }

        // A position that is missing or not a number of 0 or more does not count.
        const int position = strToIntDef(e.attribute("Position").value(), -1);
        if (position < 0 || position > dali::kMaxPosition) return; // the page's check names it
        const int bytes = dali::ruleBytes(e.attribute("DeviceSensor").value(), e.attribute("NumBytes").value());
        // The last byte is included: position 10 with 4 bytes ends at 13.
        const int last = position + bytes - 1;
        if (last > dali::kMaxPosition)
            add(r, dali::RulePosition, code::kPositionBeyond, Severity::Error,
                say(texts, text::kPositionBeyond, {num(r), num(position), num(bytes), num(last), num(dali::kMaxPosition)}));
        // Holds the earlier rule named last, so a run of shared bytes gives one warning. If rule 1
        // has bytes 0 to 3, rule 2 has 4 and 5, and rule 3 takes 2 to 5, rule 3 is reported at
        // byte 2 against rule 1 and at byte 4 against rule 2.
        int reported = 0;
        // A rule that runs past the end has already been reported, but it still claims the bytes
        // that exist; the limit keeps the index inside owner.
        for (int b = position; b <= std::min(last, dali::kMaxPosition); ++b) {
            int& first = owner[static_cast<std::size_t>(b)];
            if (first == 0)
                first = r;
            else if (first != reported) {
                reported = first;
                add(r, dali::RulePosition, code::kOverlap, Severity::Warning,
                    say(texts, text::kRulesOverlap, {num(first), num(r), num(b)}));
            }
        }
    });
}

void daliFunctions(const std::string& fileName, const FunctionChains& functions, const TextTable& texts,
                   std::vector<Problem>& out) {
    const auto add = [&](int row, std::string_view code, Severity severity, std::string message) {
        Problem p = problem(fileName, code, severity, std::move(message));
        p.grid = dali::kFunctionsSection;
        p.row = row;
        p.column = dali::FunNext;
        p.columnName = dali::DaliAccess::fileAttribute(dali::DaliAccess::FunctionsGrid, dali::FunNext);
        out.push_back(std::move(p));
    };
    const int rows = functions.functionCount();
    const std::vector<int>& next = functions.next;
    for (int i = 1; i <= rows; ++i) {
        if (!functions.filled(i)) continue;
        // A negative value marks a Next Function out of range, whose original text is kept in
        // nextText for the message; 0 means that the chain ends here.
        const int n = next[static_cast<std::size_t>(i)];
        if (n < 0)
            add(i, code::kNextFunctionRange, Severity::Error,
                say(texts, text::kNextFunctionRange, {num(i), functions.nextText[static_cast<std::size_t>(i)]}));
        else if (n > 0 && !functions.filled(n))
            add(i, code::kNextFunctionEmpty, Severity::Warning, say(texts, text::kNextFunctionEmpty, {num(i), num(n)}));
    }
    // Each function names at most one next, so the chains form paths that may end in a loop;
    // every loop is named once, from its lowest function.
    std::vector<int> state(next.size(), 0); // 0 unseen, 1 on the current path, 2 done
    for (int start = 1; start <= rows; ++start) {
        std::vector<int> path;
        int f = start;
        // filled is tested first, so state and next are indexed only with the number of a filled
        // row. The walk stops at the end of a chain or at a function that was already visited.
        while (functions.filled(f) && state[static_cast<std::size_t>(f)] == 0) {
            state[static_cast<std::size_t>(f)] = 1;
            path.push_back(f);
            f = next[static_cast<std::size_t>(f)];
        }
        // State 1 means that the walk ran into its own path, which is a loop. State 2 means that
        // it joined a chain finished from an earlier start, whose loop, if it has one, has been
        // named already.
        if (f > 0 && f <= rows && state[static_cast<std::size_t>(f)] == 1) {
            // The functions before f merely lead into the loop and are cut off. With 1 > 4 > 6 > 3
            // > 4 the path is 1, 4, 6, 3 and f is 4, so the loop is 4, 6, 3; rotated to its lowest
            // member it reads "3 > 4 > 6 > 3".
            const auto from = std::find(path.begin(), path.end(), f);
            std::vector<int> loop(from, path.end());
            std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()), loop.end());
            std::string names;
            for (int k : loop) names += num(k) + " > ";
            names += num(loop.front());
            add(loop.front(), code::kChainLoop, Severity::Warning, say(texts, text::kChainLoop, {names}));
        }
        // Must wait until the loop test is over, since that test tells the current path from older
        // ones by state 1.
        for (int k : path) state[static_cast<std::size_t>(k)] = 2;
    }
}

} // namespace

// A negative grid stands for the file as a whole and gives an empty name. A table grid without a
// section of its own takes the name of the file's root element.
std::string sectionOf(const CheckedFile& file, int grid) {
    if (grid < 0) return {};
    if (file.dali) return grid == dali::DaliAccess::FunctionsGrid ? dali::kFunctionsSection : dali::kRulesSection;
    if (!file.page) return {};
    const char* section = file.page->gridDef(static_cast<std::size_t>(grid)).section;
    return section ? section : file.page->definition().root;
}

void fileProblems(const CheckedFile& file, const TextTable& texts, std::vector<Problem>& out) {
    if (!file.read.ok()) out.push_back(problem(file.fileName, code::kUnreadable, Severity::Error, file.read.text(texts)));
    // DALI and Set Communication files have no page and stop here; the rows of the DALI rules file
    // are examined by daliProblems instead.
    if (!file.page) return;
    for (std::size_t g = 0; g < file.page->gridCount(); ++g) {
        rowWarnings(file, g, texts, out);
        overlaps(file, g, texts, out);
    }
}

void daliProblems(const fs::path& projectFolder, const TextTable& texts, std::vector<Problem>& out) {
    pugi::xml_document doc;
    bool present = false;
    // An absent file is no problem in itself, and a failed load is left to fileProblems, which
    // reports it from the file's read status.
    if (!xml::loadIfPresent(doc, projectFolder / dali::kRulesFile, present) || !present) return;
    const pugi::xml_node root = xml::rootNamed(doc, dali::kRulesRoot);
    if (!root) return; // unreadable, and named so

    // Function rows by number; a row is filled when its Function is not blank. Numbers past
    // the file's rows are empty.
    const FunctionChains functions = functionRows(root);

    dali::DaliAccess devices;
    (void)devices.loadDevices(projectFolder / dali::kDevicesFile); // a fault there is named under its file
    daliFunctions(dali::kRulesFile, functions, texts, out);
    daliRules(dali::kRulesFile, root, devices, functions, texts, out);
}

std::optional<int> rowBytes(const TablePage& page, std::size_t g, int row, int col) {
    const Area area = areaOf(page, g);
    // Testing positionColumn first also rules out the default Area, whose claim must not be
    // called.
    if (area.positionColumn < 0 || col != area.positionColumn) return std::nullopt;
    const Claim claim = area.claim(page, g, row);
    if (claim.empty()) return std::nullopt;
    // The areas that have a position column build their claims with byteRun, so the bytes are
    // consecutive and the ends give the count: bytes 10 to 13 give 4.
    return claim.back() - claim.front() + 1;
}

} // namespace telvari::analysis
