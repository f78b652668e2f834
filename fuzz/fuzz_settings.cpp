// The settings file: whatever is read is written back and read again unchanged.
#include "FuzzSupport.h"
#include "app/Settings.h"

using namespace telvari;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto in = scratchFolder() / "Telvari.xml";
    const auto out = scratchFolder() / "Telvari-saved.xml";
    writeFile(in, asText(data, size));
    const Settings read = readSettings(in);
    if (!writeSettings(out, read)) broken("the settings could not be written");
    if (!(readSettings(out) == read)) broken("the settings changed through a save and a load");
    return 0;
}
