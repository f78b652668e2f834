#pragma once

#include "update/BootProtocol.h"
#include "update/FirmwareFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace telvari::sim {

namespace boot = update::boot;

struct ConverterConfig {
    std::vector<std::string> protections; // codes the converter accepts
    std::uint16_t maxBlock = 512;
    // A session, or a challenge, that hears nothing from its updater for this long ends.
    int idleTimeoutMs = 10000;
    // Flips the lowest bit of the byte written at this address, as a failing cell would.
    std::optional<std::uint32_t> faultyCell;
    // The key whose signature a firmware must carry (the build's in the program); none
    // refuses every firmware.
    std::optional<update::PublicKey> firmwareKey;
};

// Who sent a datagram: a session belongs to one address and port.
struct Peer {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    bool operator==(const Peer&) const = default;
};

// The boot loader of a simulated converter: takes one request datagram and gives the
// answer, keeping the memory image. Its sockets, losses and silence are the program's.
// States: Idle -> (Open) Challenged -> (Prove) Open -> (Finish) Idle; a challenge or session
// that stays idle too long falls back to Idle.
class SimulatedConverter {
public:
    // `memory` continues an earlier run; empty, or of another size, is a memory of 0xFF.
    explicit SimulatedConverter(ConverterConfig config, std::vector<std::uint8_t> memory = {});

    // The answer to a datagram, or nothing for one that is not a well-formed request.
    std::optional<std::vector<std::uint8_t>> handle(std::span<const std::uint8_t> datagram, Peer from,
                                                    std::int64_t nowMs);

    std::span<const std::uint8_t> memory() const { return memory_; }
    // The configuration image as the memory holds it at its address.
    std::span<const std::uint8_t> configuration() const;
    bool applicationRunning() const { return applicationRunning_; }
    // True when the bank's closing record is valid and the memory it names holds its CRC:
    // what the boot loader checks before it starts anything.
    bool committed(std::uint8_t bankType) const;
    // The version of the last firmware committed; 0 when none was.
    std::uint32_t firmwareVersion() const;

    // One line per step, for the program's output.
    std::function<void(const std::string&)> log;
    // A configuration image was committed at its address.
    std::function<void()> configurationWritten;
    // Bytes of the memory changed; the program writes them through to its memory file.
    std::function<void(std::uint32_t address, std::size_t length)> changed;

private:
    enum class State { Idle, Challenged, Open };

    boot::Result open(boot::Reader& in, boot::Writer& out, const boot::Packet& request, Peer from);
    boot::Result prove(boot::Reader& in, boot::Writer& out);
    boot::Result manifest(boot::Reader& in, boot::Writer& out);
    boot::Result finish(boot::Reader& in, boot::Writer& out);
    boot::Result sessionRequest(boot::Command command, boot::Reader& in, boot::Writer& out);
    // Before the first change of a session, the bank's closing record goes: a cut from here
    // on leaves a bank the boot loader will not start.
    void clearRecord();
    void store(std::uint32_t address, std::span<const std::uint8_t> bytes);
    void say(const std::string& line) {
        if (log) log(line);
    }

    ConverterConfig config_;
    std::vector<std::uint8_t> memory_;
    bool applicationRunning_ = false;

    State state_ = State::Idle;
    Peer peer_;
    std::uint32_t session_ = 0;
    std::uint16_t sequence_ = 0; // the last request acted on
    std::int64_t lastHeard_ = 0;
    const boot::Bank* bank_ = nullptr;
    std::uint32_t start_ = 0, length_ = 0;
    std::array<std::uint8_t, boot::kNonceSize> nonce_{};
    std::vector<std::uint8_t> openPayload_;
    bool recordCleared_ = false;
    // A firmware session's signed header, once its Manifest was accepted.
    std::optional<update::FirmwareHeader> manifest_;

    // The last answer to the session's owner, sent again when its request comes again (its
    // answer was lost), also after the session has ended.
    Peer lastPeer_;
    std::uint32_t lastSession_ = 0;
    std::uint16_t lastSequence_ = 0;
    std::uint8_t lastCommand_ = 0;
    std::vector<std::uint8_t> lastAnswer_;
};

} // namespace telvari::sim
