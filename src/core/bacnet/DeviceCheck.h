#pragma once

#include "bacnet/BacnetClient.h"
#include "common/Status.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Does the converter on the network answer with the identity the project gave it? The
// check behind `telvari-cli verify` and the update dialog's Verify button.
namespace telvari::bacnet {

// Texts of the check, in the block of the BACnet/IP verify.
namespace text {
inline constexpr int kVerifyButton = 10550;
inline constexpr int kVerifyHint = 10551;
inline constexpr int kTableTitle = 10552;
inline constexpr int kColumnProperty = 10553;
inline constexpr int kColumnExpected = 10554;
inline constexpr int kColumnFound = 10555;
inline constexpr int kColumnVerdict = 10556;
inline constexpr int kDeviceInstance = 10557;
inline constexpr int kUdpPort = 10558;
inline constexpr int kLineMatches = 10559;
inline constexpr int kLineDiffers = 10560;
inline constexpr int kLineShown = 10561;   // read, not compared
inline constexpr int kMatch = 10562;
inline constexpr int kDifferent = 10563;
inline constexpr int kNoAnswer = 10564;    // the reason
inline constexpr int kNeedsBacnetIp = 10565;
inline constexpr int kClose = 10566;
inline constexpr int kBadAddress = 10567;  // the typed address, the reason
inline constexpr int kProjectUnreadable = 10568; // the reason
inline constexpr int kChecking = 10569;    // the address
} // namespace text

// What the project says the converter is.
struct Expected {
    bool bacnetIp = true;
    std::uint32_t instance = 0;
    std::uint16_t port = kDefaultPort;
    std::string name;
};

// Reads the project's ParGen.xml as the Set Communication page does; fails when the file is
// missing or cannot be read, or when the values the check compares would not pass the page.
Status readExpected(const std::filesystem::path& projectDir, Expected& out);

enum class Verdict { Match, Different, NoAnswer, NeedsBacnetIp };

struct CheckLine {
    std::string property;  // key: device-instance, udp-port, or the property's name
    int labelText = 0;     // text of its label, 0 when the property's name is the label
    std::string expected;  // empty where the project gives no value
    std::string found;
    std::optional<bool> match; // none for a line that is only shown
};

struct CheckResult {
    Verdict verdict = Verdict::NoAnswer;
    std::vector<CheckLine> lines;
    std::string reason; // for NoAnswer: why nothing (or not enough) answered
};

// Asks the device at `to` (only there) and compares. Instance, port and Object_Name decide
// the verdict; Vendor_Name, Model_Name, Firmware_Revision, Application_Software_Version and
// Protocol_Revision are read and shown.
CheckResult checkDevice(const Expected& expected, const Endpoint& to, const ClientSettings& settings);

int exitCode(Verdict v);
const char* verdictKey(Verdict v);
// The verdict as a sentence in the language of `texts`.
std::string verdictText(const CheckResult& r, const class TextTable& texts);
std::string lineLabel(const CheckLine& line, const TextTable& texts);
std::string lineVerdict(const CheckLine& line, const TextTable& texts);

} // namespace telvari::bacnet
