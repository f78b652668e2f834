#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace telvari {

class Shell;

// A name usable as exactly one folder inside the projects folder: not empty, no path
// separator, not "." or "..", no NUL character.
bool isValidProjectName(const std::string& name);

// Creates the project folder and its "bin" folder and opens the project. On failure
// returns the index of the message to show (107 empty name, 105 unusable name or the
// folder could not be created, 106 the folder exists) and changes nothing.
std::optional<int> createProject(Shell& shell, const std::string& name);

// Names of the folders in the projects folder, hidden ones (leading ".") left out,
// sorted ignoring letter case. Empty when the folder cannot be read.
std::vector<std::string> listProjects(const std::filesystem::path& projectsFolder);

// Index of the first name equal to `name` ignoring letter case, or -1.
int Search_Open_Conf(const std::vector<std::string>& names, const std::string& name);

// Name of the open project as found in its folder path, "" when none is open.
std::string openProjectFolderName(const Shell& shell);

} // namespace telvari
