/*
 * Turns the choice texts of DALI access rules into decisions: the condition an event demands,
 * whether a text means a sensor, the bytes a rule takes and the number its function cell holds.
 */
#include "pages/dali/DaliLists.h"

#include "common/IntConv.h"
#include "common/Text.h"

#include <algorithm>

namespace telvari::dali {

std::optional<std::string_view> conditionForEvent(std::string_view event) {
    const auto in = [event](const auto& list) { return std::find(list.begin(), list.end(), event) != list.end(); };
    if (in(kButtonEvents)) return kWhenEqual;
    // These three are also in kOccupancyEvents, so they must be tested before that list, which
    // would give them the AND condition instead.
    if (event == "No Movement" || event == "Vacant" || event == "Presence Sensor") return kNandLogic;
    if (in(kOccupancyEvents)) return kAndLogic;
    return std::nullopt;
}

bool isSensor(std::string_view devSen) {
    devSen = trimmed(devSen);
    return !devSen.empty() && devSen != "Device";
}

int ruleBytes(std::string_view devSen, std::string_view numBytes) {
    return isSensor(devSen) && strToIntDef(numBytes, 0) == 2 ? 2 : 1;
}

bool ruleEnabled(const char* enable) { return !enable || std::string_view(enable) != "N"; }

std::optional<int> ruleFunctionNumber(std::string_view cell) {
    std::string_view text = trimmed(cell);
    if (text.empty()) return 0;
    // Without a blank, find_if returns the end and the whole text is kept.
    text = text.substr(0, static_cast<std::size_t>(std::find_if(text.begin(), text.end(), isBlankOrControl) - text.begin()));
    return strToInt(text);
}

} // namespace telvari::dali
