// The firmware signature check, as the updater runs it on a file and the converter on a header
// and the code it received: whatever the bytes, only the very file the key's owner signed is
// accepted. An input is either a whole file (first byte even) or edits of a signed file (odd):
// three bytes each, a 16-bit offset and a byte XORed there (appended past the end); a last
// single byte cuts the file to that share of its length.
#include "FuzzSupport.h"
#include "update/FirmwareFile.h"

#include <algorithm>

using namespace telvari;
using namespace telvari::update;

namespace {

struct Signed {
    Signed() {
        if (!SigningKey::generate(key)) broken("no key");
        std::vector<std::uint8_t> code(300);
        for (std::size_t i = 0; i < code.size(); ++i)
            code[i] = static_cast<std::uint8_t>(i * 7);
        file = makeFirmwareFile(0x8000, code, 7, key);
        publicKey = key.publicKey();
    }
    SigningKey key;
    PublicKey publicKey{};
    std::vector<std::uint8_t> file;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Signed original;
    if (size == 0) return 0;
    std::vector<std::uint8_t> file;
    if (data[0] & 1) {
        file = original.file;
        std::size_t at = 1;
        for (; at + 3 <= size; at += 3) {
            const std::size_t offset = data[at] | (data[at + 1] << 8);
            if (offset < file.size())
                file[offset] ^= data[at + 2];
            else
                file.push_back(data[at + 2]);
        }
        if (at < size) file.resize(file.size() * data[at] / 256);
    } else {
        file.assign(data + 1, data + size);
    }
    const bool same = file == original.file;

    // The updater: the whole file.
    FirmwareHeader header;
    std::span<const std::uint8_t> code;
    const bool loaded =
        readFirmwareFile(file, header, code) && checkFirmwareSignature(header, code, original.publicKey);
    if (loaded != same) broken(loaded ? "a changed firmware file accepted" : "the signed firmware file refused");

    // The converter: the header of the Manifest, then the code it holds.
    const auto bytes = std::span<const std::uint8_t>(file);
    FirmwareHeader announced;
    const bool committed = bytes.size() >= kFirmwareHeaderSize && readFirmwareHeader(bytes, announced) &&
                           checkFirmwareSignature(announced, bytes.subspan(kFirmwareHeaderSize), original.publicKey);
    if (committed != same) broken(committed ? "a changed firmware committed" : "the signed firmware not committed");
    return 0;
}
