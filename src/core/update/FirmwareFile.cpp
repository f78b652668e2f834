#include "update/FirmwareFile.h"

#include "update/BootProtocol.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// Reads a regular file of at most `limit` bytes. Opening does not wait for a FIFO's writer,
// and a device or a FIFO is refused before a byte is read from it.
Status readRegularFile(const std::filesystem::path& file, std::size_t limit, std::vector<std::uint8_t>& bytes) {
    const std::string name = "\"" + file.string() + "\" ";
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Status::failure(name + "cannot be opened: " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return Status::failure(name + "cannot be read: " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return Status::failure(name + "is not a regular file");
    if (static_cast<std::uint64_t>(info.st_size) > limit)
        return Status::failure(name + "holds " + std::to_string(info.st_size) + " bytes, more than the " +
                               std::to_string(limit) + " its bank takes");
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Status::failure(name + "cannot be read: " + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return {};
}

} // namespace

Status loadTransferData(const JobOperation& op, std::vector<std::uint8_t>& data) {
    const boot::Bank* bank = boot::bankOf(op.bankType);
    if (!bank || !boot::inBank(*bank, op.startAddress, 1))
        return Status::failure("no bank of type " + std::to_string(op.bankType) + " holds " + hexText(op.startAddress));
    const std::size_t room = bank->end - op.startAddress;
    std::vector<std::uint8_t> raw;
    if (Status s = readRegularFile(op.file, room + (op.bankType == kBankFirmware ? kFirmwareHeaderSize : 0), raw); !s)
        return s;
    const std::string name = "\"" + op.file.string() + "\" ";
    if (op.bankType == kBankFirmware) {
        if (Status s = firmwareCode(raw, op.startAddress, data); !s) return Status::failure(name + s.error());
    } else {
        data = std::move(raw);
    }
    if (data.empty()) return Status::failure(name + "holds nothing to load");
    return {};
}

} // namespace telvari::update
