#include "app/Shell.h"

#include "common/FileNames.h"
#include "project/Projects.h"

namespace telvari {

Shell::Shell(std::filesystem::path folder) : Shell(Folders::portable(folder)) {}

Shell::Shell(Folders f)
    : folders(std::move(f)), programFolder(folders.program), masterFolder(folders.masterFolder()),
      projectsFolder(folders.projectsFolder()), languageFolder(folders.languageFolder()) {}

Status Shell::startUp() {
    if (folders.layout == FolderLayout::Installed) {
        // A new user, or a new home, has no data folder yet; the program folder, by contrast,
        // is never created.
        std::error_code ec;
        std::filesystem::create_directories(folders.data, ec);
    }
    for (const auto* folder : {&masterFolder, &projectsFolder, &languageFolder}) {
        // A folder that cannot be created is met later by whoever reads or writes in it.
        std::error_code ec;
        std::filesystem::create_directory(*folder, ec);
    }
    settings = readSettings(settingsFile());
    Status languageStatus = Load_Language();

    // The name is kept as read even when its folder is gone, and written back at close.
    projectFolder.clear();
    if (!settings.projectName.empty() && isValidProjectName(settings.projectName)) {
        std::error_code ec;
        const std::filesystem::path folder = projectsFolder / settings.projectName;
        if (std::filesystem::is_directory(folder, ec)) projectFolder = folder;
    }
    Set_Files();
    updateReadBack = true;
    rowClipboard = {};
    mibList1.clear();
    mibList2.clear();
    return languageStatus;
}

Status Shell::saveSettings() const { return writeSettings(settingsFile(), settings); }

std::filesystem::path Shell::languageFile(const std::string& language) const {
    // A name that could lead outside the language folder counts as a missing file.
    if (!isSinglePathComponent(language)) return {};
    std::error_code ec;
    for (const auto& folder : languageFolders()) {
        const std::filesystem::path file = folder / (language + ".lng");
        if (std::filesystem::exists(file, ec)) return file;
    }
    return languageFolder / (language + ".lng");
}

std::vector<std::filesystem::path> Shell::languageFolders() const {
    std::vector<std::filesystem::path> list{languageFolder};
    if (!folders.shippedLanguages.empty()) list.push_back(folders.shippedLanguages);
    return list;
}

Status Shell::Load_Language() {
    texts.Set_Default_Texts();
    std::error_code ec;
    std::filesystem::path file = languageFile(settings.language);
    if (file.empty() || !std::filesystem::exists(file, ec)) {
        settings.language = "English";
        file = languageFile(settings.language);
        if (!std::filesystem::exists(file, ec)) return {};
    }
    return Read_Language_File(texts, file);
}

void Shell::openProject(const std::string& name) {
    settings.projectName = name;
    projectFolder = isValidProjectName(name) ? projectsFolder / name : std::filesystem::path();
    Set_Files();
}

} // namespace telvari
