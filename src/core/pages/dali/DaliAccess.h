#pragma once

#include "common/CheckMessage.h"
#include "common/CheckRun.h"
#include "common/Grid.h"
#include "common/GridRows.h"
#include "common/Status.h"

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvari {
class TextTable;
}

namespace telvari::dali {

inline constexpr const char* kDevicesFile = "DALI_Access.xml";
inline constexpr const char* kRulesFile = "DALI2_Access.xml";
inline constexpr const char* kDevicesRoot = "DALI_Access";
// The rules file: its root, and the two sections of rows.
inline constexpr const char* kRulesRoot = "DALI2_Access";
inline constexpr const char* kFunctionsSection = "DALI2_Functions_Rules";
inline constexpr const char* kRulesSection = "DALI2_SetAccess_Rules";

inline constexpr int kDeviceRows = 64;
inline constexpr int kRuleRows = 256;
inline constexpr int kFunctionRows = 250;
inline constexpr int kMaxPosition = 1440;

enum DeviceColumn { DevName, DevEnable, DevMinMax, DevRecall, kDeviceColumns };
enum RuleColumn {
    RuleNumber,
    RuleEnable,
    RuleDevSen,
    RuleType,
    RuleChannel,
    RuleInstance,
    RuleCommand,
    RuleTimeSend,
    RuleTimeOut,
    RuleFunction,
    RulePosition,
    RuleNumBytes,
    RuleMnemonic,
    kRuleColumns
};
enum FunctionColumn {
    FunNumber,
    FunFunction,
    FunCondition,
    FunValue,
    FunChannel,
    FunBrightness,
    FunNext,
    FunMnemonic,
    kFunctionColumns
};

// File attributes of the rules' and functions' columns from column 1 on, in the order they
// are written.
inline constexpr std::array<const char*, kRuleColumns - 1> kRuleAttributes = {
    "Enable",   "DeviceSensor", "Type",     "ChannelNumber", "Instance", "Command",
    "TimeSend", "TimeOut",      "Function", "Position",      "NumBytes", "Mnemonic"};
inline constexpr std::array<const char*, kFunctionColumns - 1> kFunctionAttributes = {
    "Function", "Condition", "Value", "Channel", "Val", "Next_Function", "Mnemonic"};

inline constexpr std::string_view kRecallNone = "None";
inline constexpr std::array<std::string_view, 3> kRecallLevels = {kRecallNone, "Recall Min-Max Level for Switch",
                                                                  "Recall Old Value Level for Switch"};

// A stored Recall Level: one of the two recall texts exactly, else "None".
std::string Check_ReCall_Level(std::string_view text);

// The 81 targets of a function: the 64 channels, the 16 groups and broadcast.
const std::vector<std::string>& channelItems();

// The DALI access page: the devices present, the access rules and the logic functions,
// kept in DALI_Access.xml and DALI2_Access.xml. The three grids are the only store; the
// page's form shows them as they are.
class DaliAccess {
public:
    // Shapes the three grids with their editors and lists.
    DaliAccess();

    Grid devices;   // 64 rows: name, Enable, Min-Max Value, Recall Level
    Grid rules;     // 256 rows, check box in column 1
    Grid functions; // 250 rows

    // Headers and device names in the language of `texts`.
    void setTexts(const TextTable& texts);
    // Header hints of the rules grid (columns 1 to 12) and of the functions grid (1 to 7).
    static std::vector<std::string> ruleHints(const TextTable& texts);
    static std::vector<std::string> functionHints(const TextTable& texts);

    // Every device disabled, Min-Max Value "N", Recall Level "None".
    void resetDevices();
    // Reads the device file over the defaults; a missing file changes nothing. A file that
    // cannot be read or is not well-formed leaves the defaults and returns the reason.
    Status loadDevices(const std::filesystem::path& file);
    // 256 empty enabled rules and 250 empty functions.
    void resetRulesAndFunctions();
    // Reads the rules file over the reset grids, rows by position. Whatever can be read is
    // loaded; the reason is returned when the file is not well-formed, lacks its root or a
    // section, or holds more rows than a grid.
    Status loadRules(const std::filesystem::path& file);

    Status saveDevices(const std::filesystem::path& file) const;
    // Functions up to the first empty Function, rules up to the first empty Dev/Sen.
    Status saveRules(const std::filesystem::path& file) const;

    // The page's OK check with `separator` as the decimal separator: the first problem.
    std::optional<CheckMessage> Controllo_dati(char separator) const;
    // The grids of the rules file as a check's findings name them, in the file's order.
    enum CheckedGrid { FunctionsGrid, RulesGrid };
    // The same walk, reporting to `run`.
    void check(CheckRun& run, char separator) const;
    // The file attribute that holds column `column` of a checked grid; none for column 0.
    static const char* fileAttribute(CheckedGrid grid, int column);

    // Rows 1, 2, ... up to the first whose Function is blank.
    int functionsInUse() const;
    std::optional<DroppedRow> droppedRule() const;
    std::optional<DroppedRow> droppedFunction() const;
    // What saving would drop, functions first, worded as OK asks about it (texts 2673 and
    // 2672: the filled row, the blank key row above it, the filled row again; texts 10038
    // and 10039 for the blank key row itself: the row twice).
    std::vector<CheckMessage> droppedRows() const;
    // The same, placed on the filled row and its key.
    std::vector<Finding> droppedFindings() const;

    // The function list: "0 - None", then "r - <mnemonic of row r>" for every row.
    std::vector<std::string> Compile_Function() const;
    // The types a rule's Type cell offers: by the row's Dev/Sen as the check reads it, none
    // while it is blank.
    std::span<const std::string_view> typeItems(int row) const;
    // Sets row's Condition to the one its event demands; a value leaves it alone.
    void SetConditionOnEvent(int row);

    // Sets one column of every device row (Select All, Clear All, header menus).
    void setAllDevices(DeviceColumn col, std::string_view value);
};

} // namespace telvari::dali
