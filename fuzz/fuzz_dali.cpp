// The DALI access files: whatever loads saves into files that load back without complaint and
// save again byte for byte; the check never fails to answer, and the check that collects every
// problem starts with the one OK names.
#include "FuzzSupport.h"
#include "common/AtomicFile.h"
#include "common/ValueChecks.h"
#include "pages/dali/DaliAccess.h"

using namespace telvari;
using namespace telvari::dali;

namespace {

std::string saved(const DaliAccess& page, const char* name) {
    const auto file = scratchFolder() / name;
    const Status s = std::string_view(name).starts_with("dev") ? page.saveDevices(file) : page.saveRules(file);
    if (!s) broken("the page could not be saved");
    std::string bytes;
    if (!readWholeFile(file, bytes)) broken("a saved file could not be read");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto in = scratchFolder() / "input.xml";
    writeFile(in, asText(data, size));
    DaliAccess first;
    (void)first.loadDevices(in);
    (void)first.loadRules(in);
    CheckRun all(CheckRun::Collect);
    first.check(all, ',');
    if (all.first() != first.Controllo_dati(',')) broken("the collecting check does not start with OK's message");
    const std::string devices = saved(first, "devices.xml");
    const std::string rules = saved(first, "rules.xml");

    DaliAccess second;
    if (!second.loadDevices(scratchFolder() / "devices.xml")) broken("saved devices could not be read back");
    if (!second.loadRules(scratchFolder() / "rules.xml")) broken("saved rules could not be read back");
    if (saved(second, "devices.xml") != devices) broken("the devices changed through a save and a load");
    if (saved(second, "rules.xml") != rules) broken("the rules changed through a save and a load");
    return 0;
}
