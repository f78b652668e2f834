// The Set Communication file: what loads saves and loads back equal; the check never fails
// to answer.
#include "FuzzSupport.h"
#include "pages/pargen/ParGen.h"

using namespace telvari;
using namespace telvari::pargen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto in = scratchFolder() / kFileName;
    const auto out = scratchFolder() / "ParGen-saved.xml";
    writeFile(in, asText(data, size));
    ParGen first;
    const Status loaded = first.load(in);
    if (!loaded && !(first == ParGen{})) broken("an unreadable file left values other than the defaults");
    (void)first.Controllo_Dati();
    if (!first.save(out)) broken("the page could not be saved");
    ParGen second;
    if (!second.load(out)) broken("a saved page could not be read back");
    if (!(second == first)) broken("the page changed through a save and a load");
    return 0;
}
