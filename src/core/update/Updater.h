#pragma once

#include "common/Status.h"
#include "update/BootProtocol.h"
#include "update/FirmwareSignature.h"
#include "update/UpdaterJob.h"

#include <atomic>
#include <functional>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace telvari::update {

struct FirmwareHeader;

// The datagrams of one peer: the updater talks to one address and port at a time and
// takes answers from nowhere else.
class DatagramLink {
public:
    virtual ~DatagramLink() = default;
    virtual Status connect(const Ipv4& address, std::uint16_t port) = 0;
    virtual Status send(std::span<const std::uint8_t> datagram) = 0;
    // Several datagrams in order, which a link may hand to the system in one call.
    virtual Status sendBurst(std::span<const std::span<const std::uint8_t>> datagrams);
    // The next datagram from the peer, or nothing when `timeoutMs` passed first.
    virtual std::optional<std::vector<std::uint8_t>> receive(int timeoutMs) = 0;
    // The clock the waits are counted on, in milliseconds.
    virtual std::int64_t nowMs();
};

// How long the updater waits for an answer and how often it asks again, and the blocks and
// window it asks the converter for.
struct UpdaterTiming {
    int timeoutMs = 500;
    int retries = 4; // further tries after the first
    std::size_t blockSize = boot::kMaxBlock;
    std::size_t window = boot::kDefaultWindow;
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
    SignatureRefused = 17, // a firmware file unsigned, or its signature does not hold (here or in the converter)
    DowngradeRefused = 18, // the converter holds a newer firmware, and no downgrade was allowed
};

// What firmware the updater sends: only what the maker signed, and an older version than the
// converter holds only when asked to.
struct FirmwareTrust {
    std::optional<PublicKey> key; // none: every firmware is refused
    bool allowDowngrade = false;
};

// A firmware older than the one the converter holds, about to be refused.
struct OlderFirmware {
    std::string file;
    std::uint32_t held = 0;    // the version the converter holds
    std::uint32_t offered = 0; // the file's version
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
    // Whether to load an older firmware after all (asked when no downgrade was allowed
    // beforehand); the converter has ended the session, so the answer may take its time.
    virtual bool allowOlderFirmware(const OlderFirmware& /*older*/) { return false; }
};

// Carries out the operations of a parameter file over the boot protocol.
class Updater {
public:
    Updater(DatagramLink& link, UpdaterTiming timing, FirmwareTrust trust, UpdaterListener& listener,
            const std::atomic<bool>* cancel = nullptr);

    UpdaterResult run(const UpdaterJob& job);

private:
    struct Reply {
        boot::Result result = boot::Result::Ok;
        boot::Reader data{{}};
        std::vector<std::uint8_t> payload;
    };
    // What the session settled on after the proof.
    struct Session {
        std::size_t block = 0;
        std::size_t window = 0;
    };
    // Judges the answer to one request of an exchange; a result ends the exchange with it.
    using AnswerCheck = std::function<std::optional<UpdaterResult>(std::size_t index, Reply& reply)>;

    UpdaterResult runOperation(const UpdaterJob& job, const JobOperation& op, bool allowDowngrade);
    // Sends a firmware session's signed header; the converter checks it against its key and
    // the version it holds before anything of the bank changes.
    UpdaterResult announce(const JobOperation& op, const FirmwareHeader& header, bool allowDowngrade);
    UpdaterResult openSession(const UpdaterJob& job, const JobOperation& op, std::uint32_t length,
                              Session& session);
    // Sends `count` requests of one command in order, at most `window` of them unanswered at
    // a time, and hands each answer to `check` as it comes. A request whose answer does not
    // come is sent again: at once when a later request's answer shows it missing, else when
    // its time-out passes; none goes unanswered for longer than the tries allow.
    std::optional<UpdaterResult> exchange(boot::Command command, std::size_t count, std::size_t window,
                                          const char* step,
                                          const std::function<std::vector<std::uint8_t>(std::size_t)>& payloadOf,
                                          const AnswerCheck& check);
    // One request alone, and its answer.
    std::optional<UpdaterResult> request(boot::Command command, std::vector<std::uint8_t> payload,
                                         const char* step, Reply& reply);
    // The blocks of `data` as Write or Read requests through the session's window.
    std::optional<UpdaterResult> transfer(boot::Command command, const JobOperation& op,
                                          std::span<const std::uint8_t> data, const Session& session,
                                          std::size_t& done, std::size_t total);
    // How long to wait for an answer before asking again: learnt from the round trips seen,
    // never longer than the time-out.
    int retransmitMs() const;
    void roundTrip(std::int64_t ms);
    bool cancelled() const { return cancel_ && cancel_->load(); }

    DatagramLink& link_;
    UpdaterTiming timing_;
    FirmwareTrust trust_;
    UpdaterListener& listener_;
    const std::atomic<bool>* cancel_;
    std::uint16_t sequence_ = 0;
    std::uint32_t session_ = 0;
    Ipv4 peer_{};
    std::uint16_t port_ = 0;
    double smoothedRtt_ = -1; // none seen yet
    double rttVariation_ = 0;
    std::optional<OlderFirmware> older_; // set when the converter refused an older firmware
};

// The text of an exit code, for logs and usage.
const char* outcomeName(Outcome outcome);

} // namespace telvari::update
