// The converter's side of the boot protocol: whatever arrives, from whichever sender, no
// byte outside the two banks changes but a bank's closing record, and a record that holds is
// one the converter wrote after a whole, CRC-checked session.
#include "FuzzSupport.h"
#include "SimulatedConverter.h"

#include <algorithm>

using namespace telvari;
using namespace telvari::update;

namespace {

struct Input {
    const std::uint8_t* at;
    std::size_t left;
    std::uint8_t u8() {
        if (!left) return 0;
        --left;
        return *at++;
    }
    std::vector<std::uint8_t> bytes(std::size_t n) {
        n = std::min(n, left);
        std::vector<std::uint8_t> out(at, at + n);
        at += n;
        left -= n;
        return out;
    }
};

bool untouched(std::span<const std::uint8_t> m, std::uint32_t from, std::uint32_t to) {
    return std::all_of(m.begin() + from, m.begin() + to, [](std::uint8_t b) { return b == 0xFF; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sim::ConverterConfig config;
    config.protections = {"CODE"};
    config.idleTimeoutMs = 50;
    sim::SimulatedConverter converter(config);
    Input in{data, size};
    std::int64_t now = 0;
    std::vector<std::uint8_t> nonce, openPayload;
    std::uint32_t session = 0;
    while (in.left) {
        const std::uint8_t mode = in.u8();
        const sim::Peer from{0x7F000001, static_cast<std::uint16_t>(40000 + (mode & 1))};
        now += mode >> 5;
        std::vector<std::uint8_t> datagram;
        if (mode & 2) {
            // A raw datagram, CRC and all as the input gives it.
            datagram = in.bytes(in.u8() * 2);
        } else {
            // A well-formed request; for a Prove, the right proof when asked for, so that the
            // sessions' requests are reached too.
            boot::Packet p;
            p.command = in.u8() & 0x8F;
            p.sequence = in.u8();
            p.session = (mode & 4) ? session : in.u8();
            p.payload = in.bytes(in.u8());
            if (p.command == 0x01) openPayload = p.payload;
            if (p.command == 0x06 && (mode & 8)) {
                const boot::Mac mac = boot::sessionProof("CODE", nonce, p.session, openPayload);
                p.payload.assign(mac.begin(), mac.end());
            }
            datagram = boot::encode(p);
        }
        for (const auto& answer : converter.handle(datagram, from, now)) {
            const auto reply = boot::decode(answer);
            if (!reply || !(reply->command & boot::kReplyBit) || reply->payload.empty())
                broken("an answer that is not a well-formed reply");
            if (reply->command == (0x01 | boot::kReplyBit) && reply->payload[0] == 0 &&
                reply->payload.size() == 1 + boot::kNonceSize) {
                nonce.assign(reply->payload.begin() + 1, reply->payload.end());
                session = reply->session;
            }
        }
    }
    const auto m = converter.memory();
    if (!untouched(m, 0, 0x8000) || !untouched(m, 0x50000, 0x50100) || !untouched(m, 0x5010D, 0x66000) ||
        !untouched(m, 0x78000, 0x78100) || !untouched(m, 0x7810D, boot::kMemorySize))
        broken("memory outside the banks changed");
    return 0;
}
