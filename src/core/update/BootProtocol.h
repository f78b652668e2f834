#pragma once

#include <array>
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
inline constexpr std::uint8_t kVersion = 2;
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kCrcSize = 4;
// The most data one write or read carries (a datagram inside one Ethernet frame), and the
// least a session may settle on: a converter cannot slow a load down to tiny blocks.
inline constexpr std::size_t kMaxBlock = 1024;
inline constexpr std::size_t kMinBlock = 64;
// Requests of a session that may be under way unanswered; the updater asks for a window at
// Open and the converter grants at most that.
inline constexpr std::size_t kDefaultWindow = 16;
inline constexpr std::size_t kMaxWindow = 255;
inline constexpr std::size_t kMaxProtectionCode = 64;
inline constexpr std::size_t kNonceSize = 16;
inline constexpr std::size_t kMacSize = 32;
inline constexpr std::size_t kMaxDatagram = kHeaderSize + 16 + kMaxBlock + kCrcSize;

enum class Command : std::uint8_t {
    Open = 0x01,     // ask for a session over one bank's range; the answer is a challenge
    Erase = 0x02,    // erase part of the session's range
    Write = 0x03,    // write one block at an offset of the range
    Read = 0x04,     // read one block back
    Finish = 0x05,   // the range is whole: the converter checks its CRC and commits it
    Prove = 0x06,    // the answer to the challenge: an HMAC keyed by the protection code
    Manifest = 0x07, // a firmware session's signed header, before any change to the bank
};
inline constexpr std::uint8_t kReplyBit = 0x80;

enum class Result : std::uint8_t {
    Ok = 0,
    AuthenticationRefused = 1, // the proof does not match any protection code
    NoSession = 2,             // no session of this sender and number, or it has ended
    OutOfRange = 3,            // outside the session's range, or a range outside the bank
    BadRequest = 4,
    CrcMismatch = 5,      // Finish: the memory does not hold what the updater sent
    ImageChecksumBad = 6, // Finish of a configuration: the general block's sum
    Unsupported = 7,      // a memory or bank type the converter does not have
    Busy = 8,             // another sender's session runs; the payload says how long it may last
    OutOfOrder = 9,       // not the session's next request
    VersionRefused = 10,  // the datagram carries another protocol version
    Held = 11,            // kept in the window until the request named in the payload arrives
    OlderFirmware = 12,   // Manifest: an older firmware version than the one held, not allowed
    FirmwareRefused = 13, // Manifest or Finish: the firmware's header or signature does not hold
};
std::string resultText(Result r);

// What each bank type may cover in the converter's memory, and where its closing record
// lies. Both ends check a session's range against this table; the record lies outside every
// bank, so no request can write it.
struct Bank {
    std::uint8_t type;
    std::uint32_t first;  // first address of the bank
    std::uint32_t end;    // one past its last address
    std::uint32_t record; // the closing record's address
};
inline constexpr std::uint32_t kMemorySize = 0x80000;
inline constexpr std::uint32_t kProtectionArea = 0x78000; // to the end of the memory
inline constexpr std::size_t kRecordSize = 13;
// The version of the last firmware committed: uint32 version, then its complement (an erased
// record, all 0xFF, holds none). In the protection area, beside the firmware's closing record.
inline constexpr std::uint32_t kFirmwareVersionRecord = 0x78110;
inline constexpr std::size_t kVersionRecordSize = 8;
inline constexpr std::array<Bank, 2> kBanks{{{1, 0x8000, 0x50000, 0x78100}, {2, 0x66000, 0x78000, 0x50100}}};
const Bank* bankOf(std::uint8_t type);
// True when [start, start + length) is a non-empty part of the bank.
bool inBank(const Bank& bank, std::uint32_t start, std::uint64_t length);

struct Packet {
    std::uint8_t command = 0;
    std::uint16_t sequence = 0;
    std::uint32_t session = 0;
    std::vector<std::uint8_t> payload;
    std::uint8_t version = kVersion;
};

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

std::vector<std::uint8_t> encode(const Packet& packet);
// Nothing when the datagram is not one of ours: bad magic, length or CRC. A datagram of
// another version decodes with that version, so that it can be refused by name.
std::optional<Packet> decode(std::span<const std::uint8_t> datagram);

// The proof of a session: HMAC-SHA-256 keyed by the protection code over the converter's
// nonce, the session number and the Open request's payload, so a proof fits one challenge
// and one range only.
using Mac = std::array<std::uint8_t, kMacSize>;
Mac sessionProof(const std::string& code, std::span<const std::uint8_t> nonce, std::uint32_t session,
                 std::span<const std::uint8_t> openPayload);
// A comparison whose time does not depend on where the two differ.
bool sameMac(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
// Fresh random bytes from the system's generator; false when it has none to give.
bool randomBytes(std::span<std::uint8_t> out);

// Little-endian payload building and reading.
class Writer {
public:
    Writer& u8(std::uint32_t v);
    Writer& u16(std::uint32_t v);
    Writer& u32(std::uint32_t v);
    Writer& bytes(std::span<const std::uint8_t> b);
    void reserve(std::size_t n) { out_.reserve(n); }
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
