#pragma once

#include "common/Status.h"

#include <filesystem>
#include <pugixml.hpp>
#include <string>

namespace telvari::update {

// What the updater loads, as the entries of the update dialog's option list.
enum UpdateOption : int {
    FirmwareAndConfiguration = 0,
    FirmwareOnly = 1,
    ConfigurationOnly = 2,
};
inline constexpr int kUpdateOptionCount = 3;

inline constexpr const char* kParameterFileName = "Ethernet_Update.xml";
inline constexpr const char* kUpdaterProgramName = "Ethernet_Update";
// The converter's firmware file, in the master folder.
inline constexpr const char* kFirmwareFileName = "Sim41508.sim";

// The converter's protection codes; by default the settings of the build.
struct Protections {
    std::string mstp;  // for projects in MS/TP mode
    std::string other; // for every other mode
    static Protections ofBuild();
};

// Everything the updater's parameter file is made from.
struct UpdaterParameters {
    std::string ipAddress; // the four address texts as typed, joined with "."
    int option = FirmwareAndConfiguration;
    bool readBack = true;
    int typeDev = 0; // BACnet mode of the project; 1 is MS/TP
    std::filesystem::path masterFolder;
    std::filesystem::path projectFolder;
    Protections protections = Protections::ofBuild();
    // The converter's boot ports; a simulated converter on loopback may listen elsewhere.
    int bootPort = 2008;
    int bootPortSec = 2007;
};

// The BACnet mode of a project from its ParGen.xml: 0 when the file or its key is missing or
// the key is not a number. A file that exists but cannot be read or is not well-formed
// fails with the reason, since guessing the mode could send the wrong protection code.
Status Get_Type_Dev(const std::filesystem::path& parGenFile, int& typeDev);

// Builds the parameter file's tree into `doc`, replacing what it held.
void Compile_XML_Parameter(pugi::xml_document& doc, const UpdaterParameters& parameters);

// Builds the tree and writes it whole to `file` through the atomic writer.
Status writeParameterFile(const std::filesystem::path& file, const UpdaterParameters& parameters);

} // namespace telvari::update
