#pragma once

#include "update/BootProtocol.h"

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
    std::size_t memorySize = 0x80000;
    std::uint16_t maxBlock = 512;
    // Flips the lowest bit of the byte written at this address, as a failing cell would.
    std::optional<std::uint32_t> faultyCell;
};

// The boot loader of a simulated converter: takes one request datagram and gives the
// answer, keeping the memory image. Its sockets, losses and silence are the program's.
class SimulatedConverter {
public:
    explicit SimulatedConverter(ConverterConfig config);

    // The answer to a datagram, or nothing for one that is not a well-formed request.
    std::optional<std::vector<std::uint8_t>> handle(std::span<const std::uint8_t> datagram);

    std::span<const std::uint8_t> memory() const { return memory_; }
    // The configuration image as the memory holds it at its address.
    std::span<const std::uint8_t> configuration() const;
    bool applicationRunning() const { return applicationRunning_; }

    // One line per step, for the program's output.
    std::function<void(const std::string&)> log;
    // A configuration image was finished at its address and its checksum holds.
    std::function<void()> configurationWritten;

private:
    boot::Result open(boot::Reader& in, boot::Writer& out, std::uint32_t session);
    boot::Result finish(boot::Reader& in);
    bool inRange(std::uint32_t address, std::uint64_t length) const;
    void say(const std::string& line) {
        if (log) log(line);
    }

    ConverterConfig config_;
    std::vector<std::uint8_t> memory_;
    std::uint32_t session_ = 0;
    std::uint8_t bankType_ = 0;
    bool applicationRunning_ = false;
    // The last answer, sent again when its request comes again (its answer was lost).
    std::uint32_t lastSession_ = 0;
    std::uint16_t lastSequence_ = 0;
    std::uint8_t lastCommand_ = 0;
    std::vector<std::uint8_t> lastAnswer_;
};

} // namespace telvari::sim
