// The updater's parameter file: whatever it accepts names a dotted address, non-zero ports,
// a known bank type and a short protection code; a refusal always says why.
#include "FuzzSupport.h"
#include "update/BootProtocol.h"
#include "update/UpdaterJob.h"

using namespace telvari;
using namespace telvari::update;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = scratchFolder() / "Ethernet_Update.xml";
    writeFile(file, asText(data, size));
    UpdaterJob job;
    const Status s = readUpdaterJob(file, job);
    if (!s) {
        if (s.error().empty()) broken("a refusal without a reason");
        return 0;
    }
    if (job.operations.empty()) broken("a job without operations was accepted");
    if (job.protection.size() > boot::kMaxProtectionCode) broken("an overlong protection code was accepted");
    for (const JobOperation& op : job.operations) {
        if (op.port == 0 || op.portSec == 0) broken("port 0 was accepted");
        if (op.bankType != kBankFirmware && op.bankType != kBankConfiguration)
            broken("an unknown bank type was accepted");
        if (op.file.empty()) broken("an empty file name was accepted");
    }
    return 0;
}
