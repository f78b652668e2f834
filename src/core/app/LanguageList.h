#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace telvari {

// The language files of the language folder: the names, with their ".lng" ending, of the
// regular files ending so that are not read-only, sorted without regard to letter case.
// Folders, other files and read-only files are left out. A missing folder lists nothing.
std::vector<std::string> listLanguageFiles(const std::filesystem::path& languageFolder);
// The same over several folders, as one list: a file in more than one counts once.
std::vector<std::string> listLanguageFiles(const std::vector<std::filesystem::path>& languageFolders);

// The languages are shown six to a page, pages counted from 1.
inline constexpr int kLanguagesPerPage = 6;

struct LanguagePage {
    int page = 1;
    int pageCount = 0;
    bool prevVisible = false;
    bool nextVisible = false;
    // Names (without ".lng") of the languages on the page, slot by slot.
    std::vector<std::string> names;
};

LanguagePage languagePage(const std::vector<std::string>& files, int page);

// The page the Next and Previous buttons lead to from `page`.
int nextLanguagePage(int page, int pageCount);
int previousLanguagePage(int page);

// The language of slot `slot` (from 1) on `page`, without ".lng"; empty when the slot
// holds none.
std::string languageInSlot(const std::vector<std::string>& files, int page, int slot);

// Pictures to show for a language, best first: its own flag, then the default flag. Only
// files that exist are named.
std::vector<std::filesystem::path> flagPictures(const std::filesystem::path& languageFolder,
                                                const std::string& language);
// Over several folders, earlier folders first: the language's own flag in any folder comes
// before a default flag.
std::vector<std::filesystem::path> flagPictures(const std::vector<std::filesystem::path>& languageFolders,
                                                const std::string& language);

// The locale whose translations of the toolkit's own texts (message box buttons, file
// dialogs) go with a language of the configurator: "it", "de" or "fr" for the shipped
// languages, empty for English and every other name.
std::string toolkitLocale(std::string_view language);

} // namespace telvari
