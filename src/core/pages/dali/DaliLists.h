#pragma once

#include <array>
#include <optional>
#include <string_view>

// The fixed choice lists of the DALI access page and the rules that give their texts a
// meaning. The page's check and the image compiler both decide through these, so that a
// text the check accepts is the text compiled, with the same meaning.
namespace telvari::dali {

inline constexpr std::array<std::string_view, 2> kDevSen = {"Device", "Sensor"};
inline constexpr std::array<std::string_view, 7> kSenType = {
    "Generic Input", "Push Button", "Absolute Input", "Occupancy Sensor", "Light Sensor", "Color Sensor", "Relative Input",
};
inline constexpr std::array<std::string_view, 10> kDevType = {
    "Fluorescent Lamp", "Emergency Lamp", "High Voltage Discharge", "Alogen Lamp", "Dimmer",
    "Converter",        "Led Lamp",       "Actuator On Off",        "Color Control", "Sequencer",
};
inline constexpr std::array<std::string_view, 2> kNumBytes = {"1", "2"};

inline constexpr std::array<std::string_view, 11> kFunctions = {
    "Function Null", "Multiplication", "Division", "Addition", "Subtraction", "Set Out",
    "Dim Up",        "Dim Down",       "Toggle",   "Ramp Start", "Ramp Stop",
};
inline constexpr std::array<std::string_view, 9> kConditions = {
    "No Condition",        "When Equal to Value",  "When Lower to Value",   "When Greater to Value", "AND Logic with Value",
    "OR Logic with Value", "XOR Logic with Value", "NAND Logic with Value", "NOR Logic with Value",
};
inline constexpr std::array<std::string_view, 9> kButtonEvents = {
    "Button Released",   "Button Pressed",  "Short Press", "Double Press", "Long Press Start",
    "Long Press Repeat", "Long Press Stop", "Button Free", "Button Stuck",
};
inline constexpr std::array<std::string_view, 8> kOccupancyEvents = {
    "No Movement", "Movement", "Vacant", "Still Vacant", "Occupied", "Still Occupied", "Presence Sensor", "Movement Sensor",
};

inline constexpr std::string_view kWhenEqual = "When Equal to Value";
inline constexpr std::string_view kAndLogic = "AND Logic with Value";
inline constexpr std::string_view kNandLogic = "NAND Logic with Value";

// The condition an event demands, compared exactly; nothing when the text is no event
// (it is then a value).
std::optional<std::string_view> conditionForEvent(std::string_view event);

// True when a Dev/Sen text names a sensor: anything but "Device" (blanks around it ignored)
// or nothing. The Type list, the check and the compiler all decide by it.
bool isSensor(std::string_view devSen);

// The bytes of the data array a rule takes from its Position on: 2 for a sensor whose
// NumBytes is 2, else 1.
int ruleBytes(std::string_view devSen, std::string_view numBytes);

// Whether an access rule is on, from its Enable attribute (null when the row has none):
// anything but exactly "N" is on, so a rule the page shows ticked is the rule compiled.
bool ruleEnabled(const char* enable);

// The function a rule's Function cell names: 0 for a blank cell; otherwise the text before
// its first blank, trimmed, as a whole number (so "12 - Mnemonic" gives 12). Nothing when
// that is not a whole number.
std::optional<int> ruleFunctionNumber(std::string_view cell);

} // namespace telvari::dali
