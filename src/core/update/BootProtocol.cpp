/*
 * Holds the codec and the cryptographic helpers that both ends of the boot protocol need. A Packet
 * becomes a datagram through encode, which lays out header and payload with Writer and appends a
 * CRC; decode takes the same layout apart with Reader and gives a Packet only when magic, length
 * and CRC agree. The CRC finds damage but proves no origin, which is the part of sessionProof and
 * sameMac. The functions keep no state between calls, and the CRC tables are built at compile
 * time.
 */
#include "update/BootProtocol.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace telvari::update::boot {
namespace {

// Eight tables, so that the CRC takes eight bytes a step ("slicing by 8"): the updater and
// the converter check every datagram, and a window keeps them busy.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;
// Table 0 is the usual byte-at-a-time table of the reflected polynomial: for i = 128, seven shifts
// bring the bit down to 1 and the eighth step gives 0xEDB88320. Each later table carries the entry
// before it through one more zero byte, so t[k][i] is the effect of byte i once k further bytes
// have followed it.
constexpr CrcTables makeCrcTables() {
    CrcTables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}
constexpr CrcTables kCrc = makeCrcTables();

// Assembles the value byte by byte, so p needs no alignment and the host's byte order does not
// matter. The cast on the top byte keeps a value of 0x80 or more from being shifted into the sign
// bit of an int.
std::uint32_t littleEndian32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

std::string resultText(Result r) {
    switch (r) {
    case Result::Ok:
        return "done";
    case Result::AuthenticationRefused:
        return "the converter refused the authentication (the protection code does not match)";
    case Result::NoSession:
        return "no session of this updater is open";
    case Result::OutOfRange:
        return "the address range lies outside the session's bank";
    case Result::BadRequest:
        return "the request was malformed";
    case Result::CrcMismatch:
        return "the memory does not hold what was sent (CRC mismatch)";
    case Result::ImageChecksumBad:
        return "the configuration image's general-block checksum does not hold";
    case Result::Unsupported:
        return "the memory or bank type is not supported";
    case Result::Busy:
        return "the converter is busy with another updater's session";
    case Result::OutOfOrder:
        return "the request is not the session's next one";
    case Result::VersionRefused:
        return "the converter speaks another protocol version";
    case Result::Held:
        return "the request waits for an earlier one";
    case Result::OlderFirmware:
        return "the converter holds a newer firmware version";
    case Result::FirmwareRefused:
        return "the converter refused the firmware: its signature or header does not hold for the converter's key";
    }
    // A Result can carry any byte, including numbers without an enumerator; such a value passes
    // the switch and is shown by its number, so 200 reads "unknown answer 200".
    return "unknown answer " + std::to_string(static_cast<int>(r));
}

const Bank* bankOf(std::uint8_t type) {
    for (const Bank& b : kBanks)
        if (b.type == type) return &b;
    return nullptr;
}

// Compares the length with the space left instead of adding it to start, so a huge length cannot
// wrap around. In the bank ending at 0x50000, a start of 0x4FFF0 leaves 16 bytes: length 16 passes
// and 17 does not. The test of start against end must come before the subtraction.
bool inBank(const Bank& bank, std::uint32_t start, std::uint64_t length) {
    return length > 0 && start >= bank.first && start < bank.end && length <= bank.end - start;
}

Mac sessionProof(const std::string& code, std::span<const std::uint8_t> nonce, std::uint32_t session,
                 std::span<const std::uint8_t> openPayload) {
    // The order is part of the protocol: nonce, session number as four little-endian bytes, then
    // the Open payload. Both ends must join them the same way or their proofs differ.
    std::vector<std::uint8_t> message(nonce.begin(), nonce.end());
    Writer w;
    w.u32(session).bytes(openPayload);
    const std::vector<std::uint8_t> rest = w.take();
    message.insert(message.end(), rest.begin(), rest.end());
    Mac mac{};
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), code.data(), static_cast<int>(code.size()), message.data(), message.size(),
              mac.data(), &size) ||
        size != mac.size())
        mac.fill(0);
    return mac;
}

