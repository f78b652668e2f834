#pragma once

#include "update/BootProtocol.h"
#include "update/FirmwareFile.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace telvari::sim {

namespace boot = update::boot;

// The bank type of the configuration image.
inline constexpr std::uint8_t kConfigurationBank = 2;

struct ConverterConfig {
    std::vector<std::string> protections; // codes the converter accepts
    std::uint16_t maxBlock = boot::kMaxBlock;
    // Requests it keeps in a session's window at most.
    std::uint8_t maxWindow = boot::kDefaultWindow;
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
// answers, keeping the memory image. Its sockets, losses and silence are the program's.
// States: Idle -> (Open) Challenged -> (Prove) Open -> (Finish) Idle; a challenge or session
// that stays idle too long falls back to Idle. In Open, requests that arrive ahead of the
// next one wait in the session's window and are carried out in order once it comes.
class SimulatedConverter {
public:
    // `memory` continues an earlier run; empty, or of another size, is a memory of 0xFF.
    explicit SimulatedConverter(ConverterConfig config, std::vector<std::uint8_t> memory = {});

    // The answers to a datagram, in order: none for one that is not a well-formed request,
    // several when it lets requests waiting in the window be carried out.
    std::vector<std::vector<std::uint8_t>> handle(std::span<const std::uint8_t> datagram, Peer from,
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
    // Carries out the owner's next request, then those waiting in the window behind it.
    void carryOut(const boot::Packet& request, std::vector<std::vector<std::uint8_t>>& answers);
    // Keeps the answer to the owner's request for when that request comes again.
    void remember(const boot::Packet& request, const std::vector<std::uint8_t>& answer);
    void endSession();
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
    std::uint16_t block_ = 0;  // the largest block of the session
    std::uint8_t window_ = 1;  // requests it may be ahead by
    // Requests that came ahead of the next one, by sequence number, not yet carried out.
    std::map<std::uint16_t, boot::Packet> waiting_;
    // A firmware session's signed header, once its Manifest was accepted.
    std::optional<update::FirmwareHeader> manifest_;

    // The answers to the owner's last requests (as many as the window), sent again when a
    // request comes again (its answer was lost); after a session only the last one stays.
    struct Answered {
        std::uint16_t sequence;
        std::uint8_t command;
        std::vector<std::uint8_t> answer;
    };
    Peer answeredPeer_;
    std::uint32_t answeredSession_ = 0;
    std::deque<Answered> answered_;
};

} // namespace telvari::sim
