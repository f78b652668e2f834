/*
 * Translates between the texts of the DALI access page and the numeric codes of the image. The
 * Code_ functions go from text to code and report no error: a text they cannot place gets a
 * default, often 0, which can also be the code of a real entry. The name functions go back and
 * return an empty text for a code without a name. Both directions share the same tables and lists,
 * so changing an entry changes compiling and reading together.
 */
#include "image/Codes.h"

#include "common/IntConv.h"
#include "common/Text.h"
#include "common/ValueChecks.h"
#include "pages/dali/DaliLists.h"

#include <array>
#include <utility>

namespace telvari::image {
namespace {

// The list position is the code.
using dali::kConditions;
using dali::kDevType;
using dali::kSenType;

using Named = std::pair<const char*, int>;

// The codes have gaps, so each is stored beside its name instead of following from the position.
// Code_Value searches this table too.
constexpr std::array<Named, 9> kEvents = {{
    {"Button Released", 0}, {"Button Pressed", 1}, {"Short Press", 2}, {"Double Press", 5}, {"Long Press Start", 9},
    {"Long Press Repeat", 11}, {"Long Press Stop", 12}, {"Button Free", 14}, {"Button Stuck", 15},
}};

constexpr std::array<Named, 11> kFunctions = {{
    {"Function Null", 0}, {"Multiplication", 1}, {"Division", 2}, {"Addition", 3}, {"Subtraction", 4}, {"Set Out", 17},
    {"Dim Up", 18}, {"Dim Down", 19}, {"Toggle", 20}, {"Ramp Start", 21}, {"Ramp Stop", 22},
}};


// Occupancy events, which a function compares as these numbers.
constexpr std::array<std::pair<const char*, float>, 8> kOccupancyValues = {{
    {"No Movement", 1.0f}, {"Movement", 1.0f}, {"Vacant", 2.0f}, {"Occupied", 2.0f}, {"Still Vacant", 4.0f},
    {"Still Occupied", 6.0f}, {"Presence Sensor", 8.0f}, {"Movement Sensor", 8.0f},
}};

// Matches the exact text, letter case included.
template <std::size_t N>
int lookup(const std::array<Named, N>& table, std::string_view text, int def) {
    for (const auto& [name, code] : table)
        if (text == name) return code;
    return def;
}

template <std::size_t N>
std::string nameOf(const std::array<Named, N>& table, int code) {
    for (const auto& [name, c] : table)
        if (c == code) return name;
    return {};
}

// The sign is tested before the cast, which would turn a negative code into a huge index.
template <std::size_t N>
std::string listEntry(const std::array<std::string_view, N>& list, int code) {
    return code >= 0 && static_cast<std::size_t>(code) < N ? std::string(list[static_cast<std::size_t>(code)]) : std::string();
}

} // namespace

int Code_DevSen(std::string_view text) { return dali::isSensor(text) ? 1 : 0; }

int Code_Type(int objectCode, std::string_view text) {
    text = trimmed(text);
    const auto find = [text](const auto& list) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (equalsIgnoringCase(text, list[i])) return static_cast<int>(i);
        // Also the code of the first list entry, so the result alone does not tell an unknown type
        // from that one.
        return 0;
    };
    if (objectCode == 1) return find(kSenType);
    if (objectCode == 0) return find(kDevType);
    return 0;
}

// The number is only the fallback for a text that is no event name: "Double Press" gives 5, "7"
// gives 7.
int Code_Event(std::string_view text) { return lookup(kEvents, text, strToIntDef(text, 0)); }

int Code_Function(std::string_view text) { return lookup(kFunctions, text, 0); }

int Code_Condition(std::string_view text) {
    for (std::size_t i = 0; i < kConditions.size(); ++i)
        if (text == kConditions[i]) return static_cast<int>(i);
    return 0;
}

float Code_Value(std::string_view text) {
    // Trimmed like the page's check, so that a value it accepts is the value compiled.
    text = trimmed(text);
    // Names are tried before numbers, events first: "Long Press Start" gives 9.0, "Vacant" 2.0,
    // and "0,5" falls through to the conversion and gives 0.5.
    for (const auto& [name, code] : kEvents)
        if (text == name) return static_cast<float>(code);
    for (const auto& [name, value] : kOccupancyValues)
        if (text == name) return value;
    float value = 1.0f;
    // With "," as the separator every "." is read as "," too, so either one works and the
    // result does not depend on the installer's regional settings.
    if (!Text_To_Float(text, ',', value)) value = 1.0f;
    return value;
}

long long Code_Channel(std::string_view text) {
    constexpr std::string_view kChannel = "DALI Channel ";
    constexpr std::string_view kGroup = "DALI Group ";
    // The target is searched for anywhere in the text, with channel before group before broadcast.
    // "DALI Channel 12" gives 12; an unreadable number gives 0.
    if (const auto at = text.find(kChannel); at != std::string_view::npos)
        return strToIntDef(text.substr(at + kChannel.size()), 0);
    // Wider than the number read, so that a hand-edited group number near the integer limit
    // cannot overflow; the caller cuts the code to its field as it cuts every field.
    if (const auto at = text.find(kGroup); at != std::string_view::npos)
        return static_cast<long long>(strToIntDef(text.substr(at + kGroup.size()), 1)) + 63;
    if (text.find("DALI Broadcast") != std::string_view::npos) return 80;
    return 0;
}

// The dali:: prefix is needed to reach the page's function, since this one has the same name.
int ruleFunctionNumber(std::string_view text) { return dali::ruleFunctionNumber(text).value_or(0); }

// The same type code means different things in the two lists, so the object code has to pick the
// list first.
std::string typeName(int objectCode, int typeCode) {
    if (objectCode == 1) return listEntry(kSenType, typeCode);
    if (objectCode == 0) return listEntry(kDevType, typeCode);
    return {};
}

std::string eventName(int eventCode) { return nameOf(kEvents, eventCode); }
std::string functionName(int functionCode) { return nameOf(kFunctions, functionCode); }
std::string conditionName(int conditionCode) { return listEntry(kConditions, conditionCode); }

// Reverses Code_Channel: "DALI Group 3" is stored as 66, and 66 - 63 gives group 3 again. Codes 64
// to 79 cover groups 1 to 16.
std::string channelName(int channelCode) {
    if (channelCode >= 0 && channelCode <= 63) return "DALI Channel " + std::to_string(channelCode);
    if (channelCode >= 64 && channelCode <= 79) return "DALI Group " + std::to_string(channelCode - 63);
    if (channelCode == 80) return "DALI Broadcast";
    return {};
}

} // namespace telvari::image
