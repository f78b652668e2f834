#include "analysis/ProjectRules.h"

#include "analysis/Chains.h"
#include "analysis/DataArea.h"
#include "analysis/DataMap.h"
#include "common/IntConv.h"
#include "common/Text.h"
#include "common/Xml.h"
#include "pages/dali/DaliAccess.h"
#include "pages/dali/DaliLists.h"
#include "pages/variants/BACnetAccess.h"
#include "pages/variants/CanopenPdo.h"

#include <algorithm>
#include <set>

namespace telvari::analysis {
namespace {

namespace fs = std::filesystem;
using variants::TablePage;

namespace text {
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

std::string say(const TextTable& texts, int index, std::initializer_list<std::string> args) {
    return formatArgs(texts[index], std::span<const std::string>(args.begin(), args.size()));
}
std::string num(long long n) { return std::to_string(n); }

Problem problem(std::string file, std::string_view code, Severity severity, std::string message) {
    Problem p;
    p.file = std::move(file);
    p.severity = severity;
    p.message = std::move(message);
    p.code = std::string(code);
    return p;
}

// ---- table pages ----

// The name of grid g in messages: its tab, or the page.
std::string gridName(const TablePage& page, std::size_t g, const TextTable& texts) {
    const int tab = page.gridDef(g).tabText;
    return texts[tab >= 0 ? tab : page.definition().captionText];
}

void overlaps(const CheckedFile& file, std::size_t g, const TextTable& texts, std::vector<Problem>& out) {
    const TablePage& page = *file.page;
    const Layout layout = tableLayout(page, g);
    if (layout.size <= 0) return;
    // A row the page's check refused claims nothing: its bytes are not known, and it is named.
    std::set<int> refused;
    for (const Finding& f : file.findings)
        if (f.grid == static_cast<int>(g)) refused.insert(f.row);
    std::vector<int> owner(static_cast<std::size_t>(layout.size), 0);
    for (const RowBytes& rowBytes : layout.rows) {
        const int r = rowBytes.row;
        if (refused.count(r)) continue;
        std::set<int> named; // the rows this one was found to share a byte with
        for (int b : rowBytes.bytes) {
            if (b >= layout.size) continue; // the page's check names bytes outside the area
            int& first = owner[static_cast<std::size_t>(b)];
            if (first == 0) {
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
    const int enable = page.gridDef(g).enable.column;
    const auto add = [&](int r, int column, std::string_view code, std::string message) {
        Problem p = problem(file.fileName, code, Severity::Warning, std::move(message));
        p.grid = sectionOf(file, static_cast<int>(g));
        p.row = r;
        p.column = column;
        if (column >= 0) p.columnName = page.gridDef(g).columns[static_cast<std::size_t>(column)].attribute;
        out.push_back(std::move(p));
    };
    for (int r = 1, end = page.listEnd(g); r < end; ++r) {
        if (enable >= 0) {
            const std::string& value = cells.text(r, enable);
            if (value != "Y" && value != "N")
                add(r, enable, code::kEnableValue,
                    say(texts, page.switchedOn(g, r) ? text::kEnableCountsOn : text::kEnableCountsOff, {value}));
        }
        if (!page.switchedOn(g, r)) continue;
        if (kind == ProjectFile::PdoCanopen)
            if (const std::optional<int> id = strToInt(cells.text(r, CanopenPdo::RxCobId)); id && reservedCobId(*id))
                add(r, CanopenPdo::RxCobId, code::kCobIdReserved,
                    say(texts, text::kCobIdReserved, {num(r), gridName(page, g, texts), num(*id)}));
        if (kind == ProjectFile::BacnetMasterAccess) {
            const int position = g == BACnetAccess::Read ? int{BACnetAccess::RdPosition} : int{BACnetAccess::WrPosition};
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
    // The rules that take bytes, in row order, met as the walk below reaches their rows.
    const Layout layout = daliLayout(root.child(dali::kRulesSection));
    auto placed = layout.rows.begin();
    std::vector<int> owner(static_cast<std::size_t>(layout.size), 0);
    int row = 0;
    xml::forEachElement(root.child(dali::kRulesSection), [&](pugi::xml_node e) {
        const int r = ++row;
        const pugi::xml_attribute enable = e.attribute("Enable");
        if (enable && std::string_view(enable.value()) != "Y" && std::string_view(enable.value()) != "N")
            add(r, dali::RuleEnable, code::kEnableValue, Severity::Warning,
                say(texts, text::kEnableCountsOn, {enable.value()}));
        if (!dali::ruleEnabled(enable ? enable.value() : nullptr)) return;
        const bool sensor = dali::isSensor(e.attribute("DeviceSensor").value());

        const std::optional<int> function = dali::ruleFunctionNumber(e.attribute("Function").value());
        if (function && *function >= 1 && *function <= dali::kFunctionRows && !functions.filled(*function))
            add(r, dali::RuleFunction, code::kRuleFunctionEmpty, Severity::Warning,
                say(texts, text::kRuleFunctionEmpty, {num(r), num(*function)}));

        if (!sensor) {
            const int channel = strToIntDef(e.attribute("ChannelNumber").value(), -1);
            if (channel >= 0 && channel < dali::kDeviceRows && devices.devices.text(channel + 1, dali::DevEnable) != "Y")
                add(r, dali::RuleChannel, code::kDeviceNotSelected, Severity::Warning,
                    say(texts, text::kDeviceNotSelected, {num(r), num(channel)}));
        }

        if (placed == layout.rows.end() || placed->row != r) return;
        const std::vector<int>& bytes = (placed++)->bytes;
        const int position = bytes.front(), last = bytes.back();
        if (last > dali::kMaxPosition)
            add(r, dali::RulePosition, code::kPositionBeyond, Severity::Error,
                say(texts, text::kPositionBeyond,
                    {num(r), num(position), num(static_cast<long long>(bytes.size())), num(last), num(dali::kMaxPosition)}));
        int reported = 0;
        for (int b : bytes) {
            if (b > dali::kMaxPosition) break;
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
        while (functions.filled(f) && state[static_cast<std::size_t>(f)] == 0) {
            state[static_cast<std::size_t>(f)] = 1;
            path.push_back(f);
            f = next[static_cast<std::size_t>(f)];
        }
        if (f > 0 && f <= rows && state[static_cast<std::size_t>(f)] == 1) {
            const auto from = std::find(path.begin(), path.end(), f);
            std::vector<int> loop(from, path.end());
            std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()), loop.end());
            std::string names;
            for (int k : loop) names += num(k) + " > ";
            names += num(loop.front());
            add(loop.front(), code::kChainLoop, Severity::Warning, say(texts, text::kChainLoop, {names}));
        }
        for (int k : path) state[static_cast<std::size_t>(k)] = 2;
    }
}

} // namespace

std::string sectionOf(const CheckedFile& file, int grid) {
    if (grid < 0) return {};
    if (file.dali) return grid == dali::DaliAccess::FunctionsGrid ? dali::kFunctionsSection : dali::kRulesSection;
    if (!file.page) return {};
    const char* section = file.page->gridDef(static_cast<std::size_t>(grid)).section;
    return section ? section : file.page->definition().root;
}

void fileProblems(const CheckedFile& file, const TextTable& texts, std::vector<Problem>& out) {
    if (!file.read.ok()) out.push_back(problem(file.fileName, code::kUnreadable, Severity::Error, file.read.text(texts)));
    if (!file.page) return;
    for (std::size_t g = 0; g < file.page->gridCount(); ++g) {
        rowWarnings(file, g, texts, out);
        overlaps(file, g, texts, out);
    }
}

void daliProblems(const fs::path& projectFolder, const TextTable& texts, std::vector<Problem>& out) {
    pugi::xml_document doc;
    bool present = false;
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
    if (area.positionColumn < 0 || col != area.positionColumn) return std::nullopt;
    const Claim claim = area.claim(page, g, row);
    if (claim.empty()) return std::nullopt;
    return claim.back() - claim.front() + 1;
}

} // namespace telvari::analysis
