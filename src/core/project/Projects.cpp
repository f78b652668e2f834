/*
 * Creates, lists and finds projects, each of which is a folder directly under the projects folder.
 * Filesystem calls here mostly report through error codes, which become message numbers or
 * shortened results. Listing and searching fold letter case with the same helper, so names
 * differing only in case sort together and match each other.
 */
#include "project/Projects.h"

#include "app/Shell.h"
#include "common/FileNames.h"

#include <algorithm>

namespace telvari {
namespace {

// Folds only a to z; other bytes, such as those of accented letters, stay as they are and must
// match exactly.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

bool isValidProjectName(const std::string& name) { return isSinglePathComponent(name); }

std::optional<int> createProject(Shell& shell, const std::string& name) {
    if (name.empty()) return 107;
    if (!isValidProjectName(name)) return 105;
    const std::filesystem::path folder = shell.projectsFolder / name;
    std::error_code ec;
    // Only a folder (or a link to one) is "already there"; a file or a dangling link of that
    // name simply keeps the folder from being created.
    if (std::filesystem::is_directory(folder, ec)) return 106;
    if (std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) return 105;
    // A false result without an error also counts as failure: it means the folder appeared after
    // the checks above, so it is not taken over as new.
    if (!std::filesystem::create_directory(folder, ec) || ec) return 105;
    std::filesystem::create_directory(folder / "bin", ec); // the image build meets a failure here
    shell.openProject(name);
    return std::nullopt;
}

std::vector<std::string> listProjects(const std::filesystem::path& projectsFolder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(projectsFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        // An entry whose type cannot be read is skipped, and its separate error code keeps it from
        // ending the loop.
        if (name.empty() || name.front() == '.' || !it->is_directory(typeEc)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Names equal but for case fall back to a plain comparison, which puts "Abc" before "abc"
        // and keeps the order the same on every run.
        const std::string ua = upper(a), ub = upper(b);
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

int Search_Open_Conf(const std::vector<std::string>& names, const std::string& name) {
    const std::string wanted = upper(name);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (upper(names[i]) == wanted) return static_cast<int>(i);
    return -1;
}

std::string openProjectFolderName(const Shell& shell) {
    return shell.projectOpen() ? shell.projectFolder.filename().string() : std::string();
}

} // namespace telvari
