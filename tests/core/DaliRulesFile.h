#pragma once

#include <map>
#include <string>
#include <vector>

// A rules file of function rows (Function, Condition, Value, Next_Function and, when given,
// Mnemonic) and rule rows given by their attributes (the rest as a plain enabled Device rule).
inline std::string rulesFile(const std::vector<std::vector<std::string>>& functions,
                      const std::vector<std::map<std::string, std::string>>& rules) {
    std::string xml = "<DALI2_Access><DALI2_Functions_Rules>";
    for (const auto& f : functions)
        xml += "<row Function=\"" + f[0] + "\" Condition=\"" + f[1] + "\" Value=\"" + f[2] + "\" Channel=\"DALI Broadcast\" Val=\"0\" Next_Function=\"" +
               f[3] + "\" Mnemonic=\"" + (f.size() > 4 ? f[4] : "") + "\"/>";
    xml += "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>";
    for (const auto& given : rules) {
        std::map<std::string, std::string> a = {{"Enable", "Y"},     {"DeviceSensor", "Device"}, {"Type", "Dimmer"},
                                                {"ChannelNumber", "0"}, {"Instance", "0"},       {"Command", "0"},
                                                {"TimeSend", "0"},   {"TimeOut", "0"},           {"Function", "0 - None"},
                                                {"Position", "0"},   {"NumBytes", "1"},          {"Mnemonic", ""}};
        for (const auto& [k, v] : given) a[k] = v;
        xml += "<row";
        for (const auto& [k, v] : a) xml += " " + k + "=\"" + v + "\"";
        xml += "/>";
    }
    return xml + "</DALI2_SetAccess_Rules></DALI2_Access>";
}
