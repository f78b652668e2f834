#pragma once

#include "common/Status.h"

#include <filesystem>
#include <optional>
#include <string>

namespace telvari {

// Where a build of the configurator keeps its files. Portable: everything beside the
// program, in a folder the user owns. Installed: the programs under a system prefix, and
// what a user writes in their own data folder. The build decides, not the file system,
// since root can write anywhere.
enum class FolderLayout { Portable, Installed };

// The layout this build was made for (the build setting TELVARI_INSTALLED_LAYOUT).
FolderLayout buildLayout();

// What the per-user data folder is found from; a test passes its own.
struct Environment {
    std::optional<std::string> xdgDataHome; // $XDG_DATA_HOME
    std::optional<std::string> home;        // $HOME
    std::optional<std::string> passwdHome;  // the home folder of the user's account entry
    static Environment ofProcess();
};

// The per-user data folder: $XDG_DATA_HOME/telvari, else <home>/.local/share/telvari. A
// relative or empty $XDG_DATA_HOME is ignored, as the base-directory rules ask; the home
// folder is $HOME, else the account's. Fails when no absolute home can be found.
Status userDataFolder(const Environment& env, std::filesystem::path& folder);

struct Folders {
    FolderLayout layout = FolderLayout::Portable;
    // The configurator's own folder; the updater lies beside it in either layout.
    std::filesystem::path program;
    // Holds the settings file, the updater's parameter file and the MASTER, PROJECTS and
    // LANGUAGE folders: the program folder when portable, the per-user data folder when installed.
    std::filesystem::path data;
    // Translations and flags shipped with an installed program (read only); empty when portable.
    std::filesystem::path shippedLanguages;

    static Folders portable(const std::filesystem::path& programFolder);
    // The folders of `layout` for a program in `programFolder`. The shipped data folder is
    // found from the program folder (../share/telvari), so an unpacked package works too.
    static Status of(FolderLayout layout, const std::filesystem::path& programFolder, const Environment& env,
                     Folders& folders);

    std::filesystem::path masterFolder() const { return data / "MASTER"; }
    std::filesystem::path projectsFolder() const { return data / "PROJECTS"; }
    std::filesystem::path languageFolder() const { return data / "LANGUAGE"; }
    std::filesystem::path settingsFile() const;
    // The updater's parameter file, where the configurator writes it and the updater reads it.
    std::filesystem::path updaterParameterFile() const;
    std::filesystem::path updaterProgram() const;
};

} // namespace telvari