// CRYPTO_memcmp reads the same count from both sides, so the sizes must be found equal first.
bool sameMac(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// RAND_bytes can report failure with a negative number as well as 0, hence the comparison with 1
// instead of a plain truth test.
bool randomBytes(std::span<std::uint8_t> out) {
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

// The inversion on entry undoes the one on exit, so a checksum can be continued: crc32(b,
// crc32(a)) equals the CRC of a followed by b. Empty input returns the crc it was given.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    crc = ~crc;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        // The running CRC only reaches the first four of the eight bytes. The first byte still has
        // seven behind it and so uses table 7, and the last has none and uses table 0.
        const std::uint32_t a = crc ^ littleEndian32(p), b = littleEndian32(p + 4);
        crc = kCrc[7][a & 0xFF] ^ kCrc[6][(a >> 8) & 0xFF] ^ kCrc[5][(a >> 16) & 0xFF] ^ kCrc[4][a >> 24] ^
              kCrc[3][b & 0xFF] ^ kCrc[2][(b >> 8) & 0xFF] ^ kCrc[1][(b >> 16) & 0xFF] ^ kCrc[0][b >> 24];
    }
    // The zero to seven bytes left over go through table 0 one at a time.
    for (; n > 0; ++p, --n)
        crc = kCrc[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Keeps only the low eight bits, which u16 and u32 rely on when they pass shifted values without
// masking: u16(0x1234) appends 0x34, then 0x12.
Writer& Writer::u8(std::uint32_t v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    return *this;
}
Writer& Writer::u16(std::uint32_t v) {
    return u8(v).u8(v >> 8);
}
Writer& Writer::u32(std::uint32_t v) {
    return u16(v).u16(v >> 16);
}
Writer& Writer::bytes(std::span<const std::uint8_t> b) {
    out_.insert(out_.end(), b.begin(), b.end());
    return *this;
}

bool Reader::u8(std::uint8_t& v) {
    if (left() < 1) return false;
    v = in_[at_++];
    return true;
}
bool Reader::u16(std::uint16_t& v) {
    std::uint8_t lo = 0, hi = 0;
    // The whole width is checked before the first half is read, so a failed read neither moves the
    // position nor changes v. The results of the two inner reads can then be ignored.
    if (left() < 2) return false;
    u8(lo);
    u8(hi);
    v = static_cast<std::uint16_t>(lo | (hi << 8));
    return true;
}
bool Reader::u32(std::uint32_t& v) {
    std::uint16_t lo = 0, hi = 0;
    if (left() < 4) return false;
    u16(lo);
    u16(hi);
    v = lo | (static_cast<std::uint32_t>(hi) << 16);
    return true;
}
// Hands out a view into the reader's input, not a copy, so the underlying buffer must outlive it.
// Comparing n with what is left avoids an overflowing sum.
bool Reader::bytes(std::size_t n, std::span<const std::uint8_t>& out) {
    if (left() < n) return false;
    out = in_.subspan(at_, n);
    at_ += n;
    return true;
}

std::vector<std::uint8_t> encode(const Packet& p) {
    Writer w;
    w.reserve(kHeaderSize + p.payload.size() + kCrcSize);
    w.u8(kMagic0).u8(kMagic1).u8(p.version).u8(p.command).u16(p.sequence).u32(p.session);
    // The length field has 16 bits, so a payload must not exceed 65535 bytes.
    w.u16(static_cast<std::uint32_t>(p.payload.size())).bytes(p.payload);
    std::vector<std::uint8_t> out = w.take();
    // Taken over header and payload together, before the CRC itself is appended; decode checks the
    // same range.
    const std::uint32_t crc = crc32(out);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    return out;
}

std::optional<Packet> decode(std::span<const std::uint8_t> datagram) {
    // With at least 16 bytes present, none of the header reads below can fail, which is why their
    // results are not tested.
    if (datagram.size() < kHeaderSize + kCrcSize) return std::nullopt;
    Reader r(datagram);
    std::uint8_t m0 = 0, m1 = 0;
    std::uint16_t length = 0;
    Packet p;
    r.u8(m0);
    r.u8(m1);
    r.u8(p.version);
    r.u8(p.command);
    r.u16(p.sequence);
    r.u32(p.session);
    r.u16(length);
    if (m0 != kMagic0 || m1 != kMagic1) return std::nullopt;
    // The size must match exactly, so both cut-off datagrams and trailing bytes are refused: an
    // announced payload of 5 needs 12 + 5 + 4 = 21 bytes. This also guarantees the two reads that
    // follow.
    if (datagram.size() != kHeaderSize + length + kCrcSize) return std::nullopt;
    std::span<const std::uint8_t> payload;
    std::uint32_t crc = 0;
    r.bytes(length, payload);
    r.u32(crc);
    if (crc != crc32(datagram.first(kHeaderSize + length))) return std::nullopt;
    p.payload.assign(payload.begin(), payload.end());
    return p;
}

} // namespace telvari::update::boot
