/*
 * Finds the language files in one or more folders and works out from their names which languages
 * stand on a page, which one a slot holds, and which flag pictures and toolkit locale go with a
 * language. listLanguageFiles builds one sorted list without duplicates; languagePage and
 * languageInSlot only index into the list they are handed, so both need the same list for a slot
 * to mean the language shown there. The file keeps no state, so a changed folder shows up only
 * when the list is built again.
 */
#include "app/LanguageList.h"

#include "common/FileNames.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace telvari {
namespace {

constexpr std::string_view kEnding = ".lng";

// Folds byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which bytes above 0x7F have where char is signed.
std::string folded(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Letter case is ignored; names equal but for case keep one order from run to run.
bool lessIgnoringCase(const std::string& a, const std::string& b) {
    const std::string fa = folded(a), fb = folded(b);
    return fa != fb ? fa < fb : a < b;
}

// One write bit in any class is enough: mode 0644 is listed, 0444 is not.
bool writable(std::filesystem::perms p) {
    using std::filesystem::perms;
    // The mode bits, not access(): root may write anything, yet a file marked read-only
    // is meant to stay out of the list.
    return (p & (perms::owner_write | perms::group_write | perms::others_write)) != perms::none;
}

std::string languageName(const std::string& file) { return file.substr(0, file.size() - kEnding.size()); }

// Appends without sorting or removing duplicates; the caller does both after the last folder. A
// folder that cannot be opened adds nothing, and an error during the walk ends it but keeps the
// names already found.
void appendLanguageFiles(const std::filesystem::path& languageFolder, std::vector<std::string>& files) {
    std::error_code ec;
    std::filesystem::directory_iterator it(languageFolder, ec);
    if (ec) return;
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        // ".lng" alone names no language.
        if (name.size() <= kEnding.size() || !name.ends_with(kEnding)) continue;
        // Kept apart from ec, so an entry whose status cannot be read is skipped without ending
        // the walk. The status follows symbolic links, so a link is judged by its target.
        std::error_code statusError;
        const std::filesystem::file_status status = entry.status(statusError);
        if (statusError || !std::filesystem::is_regular_file(status) || !writable(status.permissions())) continue;
        files.push_back(name);
    }
}

} // namespace

std::vector<std::string> listLanguageFiles(const std::filesystem::path& languageFolder) {
    return listLanguageFiles(std::vector<std::filesystem::path>{languageFolder});
}

std::vector<std::string> listLanguageFiles(const std::vector<std::filesystem::path>& languageFolders) {
    std::vector<std::string> files;
    for (const auto& folder : languageFolders) appendLanguageFiles(folder, files);
    std::sort(files.begin(), files.end(), lessIgnoringCase);
    // std::unique drops only neighbours, so it relies on the tie-break in lessIgnoringCase:
    // "a.lng", "A.lng", "a.lng" sort to "A.lng", "a.lng", "a.lng", and one "a.lng" goes. Names
    // differing in case both stay.
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

LanguagePage languagePage(const std::vector<std::string>& files, int page) {
    const int count = static_cast<int>(files.size());
    LanguagePage p;
    p.page = page;
    // Rounds up: 13 files give (13 + 5) / 6 = 3 pages.
    p.pageCount = (count + kLanguagesPerPage - 1) / kLanguagesPerPage;
    p.prevVisible = page != 1;
    p.nextVisible = page != p.pageCount;
    const int first = kLanguagesPerPage * (page - 1);
    // With 13 files, page 3 starts at index 12 and holds one name. On a page past the end the
    // difference is negative and the clamp makes it 0, so no index runs off the list.
    const int onPage = std::clamp(count - first, 0, kLanguagesPerPage);
    for (int k = 0; k < onPage; ++k) p.names.push_back(languageName(files[static_cast<std::size_t>(first + k)]));
    return p;
}

int nextLanguagePage(int page, int pageCount) { return pageCount >= page + 1 ? page + 1 : page; }

int previousLanguagePage(int page) { return page - 1 > 0 ? page - 1 : page; }

std::string languageInSlot(const std::vector<std::string>& files, int page, int slot) {
    if (page < 1 || slot < 1 || slot > kLanguagesPerPage) return {};
    // Page 2, slot 3 gives 6 * 1 + 3 - 1 = index 8, the same place languagePage puts its third
    // name.
    const long index = static_cast<long>(kLanguagesPerPage) * (page - 1) + slot - 1;
    if (index >= static_cast<long>(files.size())) return {};
    return languageName(files[static_cast<std::size_t>(index)]);
}

std::vector<std::filesystem::path> flagPictures(const std::filesystem::path& languageFolder,
                                                const std::string& language) {
    return flagPictures(std::vector<std::filesystem::path>{languageFolder}, language);
}

std::vector<std::filesystem::path> flagPictures(const std::vector<std::filesystem::path>& languageFolders,
                                                const std::string& language) {
    std::vector<std::filesystem::path> pictures;
    std::vector<std::filesystem::path> candidates;
    // A language name that fails this check gets no picture of its own, but the default flags are
    // still tried.
    if (isSinglePathComponent(language + ".bmp"))
        for (const auto& folder : languageFolders) candidates.push_back(folder / (language + ".bmp"));
    for (const auto& folder : languageFolders) candidates.push_back(folder / "DefaultFlag.bmp");
    for (const auto& file : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) pictures.push_back(file);
    }
    return pictures;
}

std::string toolkitLocale(std::string_view language) {
    // Names must match exactly, case included. The French literal is split because a hex escape
    // takes in every hex digit after it, so the "a" would otherwise become part of the escape.
    static constexpr std::pair<std::string_view, std::string_view> kLocales[] = {
        {"Italiano", "it"}, {"Deutsch", "de"}, {"Fran\xC3\xA7" "ais", "fr"}};
    for (const auto& [name, locale] : kLocales)
        if (language == name) return std::string(locale);
    return {};
}

} // namespace telvari
