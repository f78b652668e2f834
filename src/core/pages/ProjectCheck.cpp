#include "pages/ProjectCheck.h"

#include "common/ValueChecks.h"
#include "pages/dali/DaliAccess.h"
#include "pages/pargen/ParGen.h"
#include "pages/variants/ModbusTcpMaster.h"
#include "pages/variants/KnxAccess.h"
#include "pages/variants/CanFrames.h"
#include "pages/variants/DmxDefaultValues.h"
#include "pages/variants/SnmpTrap.h"
#include "pages/variants/CanopenPdo.h"
#include "pages/variants/CanopenSdo.h"
#include "pages/variants/BACnetAccess.h"

#include <optional>

namespace telvari {
namespace {

namespace fs = std::filesystem;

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

// The pages of the other variants: one file each, read and checked as the page does.
template <typename Page>
void checkTablePage(const fs::path& folder, const TextTable& texts, std::vector<PageProblem>& problems) {
    Page page;
    const char* name = kProjectFileNames[static_cast<std::size_t>(page.definition().file)];
    const fs::path file = folder / name;
    if (!present(file)) return;
    if (Status s = page.load(file); !s) problems.push_back({name, s.text(texts)});
    else if (const std::optional<CheckMessage> m = page.Controllo_dati()) problems.push_back({name, m->format(texts)});
}

// The BACnet client page checks its rows in the mode of the communication parameters, IP
// when they do not say.
void checkBACnetAccess(const fs::path& folder, const TextTable& texts, std::vector<PageProblem>& problems) {
    variants::BACnetAccess page;
    page.setMode(variants::BACnetAccess::modeOf(folder / pargen::kFileName).value_or(variants::BACnetAccess::kIpMode));
    const char* name = kProjectFileNames[static_cast<std::size_t>(page.definition().file)];
    const fs::path file = folder / name;
    if (!present(file)) return;
    if (Status s = page.load(file); !s) problems.push_back({name, s.text(texts)});
    else if (const std::optional<CheckMessage> m = page.Controllo_dati()) problems.push_back({name, m->format(texts)});
}

// One entry per page that owns files, in the order of the configuration steps.
constexpr void (*kPages[])(const fs::path&, const TextTable&, std::vector<PageProblem>&) = {
    &checkParGen,
    &checkDali,
    &checkTablePage<variants::ModbusTcpMaster>,
    &checkTablePage<variants::DmxDefaultValues>,
    &checkTablePage<variants::ReceiveCanFrames>,
    &checkTablePage<variants::TransmitCanFrames>,
    &checkTablePage<variants::KnxAccess>,
    &checkTablePage<variants::SnmpTrap>,
    &checkTablePage<variants::CanopenPdo>,
    &checkTablePage<variants::SdoClientCanopen>,
    &checkTablePage<variants::SdoServerCanopen>,
    &checkBACnetAccess,
};

} // namespace

std::vector<PageProblem> checkProject(const fs::path& projectFolder, const TextTable& texts) {
    std::vector<PageProblem> problems;
    for (const auto check : kPages) check(projectFolder, texts, problems);
    return problems;
}

} // namespace telvari
