/*
 * Keeps the DALI page's three grids, moves them to and from two XML files and checks what they
 * hold. Row 0 of a grid is its header, so file position n of a section, counted from 1, is grid
 * row n. The loaders write over what the grids already hold, so a caller that wants nothing left
 * from an earlier project resets them first. A function row counts up to the first blank Function
 * and a rule row up to the first blank Dev/Sen; saving, checking and the reports of dropped rows
 * all rest on that limit. Rules and Next cells refer to functions by row number, so the check
 * first finds how many functions are in use.
 */
#include "pages/dali/DaliAccess.h"

#include "app/Product.h"
#include "common/GridRows.h"
#include "common/IntConv.h"
#include "common/Text.h"
#include "common/ValueChecks.h"
#include "common/Xml.h"
#include "i18n/TextTable.h"
#include "pages/dali/DaliLists.h"

#include <algorithm>

namespace telvari::dali {
namespace {

namespace fs = std::filesystem;

// Used when writing; the loader goes by position and does not look at the name.
constexpr const char* kRowElement = "row";

// Header texts, column 0 first.
constexpr std::array<int, kDeviceColumns> kDeviceHeaders = {758, 759, 762, 763};
// In the order of RuleColumn, not of the text numbers: 2510 heads RuleCommand and 2507
// RuleTimeSend. A change to the enum needs the same change here and in kRuleHints. An entry left
// out would still compile and become text 0.
constexpr std::array<int, kRuleColumns> kRuleHeaders = {2500, 2501, 2502, 2503, 2504, 2505, 2510,
                                                        2507, 2508, 2513, 2509, 2558, 2514};
constexpr std::array<int, kFunctionColumns> kFunctionHeaders = {2539, 2540, 2541, 2542, 2560, 2561, 2543, 2544};
// Hints of the header cells from column 1 on.
constexpr std::array<int, kRuleColumns - 1> kRuleHints = {2515, 2516, 2517, 2518, 2519, 2524,
                                                          2521, 2522, 2527, 2523, 2559, 2528};
// Entry 0 belongs to column 1, so FunFunction has hint 2545.
constexpr std::array<int, kFunctionColumns - 1> kFunctionHints = {2545, 2546, 2547, 2562, 2563, 2548, 2549};
constexpr int kFirstDeviceName = 610; // "DALI ID Device 0"


// The vector's range constructor makes the strings, since a string_view does not turn into a
// string implicitly.
template <std::size_t N>
std::vector<std::string> strings(const std::array<std::string_view, N>& list) {
    return {list.begin(), list.end()};
}

template <std::size_t N>
void setHeaders(Grid& grid, const TextTable& texts, const std::array<int, N>& indices) {
    for (std::size_t c = 0; c < N; ++c) grid.setText(0, static_cast<int>(c), texts[indices[c]]);
}

template <std::size_t N>
std::vector<std::string> textsOf(const TextTable& texts, const std::array<int, N>& indices) {
    std::vector<std::string> out;
    for (int i : indices) out.push_back(texts[i]);
    return out;
}

// n counts from 0 while grid rows count from 1: row 1 is DALI_ID_DEVICE_0, and with a suffix
// DALI_ID_DEVICE_0_RECALL_LEVEL.
std::string deviceElement(int n, const char* suffix) { return "DALI_ID_DEVICE_" + std::to_string(n) + suffix; }

bool isBlank(const std::string& text) { return trimmed(text).empty(); }

// The element children of a section in order, the first `limit` of them handed to f with
// their row number; returns how many there were, those the loader left out included.
template <typename F>
long long forEachRow(pugi::xml_node section, int limit, const xml::RowLimit& loaded, F&& f) {
    // Rows past the limit are still counted but not handed to f, so the caller can compare the
    // total with the limit: 300 rows with a limit of 250 give 250 calls and a result of 300.
    int count = 0;
    return xml::forEachElement(section, [&](pugi::xml_node n) {
        if (++count <= limit) f(count, n);
    }) + loaded.beyond(section);
}

// `root` becomes a handle into the returned document, so the caller has to keep that document
// alive while it uses the handle.
pugi::xml_document newDocument(const char* rootName, pugi::xml_node& root) {
    pugi::xml_document doc;
    root = doc.append_child(rootName);
    // Appended to the document and not to the root, so the comment follows the root element and
    // does not count among its children.
    doc.append_child(pugi::node_comment).set_value((std::string("SW_VERSION = ") + product::kVersion).c_str());
    return doc;
}

} // namespace

std::string Check_ReCall_Level(std::string_view text) {
    // Index 0 is "None", which the fallback returns anyway. The comparison is exact, so a text
    // that differs in case or spacing also ends as "None".
    for (std::size_t i = 1; i < kRecallLevels.size(); ++i)
        if (text == kRecallLevels[i]) return std::string(text);
    return std::string(kRecallNone);
}

// The position in the list follows the target: 0 to 63 are the channels, 64 to 79 the groups and
// 80 broadcast. Channels are named from 0 but groups from 1, so "DALI Group 1" is at 64. The list
// is built on the first call and the reference stays valid afterwards.
const std::vector<std::string>& channelItems() {
    static const std::vector<std::string> items = [] {
        std::vector<std::string> v;
        for (int c = 0; c < 64; ++c) v.push_back("DALI Channel " + std::to_string(c));
        for (int g = 1; g <= 16; ++g) v.push_back("DALI Group " + std::to_string(g));
        v.emplace_back("DALI Broadcast");
        return v;
    }();
    return items;
}

DaliAccess::DaliAccess()
    : devices(kDeviceRows + 1, kDeviceColumns), rules(kRuleRows + 1, kRuleColumns),
      functions(kFunctionRows + 1, kFunctionColumns) {
    devices.setEditor(DevName, CellEditor::ReadOnly);
    // The device boxes are kept as cell text, "Y" or "N", and read with text(); the rules' Enable
    // box is set with setChecked() and read with checked().
    devices.setEditor(DevEnable, CellEditor::DataCheckBox);
    devices.setEditor(DevMinMax, CellEditor::DataCheckBox);
    devices.setEditor(DevRecall, CellEditor::PickList, strings(kRecallLevels));

    rules.setEditor(RuleNumber, CellEditor::ReadOnly);
    rules.setEditor(RuleEnable, CellEditor::CheckBox);
    rules.setEditor(RuleDevSen, CellEditor::PickList, strings(kDevSen));
    // Type and Function get no list here because theirs change with the data: typeItems() depends
    // on the row's Dev/Sen, and Compile_Function() on the mnemonics.
    rules.setEditor(RuleType, CellEditor::PickList);
    rules.setEditor(RuleFunction, CellEditor::PickList);
    rules.setEditor(RuleNumBytes, CellEditor::PickList, strings(kNumBytes));
    rules.numberRows();

    functions.setEditor(FunNumber, CellEditor::ReadOnly);
    functions.setEditor(FunFunction, CellEditor::PickList, strings(kFunctions));
    functions.setEditor(FunCondition, CellEditor::PickList, strings(kConditions));
    // Button and occupancy events share one list. The cell can also be typed into, because the
    // check accepts a number in place of an event.
    std::vector<std::string> events = strings(kButtonEvents);
    events.insert(events.end(), kOccupancyEvents.begin(), kOccupancyEvents.end());
    functions.setEditor(FunValue, CellEditor::EditList, std::move(events));
    functions.setEditor(FunChannel, CellEditor::PickList, channelItems());
    functions.numberRows();

    resetDevices();
    resetRulesAndFunctions();
}

void DaliAccess::setTexts(const TextTable& texts) {
    setHeaders(devices, texts, kDeviceHeaders);
    // Row 1 takes text 610 and row 64 text 673, so the 64 names have to stay consecutive in the
    // text table.
    for (int r = 1; r <= kDeviceRows; ++r) devices.setText(r, DevName, texts[kFirstDeviceName + r - 1]);
    setHeaders(rules, texts, kRuleHeaders);
    setHeaders(functions, texts, kFunctionHeaders);
}

std::vector<std::string> DaliAccess::ruleHints(const TextTable& texts) { return textsOf(texts, kRuleHints); }
std::vector<std::string> DaliAccess::functionHints(const TextTable& texts) { return textsOf(texts, kFunctionHints); }

void DaliAccess::resetDevices() {
    setAllDevices(DevEnable, "N");
    setAllDevices(DevMinMax, "N");
    setAllDevices(DevRecall, kRecallNone);
}

void DaliAccess::setAllDevices(DeviceColumn col, std::string_view value) {
    for (int r = 1; r <= kDeviceRows; ++r) devices.setText(r, col, std::string(value));
}

Status DaliAccess::loadDevices(const fs::path& file) {
    pugi::xml_document doc;
    bool present = false;
    // A missing file leaves here with a success status and the grid untouched; a failed read
    // leaves with its reason.
    if (Status s = xml::loadIfPresent(doc, file, present); !s || !present) return s;
    const pugi::xml_node root = xml::root(doc);
    for (int n = 0; n < kDeviceRows; ++n) {
        const int r = n + 1;
        const std::optional<std::string> enable = xml::value(root.child(deviceElement(n, "").c_str()));
        // Enable is written whether or not its element is there, while the two cells below keep
        // their value when their element is absent.
        devices.setText(r, DevEnable, enable == "1" ? "Y" : "N");
        if (const pugi::xml_node e = root.child(deviceElement(n, "_MIN_MAN_VALUE").c_str()))
            devices.setText(r, DevMinMax, xml::value(e) == "1" ? "Y" : "N");
        if (const pugi::xml_node e = root.child(deviceElement(n, "_RECALL_LEVEL").c_str()))
            devices.setText(r, DevRecall, Check_ReCall_Level(xml::value(e).value_or("")));
    }
    return {};
}

void DaliAccess::resetRulesAndFunctions() {
    rules.clearBody();
    // Rules start ticked, so a row counts in the check as soon as its Dev/Sen is filled.
    for (int r = 1; r <= kRuleRows; ++r) rules.setChecked(r, RuleEnable, true);
    functions.clearBody();
}

Status DaliAccess::loadRules(const fs::path& file) {
    pugi::xml_document doc;
    bool present = false;
    // One limit serves both sections, so it is the larger of the two, 256. Function rows 251 to
    // 256 can therefore be loaded; forEachRow keeps them out of the 250-row grid and still counts
    // them.
    xml::RowLimit limit{2, std::max(kFunctionRows, kRuleRows), {}};
    if (Status s = xml::loadIfPresent(doc, file, present, &limit); !s || !present) return s;
    const std::string name = file.string();
    const pugi::xml_node root = xml::rootNamed(doc, kRulesRoot);
    if (!root) return Status::failure(msg::kNoElement, {name, kRulesRoot});

    Status problem;
    // A Status is true while it is a success, so the first problem is kept and later ones are
    // dropped. Loading goes on either way, and as functions are read first, their problem wins
    // over one in the rules.
    const auto note = [&problem](Status s) {
        if (problem) problem = std::move(s);
    };
    const auto tooMany = [&](long long count, const char* section, int limit) {
        if (count > limit)
            note(Status::failure(msg::kTooManyRows, {name, std::to_string(count), section, std::to_string(limit)}));
    };

    if (const pugi::xml_node section = root.child(kFunctionsSection)) {
        const long long count = forEachRow(section, kFunctionRows, limit, [this](int r, pugi::xml_node row) {
            // An absent attribute reads as an empty string, so it empties the cell instead of
            // leaving an earlier value there.
            for (int c = 1; c < kFunctionColumns; ++c)
                functions.setText(r, c, row.attribute(kFunctionAttributes[c - 1]).value());
        });
        tooMany(count, kFunctionsSection, kFunctionRows);
    } else {
        note(Status::failure(msg::kNoElement, {name, kFunctionsSection}));
    }

    if (const pugi::xml_node section = root.child(kRulesSection)) {
        const long long count = forEachRow(section, kRuleRows, limit, [this](int r, pugi::xml_node row) {
            const pugi::xml_attribute enable = row.attribute(kRuleAttributes[0]);
            // A null pointer tells ruleEnabled that the attribute is absent, which differs from
            // one that is present but empty. Column 1 is the check box, so the text columns start
            // at 2.
            rules.setChecked(r, RuleEnable, ruleEnabled(enable ? enable.value() : nullptr));
            for (int c = 2; c < kRuleColumns; ++c) rules.setText(r, c, row.attribute(kRuleAttributes[c - 1]).value());
        });
        tooMany(count, kRulesSection, kRuleRows);
    } else {
        note(Status::failure(msg::kNoElement, {name, kRulesSection}));
    }
    return problem;
}

Status DaliAccess::saveDevices(const fs::path& file) const {
    pugi::xml_node root;
    pugi::xml_document doc = newDocument(kDevicesRoot, root);
    // A cell other than Y or y, blank included, is saved as 0.
    const auto flag = [](const std::string& cell) { return trimmed(cell) == "Y" || trimmed(cell) == "y" ? "1" : "0"; };
    for (int n = 0; n < kDeviceRows; ++n) {
        const int r = n + 1;
        root.append_child(deviceElement(n, "").c_str()).text().set(flag(devices.text(r, DevEnable)));
        root.append_child(deviceElement(n, "_MIN_MAN_VALUE").c_str()).text().set(flag(devices.text(r, DevMinMax)));
        root.append_child(deviceElement(n, "_RECALL_LEVEL").c_str()).text().set(devices.text(r, DevRecall).c_str());
    }
    return xml::save(doc, file);
}

Status DaliAccess::saveRules(const fs::path& file) const {
    pugi::xml_node root;
    pugi::xml_document doc = newDocument(kRulesRoot, root);

    pugi::xml_node section = root.append_child(kFunctionsSection);
    // Stopping at the first blank Function leaves no gap in the file, so a row's position when
    // loaded equals the number that rules and Next cells use for it. With rows 1, 2 and 4 filled,
    // rows 1 and 2 are written and row 4 is lost; droppedFindings() reports such a row.
    for (int r = 1, end = firstBlankRow(functions, FunFunction); r < end; ++r) {
        pugi::xml_node row = section.append_child(kRowElement);
        for (int c = 1; c < kFunctionColumns; ++c)
            row.append_attribute(kFunctionAttributes[c - 1]).set_value(functions.text(r, c).c_str());
    }

    section = root.append_child(kRulesSection);
    for (int r = 1, end = firstBlankRow(rules, RuleDevSen); r < end; ++r) {
        pugi::xml_node row = section.append_child(kRowElement);
        // Unticked rules are saved too, as "N"; a blank Dev/Sen is what ends the section.
        row.append_attribute(kRuleAttributes[0]).set_value(rules.checked(r, RuleEnable) ? "Y" : "N");
        for (int c = 2; c < kRuleColumns; ++c)
            row.append_attribute(kRuleAttributes[c - 1]).set_value(rules.text(r, c).c_str());
    }
    return xml::save(doc, file);
}

// A blank Function in row 1 gives 0, whatever the rows below hold.
int DaliAccess::functionsInUse() const { return firstBlankRow(functions, FunFunction) - 1; }

std::optional<DroppedRow> DaliAccess::droppedRule() const { return firstDroppedRow(rules, RuleDevSen); }
std::optional<DroppedRow> DaliAccess::droppedFunction() const { return firstDroppedRow(functions, FunFunction); }

std::vector<CheckMessage> DaliAccess::droppedRows() const {
    std::vector<CheckMessage> out;
    // The temporary vector lives until the loop ends, so its messages can be moved out.
    for (Finding& f : droppedFindings()) out.push_back(std::move(f.message));
    return out;
}

std::vector<Finding> DaliAccess::droppedFindings() const {
    std::vector<Finding> out;
    const auto add = [&out](const std::optional<DroppedRow>& d, CheckedGrid grid, int key, int below, int itself) {
        if (!d) return;
        // Equal rows mean that the row's own key is blank while other cells are filled: row 3
        // gives {3, 3}. Otherwise a filled row lies below the gap: row 5 under blank row 3 gives
        // {5, 3, 5}. Both findings point at the key column of the filled row.
        if (d->row == d->emptyRow)
            out.push_back({CheckMessage{itself, {d->row, d->row}}, grid, d->row, key});
        else
            out.push_back({CheckMessage{below, {d->row, d->emptyRow, d->row}}, grid, d->row, key});
    };
    add(droppedFunction(), FunctionsGrid, FunFunction, msg::kFunctionsNotSaved, msg::kBlankFunctionRowNotSaved);
    add(droppedRule(), RulesGrid, RuleDevSen, msg::kRulesNotSaved, msg::kBlankRuleRowNotSaved);
    return out;
}

std::optional<CheckMessage> DaliAccess::Controllo_dati(char separator) const {
    // A first-failure run ends the walk at its first problem, so the message returned is the
    // earliest in the order of check().
    CheckRun run(CheckRun::FirstFailure);
    check(run, separator);
    return run.first();
}

void DaliAccess::check(CheckRun& run, char separator) const {
    // The result says whether the walk goes on, which is why each test returns when fail() gives
    // false. A collecting run continues after a failure, so a later test must not assume that an
    // earlier one passed.
    const auto fail = [&run](CheckedGrid grid, int row, int column, CheckMessage m) {
        return run.fail({std::move(m), grid, row, column});
    };
    const int inUse = functionsInUse();
    for (int i = 1; i <= inUse; ++i) {
        const std::string_view condition = trimmed(functions.text(i, FunCondition));
        if (condition.empty() && !fail(FunctionsGrid, i, FunCondition, {2550, {i}})) return;
        const std::string_view event = trimmed(functions.text(i, FunValue));
        // The Value cell holds either an event, which dictates the Condition, or a number written
        // with `separator`. A number goes with whichever Condition is filled in. For an event, the
        // message depends on the condition demanded: 2564 for kWhenEqual, 2565 for kNandLogic,
        // otherwise 2566.
        if (const std::optional<std::string_view> demanded = conditionForEvent(event)) {
            // Compared only with a condition that is there: a blank one was named above.
            if (!condition.empty() && condition != *demanded &&
                !fail(FunctionsGrid, i, FunCondition,
                      {*demanded == kWhenEqual ? 2564 : *demanded == kNandLogic ? 2565 : 2566, {i}}))
                return;
        } else if (float value = 0; !Text_To_Float(event, separator, value)) {
            if (!fail(FunctionsGrid, i, FunValue, {2551, {i}})) return;
        }
    }
    // Every function in use may be named: OK gets here only when all of them passed.
    const int n = inUse;
    // A separate pass, so findings about Condition and Value in all functions come before the
    // first about Next.
    for (int i = 1; i <= n; ++i) {
        const std::string& next = functions.text(i, FunNext);
        // Next may be blank. With three functions in use, 4 fails because row 4 would not be
        // saved.
        if (!isBlank(next) && !intInRange(next, 0, n) && !fail(FunctionsGrid, i, FunNext, {2552, {i, n}})) return;
    }

    for (int r = 1, end = firstBlankRow(rules, RuleDevSen); r < end; ++r) {
        // An unticked rule may stay unfinished: none of its cells are checked.
        if (!rules.checked(r, RuleEnable)) continue;
        const std::string_view type = trimmed(rules.text(r, RuleType));
        const bool sensor = isSensor(rules.text(r, RuleDevSen));
        // Type is compared without regard to case, with the same list that typeItems() offers for
        // this Dev/Sen.
        const auto listed = [type](const auto& list) {
            return std::any_of(list.begin(), list.end(), [type](std::string_view item) { return equalsIgnoringCase(type, item); });
        };
        if ((sensor ? !listed(kSenType) : !listed(kDevType)) && !fail(RulesGrid, r, RuleType, {sensor ? 2530 : 2529, {r}}))
            return;
        struct Range {
            int col;
            int high;
            int message;
        };
        // Listed in column order, so a first-failure run names the leftmost bad cell among these
        // five. The lower bound is 0 for each.
        static constexpr Range kRanges[] = {{RuleChannel, 63, 2531},         {RuleInstance, 255, 2532},
                                            {RuleCommand, 255, 2536},        {RuleTimeSend, kMaxTime, 2533},
                                            {RuleTimeOut, kMaxTime, 2534}};
        for (const Range& range : kRanges)
            if (!intInRange(rules.text(r, range.col), 0, range.high) && !fail(RulesGrid, r, range.col, {range.message, {r}}))
                return;
        // 0 stands for "0 - None" and passes. The list offers all 250 rows, so a function not in
        // use can be picked; with n = 2, number 3 fails here.
        const std::optional<int> function = ruleFunctionNumber(rules.text(r, RuleFunction));
        if ((!function || *function < 0 || *function > n) && !fail(RulesGrid, r, RuleFunction, {2553, {r, n}})) return;
        if (!intInRange(rules.text(r, RulePosition), 0, kMaxPosition) &&
            !fail(RulesGrid, r, RulePosition, {2535, {r, kMaxPosition}}))
            return;
    }
}

const char* DaliAccess::fileAttribute(CheckedGrid grid, int column) {
    // Tested before the cast, which would turn a negative column into a huge index.
    if (column < 1) return nullptr;
    const auto at = static_cast<std::size_t>(column - 1);
    if (grid == FunctionsGrid) return at < kFunctionAttributes.size() ? kFunctionAttributes[at] : nullptr;
    // Column 4 of the rules gives entry 3, "ChannelNumber", the same shift by one as in loading
    // and saving. A column past the last gives null.
    return at < kRuleAttributes.size() ? kRuleAttributes[at] : nullptr;
}

std::vector<std::string> DaliAccess::Compile_Function() const {
    std::vector<std::string> list;
    list.reserve(kFunctionRows + 1);
    list.emplace_back("0 - None");
    // Entry r is function r because entry 0 is taken by "None". Rows without a mnemonic are listed
    // too, as "7 - ", so the positions do not shift.
    for (int r = 1; r <= kFunctionRows; ++r) list.push_back(std::to_string(r) + " - " + functions.text(r, FunMnemonic));
    return list;
}

std::span<const std::string_view> DaliAccess::typeItems(int row) const {
    // Read as the check and the compiler read it, so the list offers what they accept.
    const std::string& devSen = rules.text(row, RuleDevSen);
    // Tested first, because a text that is not a sensor gets the device list, and a blank cell
    // should offer nothing.
    if (isBlank(devSen)) return {};
    if (isSensor(devSen)) return kSenType;
    return kDevType;
}

void DaliAccess::SetConditionOnEvent(int row) {
    // Asks the same conditionForEvent as check(), so the Condition written is the one the check
    // demands for that event.
    if (const std::optional<std::string_view> c = conditionForEvent(functions.text(row, FunValue)))
        functions.setText(row, FunCondition, std::string(*c));
}

} // namespace telvari::dali
