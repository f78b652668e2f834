#include "pages/ProjectCheck.h"

#include "pages/pargen/ParGen.h"

#include <optional>

namespace telvari {
namespace {

// Loads one page file and runs its check. A failure to read is returned as the reason.
struct PageChecker {
    const char* fileName;
    std::optional<std::string> (*run)(const std::filesystem::path& file, const TextTable& texts);
};

template <typename Page>
std::optional<std::string> checkPage(const std::filesystem::path& file, const TextTable& texts) {
    Page page;
    if (Status s = page.load(file); !s) return s.text(texts);
    if (const std::optional<CheckMessage> m = page.Controllo_Dati()) return m->format(texts);
    return std::nullopt;
}

// One entry per page that owns a file, in the order of the configuration steps.
constexpr PageChecker kPages[] = {
    {pargen::kFileName, &checkPage<pargen::ParGen>},
};

} // namespace

std::vector<PageProblem> checkProject(const std::filesystem::path& projectFolder, const TextTable& texts) {
    std::vector<PageProblem> problems;
    for (const PageChecker& page : kPages) {
        const std::filesystem::path file = projectFolder / page.fileName;
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) continue;
        if (std::optional<std::string> message = page.run(file, texts))
            problems.push_back({page.fileName, std::move(*message)});
    }
    return problems;
}

} // namespace telvari
