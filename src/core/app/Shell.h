#pragma once

#include "app/Folders.h"
#include "app/Settings.h"
#include "common/Status.h"
#include "i18n/TextTable.h"
#include "project/ProjectFiles.h"

#include <filesystem>
#include <string>
#include <vector>

namespace telvari {

// One grid row held for pasting, with a mark per cell telling that it came from a
// check-box cell.
struct RowClipboard {
    std::vector<std::string> texts;
    std::vector<bool> fromCheckBox;
};

// The state of one run of the configurator. Created by the application object (or a
// test, over a temporary program folder) and handed to whatever needs it.
class Shell {
public:
    // The portable layout: everything in the program folder.
    explicit Shell(std::filesystem::path programFolder);
    explicit Shell(Folders folders);

    // Creates the data folders, reads the settings file, fills the text table and decides
    // whether the remembered project is still open. Returns why the language file could not
    // be read, if it exists but could not; the defaults stand then.
    Status startUp();

    // Writes the settings file from the current state.
    Status saveSettings() const;

    // Rebuilds the text table: the defaults, then the file of the current language, else
    // English.lng (and the language name becomes "English"). Returns why an existing
    // language file could not be read.
    Status Load_Language();

    bool projectOpen() const { return !projectFolder.empty(); }
    // Opens the named project (folder in the projects folder), or closes it for "".
    void openProject(const std::string& name);
    // Recomputes every project file path from the current project folder.
    void Set_Files() { files.setFolder(projectFolder); }
    // The update timer runs exactly while both Internet options are on.
    bool updateTimerWanted() const { return settings.enableInternet && settings.enableUpdate; }

    std::filesystem::path settingsFile() const { return folders.settingsFile(); }
    std::filesystem::path updaterParameterFile() const { return folders.updaterParameterFile(); }
    std::filesystem::path updaterProgram() const { return folders.updaterProgram(); }
    // The file of a language: the user's own, else the shipped one. Empty for a name that
    // cannot be a file name; the user's path when neither exists.
    std::filesystem::path languageFile(const std::string& language) const;
    // Where languages are looked up, the user's folder first.
    std::vector<std::filesystem::path> languageFolders() const;

    const Folders folders;
    const std::filesystem::path programFolder;
    const std::filesystem::path masterFolder;
    const std::filesystem::path projectsFolder;
    const std::filesystem::path languageFolder;

    // Project name, last IP address, language and the four option flags.
    Settings settings;
    // Empty exactly while no project is open.
    std::filesystem::path projectFolder;
    ProjectFiles files;

    TextTable texts;

    int updateOptionIndex = 0;
    bool updateReadBack = true;

    RowClipboard rowClipboard;
    std::vector<std::string> mibList1;
    std::vector<std::string> mibList2;
};

} // namespace telvari
