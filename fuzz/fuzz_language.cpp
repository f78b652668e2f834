// Language files: any bytes decode to valid UTF-8 and apply without harm.
#include "FuzzSupport.h"
#include "common/Text.h"
#include "i18n/TextTable.h"

using namespace telvari;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = decodeText(asText(data, size));
    if (!isValidUtf8(text)) broken("decoded text is not UTF-8");
    // The table outlives a run, so the defaults go back in before each input is applied and a
    // failure depends on the current input alone.
    static TextTable table;
    table.Set_Default_Texts();
    applyLanguageText(table, text);
    // A language file may change texts but must not add or remove entries.
    if (table.all().size() != static_cast<std::size_t>(TextTable::kSize + TextTable::kAddedCount))
        broken("the table changed its size");
    for (const std::string& t : table.all())
        if (!isValidUtf8(t)) broken("a text of the table is not UTF-8");
    return 0;
}
