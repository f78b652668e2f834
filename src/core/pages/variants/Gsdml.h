#pragma once

#include "common/Status.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace telvari::variants::gsdml {

// The product settings of the device description.
inline constexpr const char* kVendorId = "0x0F2A";
inline constexpr const char* kDeviceId = "0x0001";
inline constexpr const char* kProductFamily = "DALIGateway";
inline constexpr const char* kOrderNumber = "DALI-PN-0001";

// What the description takes from a project.
struct Values {
    std::string station = "SERIAL"; // as typed on the Set Communication page
    int inputLength = 0;
    int outputLength = 132;
    bool operator==(const Values&) const = default;
};

// 8 bytes for every DALI device switched on in DALI_Access.xml; 0 without the file.
Status Count_DALI_Inputs(const std::filesystem::path& projectFolder, int& inputs);
// The station name of ParGen.xml and the input length: the devices, plus 8 with DALI-2.
Status Read_GSDML_Values(const std::filesystem::path& projectFolder, Values& values);

// A station name a PROFINET device can carry, made from the typed one: lower case, letters,
// digits and "-" in labels joined by ".", no label empty or longer than 63, none beginning or
// ending with "-", 240 characters at most, and never of the form of an IPv4 address or
// "port-xyz".
std::string dnsCompatibleName(std::string_view station);

// The first fixed part of the file name, and the last one for a date (year, month 1-12, day).
std::string fixedFirstPart();
std::string fixedLastPart(int year, int month, int day);
// The file name: the user part, unless it is blank, joined to the fixed parts by "_". Only
// letters, digits and "_" may be typed, so that the name stays inside the chosen folder:
// anything else gives nothing.
std::optional<std::string> composeFileName(std::string_view first, std::string_view user, std::string_view last);

// The device description of a project's values: ASCII only, under an ISO-8859-1 declaration.
std::string gsdmlText(const Values& values);

// Reads the project's values and writes its description to `target`, replacing it.
Status Write_GSDML(const std::filesystem::path& projectFolder, const std::filesystem::path& target);

namespace msg {
inline constexpr int kUserPartRefused = 2690;
} // namespace msg

} // namespace telvari::variants::gsdml
