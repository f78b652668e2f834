// The image compiler over a project whose three files come from the input, separated by a
// line "--8<--". A build either fails with a reason or gives an image the decoder reads
// with a holding checksum.
#include "FuzzSupport.h"
#include "image/BankCompiler.h"
#include "image/BankDecoder.h"

using namespace telvari;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kFiles[] = {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml"};
    std::string_view rest = asText(data, size);
    const std::filesystem::path project = scratchFolder();
    for (const char* name : kFiles) {
        std::error_code ec;
        std::filesystem::remove(project / name, ec);
    }
    for (const char* name : kFiles) {
        if (rest.empty()) break;
        const std::size_t cut = rest.find("\n--8<--\n");
        writeFile(project / name, rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 8);
    }
    image::BankCompiler compiler;
    const Status built = compiler.Build_Bank(project);
    if (!built) {
        if (built.error().empty()) broken("a failed build without a reason");
        if (!compiler.image().empty()) broken("a failed build left an image");
        return 0;
    }
    image::DecodedImage decoded;
    if (!image::decodeImage(compiler.image(), decoded)) broken("the decoder refused a built image");
    if (!decoded.checksumHolds()) broken("a built image whose checksum does not hold");
    return 0;
}
