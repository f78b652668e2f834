#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The boot protocol between the updater and the converter's boot loader: one UDP datagram
// per request, one per reply. docs/update-protocol.md describes it for whoever builds the
// other end.
namespace telvari::update::boot {

inline constexpr std::uint8_t kMagic0 = 'T';
inline constexpr std::uint8_t kMagic1 = 'B';
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kCrcSize = 4;
// The most data one write or read carries; the converter may announce less.
inline constexpr std::size_t kMaxBlock = 1024;
inline constexpr std::size_t kMaxProtectionCode = 64;
inline constexpr std::size_t kMaxDatagram = kHeaderSize + 16 + kMaxBlock + kCrcSize;

enum class Command : std::uint8_t {
    Open = 0x01,     // start a session: protection code, memory and bank
    Erase = 0x02,    // erase a range
    Write = 0x03,    // write one block
    Read = 0x04,     // read one block back
    Finish = 0x05,   // the range is whole: the converter checks its CRC (and an image's checksum)
    WriteCss = 0x06, // write the closing record that marks the section valid
    GoToApp = 0x07,  // leave the boot loader and start the application
};
inline constexpr std::uint8_t kReplyBit = 0x80;

enum class Result : std::uint8_t {
    Ok = 0,
    ProtectionRefused = 1,
    NoSession = 2,
    OutOfRange = 3,
    BadRequest = 4,
    CrcMismatch = 5,      // Finish: the memory does not hold what the updater sent
    ImageChecksumBad = 6, // Finish at the configuration's address: the general block's sum
    Unsupported = 7,      // a memory or bank type the converter does not have
};
std::string resultText(Result r);

struct Packet {
    std::uint8_t command = 0;
    std::uint16_t sequence = 0;
    std::uint32_t session = 0;
    std::vector<std::uint8_t> payload;
};

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

std::vector<std::uint8_t> encode(const Packet& packet);
// Nothing when the datagram is not one of ours: bad magic, version, length or CRC.
std::optional<Packet> decode(std::span<const std::uint8_t> datagram);

// Little-endian payload building and reading.
class Writer {
public:
    Writer& u8(std::uint32_t v);
    Writer& u16(std::uint32_t v);
    Writer& u32(std::uint32_t v);
    Writer& bytes(std::span<const std::uint8_t> b);
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    std::vector<std::uint8_t> out_;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
    bool u8(std::uint8_t& v);
    bool u16(std::uint16_t& v);
    bool u32(std::uint32_t& v);
    bool bytes(std::size_t n, std::span<const std::uint8_t>& out);
    std::size_t left() const { return in_.size() - at_; }

private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
};

} // namespace telvari::update::boot
