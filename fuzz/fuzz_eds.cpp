// The EDS export over a PDO and an SDO server file (the input split at its first NUL byte):
// it refuses or writes a file that is ASCII, has CR LF line ends and names each section once.
#include "FuzzSupport.h"
#include "common/AtomicFile.h"
#include "i18n/TextTable.h"
#include "pages/variants/EdsExport.h"

#include <set>

using namespace telvari;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TextTable texts = [] {
        TextTable t;
        t.Set_Default_Texts();
        return t;
    }();
    const std::string_view input = asText(data, size);
    const std::size_t cut = input.find('\0');
    writeFile(scratchFolder() / "PDO_CANopen.xml", input.substr(0, cut));
    writeFile(scratchFolder() / "SDO_Server_CANopen.xml", cut == std::string_view::npos ? "" : input.substr(cut + 1));
    const auto out = scratchFolder() / "out.eds";
    std::error_code ec;
    std::filesystem::remove(out, ec);
    if (const Status s = variants::eds::Write_EDS_File(scratchFolder(), out, texts, {}); !s) {
        (void)s.text(texts);
        if (std::filesystem::exists(out)) broken("a refused export wrote a file");
        return 0;
    }
    std::string eds;
    if (!readWholeFile(out, eds)) broken("the exported file could not be read");
    std::set<std::string> sections;
    std::size_t from = 0;
    while (from < eds.size()) {
        const std::size_t end = eds.find("\r\n", from);
        if (end == std::string::npos) broken("a line does not end with CR LF");
        const std::string line = eds.substr(from, end - from);
        for (char c : line)
            if (static_cast<unsigned char>(c) >= 0x80 || c == '\r' || c == '\n') broken("a line holds a byte that is not printable ASCII");
        if (!line.empty() && line.front() == '[' && !sections.insert(line).second) broken("a section is written twice");
        from = end + 2;
    }
    return 0;
}
