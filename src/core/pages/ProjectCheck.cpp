#include "pages/ProjectCheck.h"

#include "common/ValueChecks.h"
#include "pages/dali/DaliAccess.h"
#include "pages/pargen/ParGen.h"
#include "pages/variants/PageRegistry.h"

#include <optional>

namespace telvari {
namespace {

namespace fs = std::filesystem;
using variants::TablePage;
using variants::VariantStep;

bool present(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec);
}

void checkParGen(const fs::path& folder, const TextTable& texts, std::vector<PageProblem>& problems) {
    const fs::path file = folder / pargen::kFileName;
    if (!present(file)) return;
    pargen::ParGen page;
    if (Status s = page.load(file); !s) problems.push_back({pargen::kFileName, s.text(texts)});
    else if (const std::optional<CheckMessage> m = page.Controllo_Dati())
        problems.push_back({pargen::kFileName, m->format(texts)});
}

// Both files are read as the page reads them; the check runs on what the page would show,
// and its message is given under the file that holds the rules and functions. The page's
// check stops at the first blank key, but the image compiler reads every row, so a filled
// row below that gap fails too, in the words of the page's question before it drops it.
void checkDali(const fs::path& folder, const TextTable& texts, std::vector<PageProblem>& problems) {
    dali::DaliAccess page;
    if (Status s = page.loadDevices(folder / dali::kDevicesFile); !s)
        problems.push_back({dali::kDevicesFile, s.text(texts)});
    const fs::path rules = folder / dali::kRulesFile;
    if (!present(rules)) return;
    if (Status s = page.loadRules(rules); !s) {
        problems.push_back({dali::kRulesFile, s.text(texts)});
    } else if (const std::optional<CheckMessage> m = page.Controllo_dati(Get_Decimal_Separator())) {
        problems.push_back({dali::kRulesFile, m->format(texts)});
    } else if (const std::vector<CheckMessage> dropped = page.droppedRows(); !dropped.empty()) {
        problems.push_back({dali::kRulesFile, dropped.front().format(texts)});
    }
}

// The table pages of the other variants: one file each, read and checked as the page does
// once it has read what it needs of the project's other files.
void checkTablePage(const VariantStep& step, const fs::path& folder, const TextTable& texts,
                    std::vector<PageProblem>& problems) {
    const std::unique_ptr<TablePage> page = step.page();
    const char* name = page->definition().fileName();
    const fs::path file = folder / name;
    if (!present(file)) return;
    ProjectFiles files;
    files.setFolder(folder);
    page->readProject(files);
    if (Status s = page->load(file); !s)
        problems.push_back({name, s.text(texts)});
    else if (const std::optional<CheckMessage> m = page->Controllo_dati())
        problems.push_back({name, m->format(texts)});
}

} // namespace

std::vector<PageProblem> checkProject(const fs::path& projectFolder, const TextTable& texts) {
    std::vector<PageProblem> problems;
    checkParGen(projectFolder, texts, problems);
    checkDali(projectFolder, texts, problems);
    for (const VariantStep& step : variants::variantSteps())
        if (step.page) checkTablePage(step, projectFolder, texts, problems);
    return problems;
}

} // namespace telvari
