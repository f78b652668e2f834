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
using Visit = std::function<void(const CheckedFile&)>;

bool present(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec);
}

// Whether the run checks a file read with `status`.
bool checks(CheckRun::Mode mode, const Status& status) { return mode == CheckRun::Collect || status.ok(); }

void walkParGen(const fs::path& folder, CheckRun::Mode mode, const Visit& f) {
    const fs::path file = folder / pargen::kFileName;
    if (!present(file)) return;
    pargen::ParGen page;
    CheckedFile out{pargen::kFileName, page.load(file)};
    CheckRun run(mode);
    if (checks(mode, out.read)) page.check(run);
    out.findings = run.take();
    f(out);
}

// Both files are read as the page reads them; the check runs on what the page would show,
// and its findings are given under the file that holds the rules and functions. The page's
// check stops at the first blank key, but the image compiler reads every row, so a filled
// row below that gap fails too, in the words of the page's question before it drops it.
void walkDali(const fs::path& folder, CheckRun::Mode mode, const Visit& f) {
    dali::DaliAccess page;
    CheckedFile devices{dali::kDevicesFile, page.loadDevices(folder / dali::kDevicesFile)};
    devices.dali = &page;
    if (present(folder / dali::kDevicesFile)) f(devices);
    const fs::path file = folder / dali::kRulesFile;
    if (!present(file)) return;
    CheckedFile rules{dali::kRulesFile, page.loadRules(file)};
    rules.dali = &page;
    CheckRun run(mode);
    if (checks(mode, rules.read)) {
        page.check(run, Get_Decimal_Separator());
        for (Finding& d : page.droppedFindings())
            if (run.stopped() || !run.fail(std::move(d))) break;
    }
    rules.findings = run.take();
    f(rules);
}

// The table pages of the other variants: one file each, read and checked as the page does
// once it has read what it needs of the project's other files; without a mode, only read.
void walkTablePage(const VariantStep& step, const fs::path& folder, std::optional<CheckRun::Mode> mode, const Visit& f) {
    const std::unique_ptr<TablePage> page = step.page();
    const char* name = page->definition().fileName();
    const fs::path file = folder / name;
    if (!present(file)) return;
    ProjectFiles files;
    files.setFolder(folder);
    page->readProject(files);
    CheckedFile out{name, page->load(file)};
    out.page = page.get();
    if (mode) {
        CheckRun run(*mode);
        if (checks(*mode, out.read)) page->check(run);
        out.findings = run.take();
    }
    f(out);
}

} // namespace

void walkProject(const fs::path& projectFolder, CheckRun::Mode mode, const Visit& f) {
    walkParGen(projectFolder, mode, f);
    walkDali(projectFolder, mode, f);
    for (const VariantStep& step : variants::variantSteps())
        if (step.page) walkTablePage(step, projectFolder, mode, f);
}

void readTablePages(const fs::path& projectFolder, const Visit& f) {
    for (const VariantStep& step : variants::variantSteps())
        if (step.page) walkTablePage(step, projectFolder, std::nullopt, f);
}

std::vector<PageProblem> checkProject(const fs::path& projectFolder, const TextTable& texts) {
    std::vector<PageProblem> problems;
    walkProject(projectFolder, CheckRun::FirstFailure, [&](const CheckedFile& file) {
        if (!file.read.ok())
            problems.push_back({file.fileName, file.read.text(texts)});
        else if (!file.findings.empty())
            problems.push_back({file.fileName, file.findings.front().message.format(texts)});
    });
    return problems;
}

} // namespace telvari
