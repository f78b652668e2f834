/*
 * Reads, checks and builds firmware files, and loads from disk the bytes that an operation
 * transfers. loadTransferData finds the bank, reads the file within the bank's room and, for
 * firmware, passes it to readFirmwareFile, which has readFirmwareHeader check the header before it
 * looks at the code. The signature is a separate step: checkFirmwareSignature takes the header and
 * code that such a read produced. makeFirmwareFile goes the other way and shares signedMessage
 * with that check, so signing and checking cover the same bytes. The parsing functions word their
 * failures without a subject, and loadTransferData puts the file's name in front.
 */
#include "update/FirmwareFile.h"

#include "update/BootProtocol.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvari::update {

using boot::crc32;

namespace {

// The signed message: the header up to its signature, then the code.
std::vector<std::uint8_t> signedMessage(std::span<const std::uint8_t> header, std::span<const std::uint8_t> code) {
    // The header must hold at least the 28 signed bytes, as first() does not check. The signature
    // behind them stays out of the message, since it cannot cover itself.
    boot::Writer message;
    message.bytes(header.first(kFirmwareSignedHeader)).bytes(code);
    return message.take();
}

} // namespace

// Fills a local header and moves it out at the end, so the caller's header is untouched on
// failure.
Status readFirmwareHeader(std::span<const std::uint8_t> bytes, FirmwareHeader& header) {
    boot::Reader r(bytes);
    std::span<const std::uint8_t> magic;
    std::uint16_t format = 0, size = 0;
    // The order of the tests matters: magic points at four bytes only once the first read has
    // succeeded.
    if (!r.bytes(4, magic) || std::memcmp(magic.data(), "TVFW", 4) != 0 || !r.u16(format) || !r.u16(size))
        return Status::failure("is not a firmware file (no firmware header)");
    const std::size_t expected = format == 1 ? kFirmwareFormat1HeaderSize : kFirmwareHeaderSize;
    if ((format != 1 && format != kFirmwareFormat) || size != expected)
        return Status::failure("has a firmware header of an unknown format (" + std::to_string(format) + ")");
    // From here on the header is known to be complete, so the reads below cannot fail and their
    // results are dropped.
    if (bytes.size() < expected) return Status::failure("is not a firmware file (its header is cut short)");
    FirmwareHeader h;
    h.format = format;
    std::uint32_t headCrc = 0;
    r.u32(h.loadAddress);
    r.u32(h.codeLength);
    r.u32(h.codeCrc);
    if (format == kFirmwareFormat) r.u32(h.version);
    r.u32(headCrc);
    // The offset of the CRC field itself: 8 bytes of magic, format and size plus three 32-bit
    // numbers make 20, and the version in format 2 makes 24.
    const std::size_t covered = format == 1 ? 20 : 24;
    if (headCrc != crc32(bytes.first(covered))) return Status::failure("has a damaged firmware header");
    // The raw bytes are kept because the signature covers them as they stand, and because their
    // count tells readFirmwareFile where the code begins.
    h.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(expected));
    header = std::move(h);
    return {};
}

// On success, code is a view into file, so file must outlive it. header is already filled when one
// of the later checks on the code fails.
Status readFirmwareFile(std::span<const std::uint8_t> file, FirmwareHeader& header,
                        std::span<const std::uint8_t>& code) {
    if (Status s = readFirmwareHeader(file, header); !s) return s;
    const auto body = file.subspan(header.bytes.size());
    // The lengths must be equal, so extra bytes after the code are refused just like missing ones.
    if (header.codeLength != body.size())
        return Status::failure("holds " + std::to_string(body.size()) + " bytes of code where its header announces " +
                               std::to_string(header.codeLength));
    if (crc32(body) != header.codeCrc) return Status::failure("is damaged: the code does not match its CRC");
    code = body;
    return {};
}

Status checkFirmwareSignature(const FirmwareHeader& header, std::span<const std::uint8_t> code,
                              const std::optional<PublicKey>& key) {
    // Must come first: a format 1 header has only 24 bytes, and taking the part from byte 28 below
    // would run past its end. A format 2 header leaves 92 - 28 = 64 bytes there, the size of a
    // signature.
    if (header.format != kFirmwareFormat)
        return Status::failure("is an unsigned firmware file of the old format " + std::to_string(header.format) +
                               ": only signed firmware (format 2) is loaded; use the maker's signed release");
    if (!key) return Status::failure("cannot be checked: no firmware key is known");
    const auto signature = std::span<const std::uint8_t>(header.bytes).subspan(kFirmwareSignedHeader);
    if (!signatureHolds(*key, signedMessage(header.bytes, code), signature))
        return Status::failure("is not signed with the maker's key: its signature does not hold (the file was "
                               "changed after signing, or signed with another key)");
    return {};
}

