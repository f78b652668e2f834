/*
 * Works out where the program, the user's data and the shipped translations lie, for a portable or
 * an installed layout. The process environment is read once into an Environment, and the rest is
 * computed from that value and the program folder. The code builds paths only; it neither creates
 * folders nor checks that they exist.
 */
#include "app/Folders.h"

#include "app/BuildConfig.h"
#include "app/Settings.h"
#include "update/UpdaterParameters.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace telvari {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    // Copied because a later change to the environment may invalidate getenv's pointer. An unset
    // variable gives nullopt, a set but empty one an empty string.
    return std::string(value);
}

std::optional<std::string> accountHome() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it knows no limit, so a fixed size steps in.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, and only found tells the two apart.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    // pw_dir points into buffer, so the text must be copied before the function returns.
    return std::string(found->pw_dir);
}

bool absolute(const std::optional<std::string>& folder) {
    return folder && !folder->empty() && std::filesystem::path(*folder).is_absolute();
}

} // namespace

FolderLayout buildLayout() { return build::kInstalledLayout ? FolderLayout::Installed : FolderLayout::Portable; }

Environment Environment::ofProcess() {
    return Environment{variable("XDG_DATA_HOME"), variable("HOME"), accountHome()};
}

Status userDataFolder(const Environment& env, std::filesystem::path& folder) {
    if (absolute(env.xdgDataHome)) {
        folder = std::filesystem::path(*env.xdgDataHome) / "telvari";
        return {};
    }
    for (const auto* home : {&env.home, &env.passwdHome}) {
        if (absolute(*home)) {
            folder = std::filesystem::path(**home) / ".local" / "share" / "telvari";
            return {};
        }
    }
    return Status::failure(msg::kNoDataFolder, {});
}

Folders Folders::portable(const std::filesystem::path& programFolder) {
    Folders f;
    f.layout = FolderLayout::Portable;
    f.program = programFolder;
    f.data = programFolder;
    return f;
}

Status Folders::of(FolderLayout layout, const std::filesystem::path& programFolder, const Environment& env,
                   Folders& folders) {
    if (layout == FolderLayout::Portable) {
        folders = portable(programFolder);
        return {};
    }
    Folders f;
    f.layout = FolderLayout::Installed;
    f.program = programFolder;
    // Everything goes into a local value first, so folders stays unchanged on failure.
    if (Status s = userDataFolder(env, f.data); !s) return s;
    // lexically_normal removes the ".." from the text of the path alone, without following
    // symbolic links.
    f.shippedLanguages = (programFolder / build::kSharedDataFromProgram).lexically_normal() / "LANGUAGE";
    folders = std::move(f);
    return {};
}

std::filesystem::path Folders::settingsFile() const { return data / kSettingsFileName; }

std::filesystem::path Folders::updaterParameterFile() const { return data / update::kParameterFileName; }

std::filesystem::path Folders::updaterProgram() const { return program / update::kUpdaterProgramName; }

} // namespace telvari
