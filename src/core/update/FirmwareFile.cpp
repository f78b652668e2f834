#include "update/FirmwareFile.h"

#include "common/AtomicFile.h"
#include "update/BootProtocol.h"

#include <cstring>

namespace telvari::update {

using boot::crc32;

std::vector<std::uint8_t> makeFirmwareFile(std::uint32_t loadAddress, std::span<const std::uint8_t> code) {
    boot::Writer w;
    w.u8('T').u8('V').u8('F').u8('W').u16(1).u16(kFirmwareHeaderSize).u32(loadAddress);
    w.u32(static_cast<std::uint32_t>(code.size())).u32(crc32(code));
    std::vector<std::uint8_t> head = w.take();
    boot::Writer out;
    out.bytes(head).u32(crc32(head)).bytes(code);
    return out.take();
}

Status firmwareCode(std::span<const std::uint8_t> file, std::uint32_t startAddress,
                    std::vector<std::uint8_t>& code) {
    boot::Reader r(file);
    std::span<const std::uint8_t> magic;
    std::uint16_t version = 0, headerSize = 0;
    std::uint32_t load = 0, length = 0, codeCrc = 0, headCrc = 0;
    if (!r.bytes(4, magic) || std::memcmp(magic.data(), "TVFW", 4) != 0 || !r.u16(version) ||
        !r.u16(headerSize) || !r.u32(load) || !r.u32(length) || !r.u32(codeCrc) || !r.u32(headCrc))
        return Status::failure("is not a firmware file (no firmware header)");
    if (version != 1 || headerSize != kFirmwareHeaderSize)
        return Status::failure("has a firmware header of an unknown version");
    if (headCrc != crc32(file.first(20))) return Status::failure("has a damaged firmware header");
    if (length != file.size() - kFirmwareHeaderSize)
        return Status::failure("holds " + std::to_string(file.size() - kFirmwareHeaderSize) +
                               " bytes of code where its header announces " + std::to_string(length));
    const auto body = file.subspan(kFirmwareHeaderSize);
    if (crc32(body) != codeCrc) return Status::failure("is damaged: the code does not match its CRC");
    if (load != startAddress)
        return Status::failure("is built for address " + hexText(load) + ", not for " +
                               hexText(startAddress));
    code.assign(body.begin(), body.end());
    return {};
}

Status loadTransferData(const JobOperation& op, std::vector<std::uint8_t>& data) {
    std::string bytes;
    if (Status s = readWholeFile(op.file, bytes); !s) return s;
    const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size());
    const std::string name = "\"" + op.file.string() + "\" ";
    if (op.bankType == kBankFirmware) {
        if (Status s = firmwareCode(raw, op.startAddress, data); !s) return Status::failure(name + s.error());
    } else {
        data.assign(raw.begin(), raw.end());
    }
    if (data.empty()) return Status::failure(name + "holds nothing to load");
    return {};
}

} // namespace telvari::update
