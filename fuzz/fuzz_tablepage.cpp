// The pages of rows saved as attributes, each page model in turn: whatever loads saves into a
// file that loads back without complaint and saves again byte for byte; the check always
// answers, and so do the questions OK asks; the check that collects every problem starts
// with the one OK names.
#include "FuzzSupport.h"
#include "common/AtomicFile.h"
#include "i18n/TextTable.h"
#include "pages/variants/CanFrames.h"
#include "pages/variants/DmxDefaultValues.h"
#include "pages/variants/KnxAccess.h"
#include "pages/variants/ModbusTcpMaster.h"

using namespace telvari;
using namespace telvari::variants;

namespace {

std::string saved(const TablePage& page, const char* name) {
    const auto file = scratchFolder() / name;
    if (!page.save(file)) broken("the page could not be saved");
    std::string bytes;
    if (!readWholeFile(file, bytes)) broken("a saved file could not be read");
    return bytes;
}

template <typename Page>
void roundTrip(const std::filesystem::path& in, const TextTable& texts) {
    Page first;
    (void)first.load(in);
    const std::optional<CheckMessage> ok = first.Controllo_dati();
    if (ok) (void)ok->format(texts);
    // The walk that goes on to the end starts with what OK shows.
    CheckRun all(CheckRun::Collect);
    first.check(all);
    if (all.first() != ok) broken("the collecting check does not start with OK's message");
    for (std::size_t g = 0; g < first.gridCount(); ++g)
        if (const auto d = first.droppedRow(g)) (void)first.droppedQuestion(g, *d, texts);
    const std::string bytes = saved(first, "saved.xml");

    Page second;
    if (!second.load(scratchFolder() / "saved.xml")) broken("the saved file could not be read back");
    if (saved(second, "saved.xml") != bytes) broken("the rows changed through a save and a load");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TextTable texts = [] {
        TextTable t;
        t.Set_Default_Texts();
        return t;
    }();
    const auto in = scratchFolder() / "input.xml";
    writeFile(in, asText(data, size));
    roundTrip<ModbusTcpMaster>(in, texts);
    roundTrip<KnxAccess>(in, texts);
    roundTrip<ReceiveCanFrames>(in, texts);
    roundTrip<TransmitCanFrames>(in, texts);
    roundTrip<DmxDefaultValues>(in, texts);
    return 0;
}
