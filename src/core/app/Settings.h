#pragma once

#include "common/Status.h"

#include <filesystem>
#include <string>

namespace telvari {

// What the settings file keeps between runs.
struct Settings {
    std::string projectName;
    std::string ipAddress = "192.168.2.205";
    std::string language = "English";
    bool enableInternet = false;
    bool enableUpdate = false;
    bool enableJumpFieldTables = false;
    bool doubleClickAutoSize = false;
    // How many earlier versions of each project file a project keeps; 0 keeps none.
    int historyKeep = 50;

    bool operator==(const Settings&) const = default;
};

inline constexpr const char* kSettingsFileName = "Telvari.xml";

// Reads the settings file. A missing file, one that is not XML or whose first node is not
// an element gives the defaults; each missing group or value gives its own default.
Settings readSettings(const std::filesystem::path& file);

// Writes the whole settings file, replacing it.
Status writeSettings(const std::filesystem::path& file, const Settings& settings);

} // namespace telvari