// Builds the header in the order its fields depend on each other: the code's CRC goes into the
// first 24 bytes, the header's CRC covers those, and the signature covers the resulting 28 bytes
// and the code. Changing a field afterwards would invalidate what follows it.
std::vector<std::uint8_t> makeFirmwareFile(std::uint32_t loadAddress, std::span<const std::uint8_t> code,
                                           std::uint32_t version, const SigningKey& key) {
    boot::Writer w;
    w.u8('T').u8('V').u8('F').u8('W').u16(kFirmwareFormat).u16(kFirmwareHeaderSize).u32(loadAddress);
    w.u32(static_cast<std::uint32_t>(code.size())).u32(crc32(code)).u32(version);
    std::vector<std::uint8_t> head = w.take();
    boot::Writer out;
    out.bytes(head).u32(crc32(head));
    head = out.take();
    const Signature signature = key.sign(signedMessage(head, code));
    return boot::Writer().bytes(head).bytes(signature).bytes(code).take();
}

namespace {

// Reads a regular file of at most `limit` bytes. Opening does not wait for a FIFO's writer,
// and a device or a FIFO is refused before a byte is read from it.
Status readRegularFile(const std::filesystem::path& file, std::size_t limit, std::vector<std::uint8_t>& bytes) {
    const std::string name = "\"" + file.string() + "\" ";
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Status::failure(name + "cannot be opened: " + std::strerror(errno));
    // Closes the descriptor on every return below, whether reading succeeds or not.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Asks about the open descriptor instead of the path, so type and size belong to the very file
    // that is read, even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) return Status::failure(name + "cannot be read: " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return Status::failure(name + "is not a regular file");
    // Checked before the buffer is sized, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(info.st_size) > limit)
        return Status::failure(name + "holds " + std::to_string(info.st_size) + " bytes, more than the " +
                               std::to_string(limit) + " its bank takes");
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    // read may deliver less than asked for, so it is repeated until the size seen by fstat is
    // reached. An interrupted call is tried again, and an early end, as when the file shrinks
    // meanwhile, leaves the buffer cut to what arrived.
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

Status loadTransferData(const JobOperation& op, TransferData& data) {
    const boot::Bank* bank = boot::bankOf(op.bankType);
    // Length 1 asks only whether the start address lies in the bank. That also keeps the
    // subtraction below from wrapping.
    if (!bank || !boot::inBank(*bank, op.startAddress, 1))
        return Status::failure("no bank of type " + std::to_string(op.bankType) + " holds " + hexText(op.startAddress));
    // What the bank holds from the start address on: 0x66000 in bank type 2 leaves 0x78000 -
    // 0x66000 = 0x12000, or 73728 bytes. A firmware file may be larger by its header, which is not
    // part of the transferred bytes.
    const std::size_t room = bank->end - op.startAddress;
    const bool firmware = op.bankType == kBankFirmware;
    std::vector<std::uint8_t> raw;
    if (Status s = readRegularFile(op.file, room + (firmware ? kFirmwareHeaderSize : 0), raw); !s) return s;
    const std::string name = "\"" + op.file.string() + "\" ";
    // Clears what an earlier load into the same object may have left, so a configuration image
    // never carries a firmware header.
    data.firmware.reset();
    if (firmware) {
        FirmwareHeader header;
        std::span<const std::uint8_t> code;
        if (Status s = readFirmwareFile(raw, header, code); !s) return Status::failure(name + s.error());
        if (header.loadAddress != op.startAddress)
            return Status::failure(name + "is built for address " + hexText(header.loadAddress) + ", not for " +
                                   hexText(op.startAddress));
        // Copied, because code only views raw, which ends with this function.
        data.bytes.assign(code.begin(), code.end());
        data.firmware = std::move(header);
    } else {
        data.bytes = std::move(raw);
    }
    // Catches an empty image as well as a firmware file whose header rightly announces no code.
    if (data.bytes.empty()) return Status::failure(name + "holds nothing to load");
    return {};
}

} // namespace telvari::update
