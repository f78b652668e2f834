#pragma once

#include "common/Status.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace telvari {
class TextTable;
}

// The points list a building-automation integrator receives: who the converter is on the
// BACnet side, and what every enabled DALI rule puts where in the data array.
namespace telvari::analysis {

// The project as the BACnet side sees it, from ParGen.xml as the Set Communication page reads it.
struct ProjectIdentity {
    std::string project;        // the project folder's name
    bool mstp = false;          // BACnet MS/TP, else BACnet/IP
    std::string deviceInstance; // of the chosen network
    std::string deviceName;
    std::string address;        // IP: a.b.c.d; MS/TP: the station's MAC address
    std::string port;           // IP: the UDP port; MS/TP: the baud rate
};

// One enabled rule, its cells as the file holds them.
struct PointLine {
    int rule = 0; // row number, as the grid numbers it
    std::string devSen, type, channel, instance, command, timeSend, timeOut, position;
    int bytes = 1;
    std::string chain; // the function chain it starts, with mnemonics
};

struct PointsList {
    ProjectIdentity identity;
    std::vector<PointLine> lines;
};

// The columns of the list, as its CSV header row names them.
inline constexpr std::array<const char*, 11> kPointColumns = {"Rule",     "Dev/Sen",  "Type",    "Channel",
                                                              "Instance", "Command",  "TimeSend", "TimeOut",
                                                              "Position", "Bytes",    "Chain"};
// A line's cells in the order of kPointColumns.
std::array<std::string, kPointColumns.size()> pointCells(const PointLine& line);

// Reads the project's identity, its enabled rules (a rule counts unless its Enable is exactly
// "N") and the chain each starts. Fails when the folder, ParGen.xml or DALI2_Access.xml
// cannot be read; a file that is absent gives the defaults or no rules.
Status readPointsList(const std::filesystem::path& projectFolder, PointsList& out);

// The identity as (label, value) rows, labels in the language of `texts`.
std::vector<std::pair<std::string, std::string>> identityRows(const ProjectIdentity& identity, const TextTable& texts);

// The document's title: "Points list - <project>".
std::string reportTitle(const PointsList& list, const TextTable& texts);

// UTF-8 with a byte-order mark, `;` separated, CRLF: the header row, then a record per line.
std::string pointsCsv(const PointsList& list);

// A self-contained HTML page: the title, the identity, the table. Every value is escaped.
std::string pointsHtml(const PointsList& list, const TextTable& texts);

// `&`, `<`, `>`, `"` and `'` as character references.
std::string htmlEscaped(std::string_view text);

enum class ReportFormat { Html, Csv, Pdf };
// The format a file name asks for by its extension, in any letter case; none for another.
std::optional<ReportFormat> reportFormat(const std::filesystem::path& file);

// Text indices of the points list and its views.
namespace text {
inline constexpr int kReportButton = 10375;
inline constexpr int kReportHint = 10376;
inline constexpr int kChainsButton = 10377;
inline constexpr int kChainsHint = 10378;
inline constexpr int kHtmlFiles = 10379;
inline constexpr int kCsvFiles = 10380;
inline constexpr int kPdfFiles = 10381;
inline constexpr int kReportSaved = 10382;     // file
inline constexpr int kReportNotSaved = 10383;  // reason
inline constexpr int kReportExtension = 10384; // file
inline constexpr int kPointsList = 10385;
inline constexpr int kProject = 10386;
inline constexpr int kDeviceInstance = 10387;
inline constexpr int kDeviceName = 10388;
inline constexpr int kIpAddress = 10389;
inline constexpr int kUdpPort = 10390;
inline constexpr int kMstpAddress = 10391;
inline constexpr int kBaudRate = 10392;
inline constexpr int kChainsTitle = 10393;
inline constexpr int kChainsHeader = 10394;
inline constexpr int kUnreached = 10395;
inline constexpr int kLoopBack = 10396;   // function
inline constexpr int kMissing = 10397;    // number or text
inline constexpr int kRule = 10398;       // rule
inline constexpr int kChainsOpenHint = 10399;
} // namespace text

} // namespace telvari::analysis
