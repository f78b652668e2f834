#pragma once

#include "common/Status.h"
#include "update/BootProtocol.h"
#include "update/UpdaterJob.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace telvari::update {

// The datagrams of one peer: the updater talks to one address and port at a time and
// takes answers from nowhere else.
class DatagramLink {
public:
    virtual ~DatagramLink() = default;
    virtual Status connect(const Ipv4& address, std::uint16_t port) = 0;
    virtual Status send(std::span<const std::uint8_t> datagram) = 0;
    // The next datagram from the peer, or nothing when `timeoutMs` passed first.
    virtual std::optional<std::vector<std::uint8_t>> receive(int timeoutMs) = 0;
};

// How long the updater waits for an answer and how often it asks again.
struct UpdaterTiming {
    int timeoutMs = 500;
    int retries = 4; // further tries after the first
    std::size_t blockSize = 512;
};

// The updater's exit codes: what ended the run.
enum class Outcome : int {
    Success = 0,
    BadParameters = 1,     // parameter file missing, unreadable or wrong
    FileProblem = 2,       // a file to load is missing, unreadable or not what it claims
    NoAnswer = 3,          // the converter did not answer within the time-outs
    ProtectionRefused = 4, // the converter refused the authentication: the protection code differs
    DeviceRefused = 5,     // the converter refused a step (range, CRC, image checksum)
    VerifyMismatch = 6,    // the read-back differs from the file
    Cancelled = 7,
    NetworkError = 8, // no socket, or a send failed
    Busy = 9,         // another updater's session runs on the converter
    // 10 to 15 belong to telvari-cli update's own steps.
    VersionRefused = 16, // the converter speaks another protocol version
};

struct UpdaterResult {
    Outcome outcome = Outcome::Success;
    std::string message;
};

// What the updater reports while it works; called on the thread that runs it.
class UpdaterListener {
public:
    virtual ~UpdaterListener() = default;
    virtual void operationStarted(int /*index*/, int /*count*/, const std::string& /*what*/) {}
    virtual void progress(std::size_t /*done*/, std::size_t /*total*/) {}
    virtual void log(const std::string& /*line*/) {}
};

// Carries out the operations of a parameter file over the boot protocol.
class Updater {
public:
    Updater(DatagramLink& link, UpdaterTiming timing, UpdaterListener& listener,
            const std::atomic<bool>* cancel = nullptr);

    UpdaterResult run(const UpdaterJob& job);

private:
    struct Reply {
        boot::Result result = boot::Result::Ok;
        boot::Reader data{{}};
        std::vector<std::uint8_t> payload;
    };

    UpdaterResult runOperation(const UpdaterJob& job, const JobOperation& op);
    UpdaterResult openSession(const UpdaterJob& job, const JobOperation& op, std::uint32_t length,
                              std::size_t& block);
    // Sends one request and waits for its answer, asking again after each time-out.
    std::optional<UpdaterResult> request(boot::Command command, std::vector<std::uint8_t> payload,
                                         const char* step, Reply& reply);
    bool cancelled() const { return cancel_ && cancel_->load(); }

    DatagramLink& link_;
    UpdaterTiming timing_;
    UpdaterListener& listener_;
    const std::atomic<bool>* cancel_;
    std::uint16_t sequence_ = 0;
    std::uint32_t session_ = 0;
    Ipv4 peer_{};
    std::uint16_t port_ = 0;
};

// The text of an exit code, for logs and usage.
const char* outcomeName(Outcome outcome);

} // namespace telvari::update
