#include "update/Updater.h"

#include "update/FirmwareFile.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace telvari::update {
namespace {

using boot::Command;
using boot::Result;

UpdaterResult fail(Outcome outcome, std::string message) {
    return {outcome, std::move(message)};
}

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Success:
        return "success";
    case Outcome::BadParameters:
        return "bad parameter file";
    case Outcome::FileProblem:
        return "file problem";
    case Outcome::NoAnswer:
        return "no answer";
    case Outcome::ProtectionRefused:
        return "authentication refused";
    case Outcome::DeviceRefused:
        return "refused by the converter";
    case Outcome::VerifyMismatch:
        return "verification mismatch";
    case Outcome::Cancelled:
        return "cancelled";
    case Outcome::NetworkError:
        return "network error";
    case Outcome::Busy:
        return "converter busy";
    case Outcome::VersionRefused:
        return "protocol version refused";
    case Outcome::SignatureRefused:
        return "firmware signature refused";
    case Outcome::DowngradeRefused:
        return "older firmware refused";
    }
    return "unknown";
}

Updater::Updater(DatagramLink& link, UpdaterTiming timing, FirmwareTrust trust, UpdaterListener& listener,
                 const std::atomic<bool>* cancel)
    : link_(link), timing_(timing), trust_(trust), listener_(listener), cancel_(cancel) {
    timing_.blockSize = std::clamp<std::size_t>(timing_.blockSize, 16, boot::kMaxBlock);
}

UpdaterResult Updater::run(const UpdaterJob& job) {
    const int count = static_cast<int>(job.operations.size());
    for (int i = 0; i < count; ++i) {
        const JobOperation& op = job.operations[static_cast<std::size_t>(i)];
        const std::string what = std::string(op.bankType == kBankFirmware ? "Firmware" : "Configuration") +
                                 " " + op.file.filename().string() + " to " + hexText(op.startAddress);
        listener_.operationStarted(i, count, what);
        listener_.log("Operation " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + what);
        UpdaterResult r = runOperation(job, op, trust_.allowDowngrade);
        if (r.outcome == Outcome::DowngradeRefused && older_ && listener_.allowOlderFirmware(*older_)) {
            listener_.log("Loading the older firmware as confirmed");
            r = runOperation(job, op, true);
        }
        if (r.outcome != Outcome::Success) {
            r.message = "Operation " + std::to_string(i + 1) + " failed: " + r.message;
            listener_.log(r.message);
            return r;
        }
    }
    listener_.log("Update complete: " + std::to_string(count) + (count == 1 ? " operation" : " operations") +
                  " done.");
    return {};
}

std::optional<UpdaterResult> Updater::request(Command command, std::vector<std::uint8_t> payload,
                                              const char* step, Reply& reply) {
    const boot::Packet packet{static_cast<std::uint8_t>(command), ++sequence_, session_, std::move(payload)};
    const std::vector<std::uint8_t> datagram = boot::encode(packet);
    const std::uint8_t expected = static_cast<std::uint8_t>(packet.command | boot::kReplyBit);
    for (int attempt = 0; attempt <= timing_.retries; ++attempt) {
        if (cancelled()) return fail(Outcome::Cancelled, "cancelled by the user");
        if (Status s = link_.send(datagram); !s)
            return fail(Outcome::NetworkError, step + (": " + s.error()));
        const std::int64_t deadline = nowMs() + timing_.timeoutMs;
        for (std::int64_t left = timing_.timeoutMs; left > 0; left = deadline - nowMs()) {
            const auto answer = link_.receive(static_cast<int>(left));
            if (!answer) break;
            auto p = boot::decode(*answer);
            // Answers to earlier tries, or anything else, are passed over.
            if (!p || p->command != expected || p->sequence != packet.sequence || p->session != session_)
                continue;
            reply.payload = std::move(p->payload);
            reply.data = boot::Reader(reply.payload);
            std::uint8_t result = 0;
            if (!reply.data.u8(result))
                return fail(Outcome::DeviceRefused, std::string(step) + ": empty answer");
            reply.result = static_cast<Result>(result);
            if (p->version != boot::kVersion || reply.result == Result::VersionRefused)
                return fail(Outcome::VersionRefused,
                            std::string(step) + ": the converter speaks protocol version " +
                                std::to_string(p->version) + " and refuses version " +
                                std::to_string(boot::kVersion) + ", which this updater speaks");
            return std::nullopt;
        }
        if (attempt < timing_.retries) listener_.log(std::string(step) + ": no answer, asking again");
    }
    return fail(Outcome::NoAnswer, std::string(step) + ": no answer from " + formatIpv4(peer_) + " port " +
                                       std::to_string(port_) + " after " +
                                       std::to_string(timing_.retries + 1) + " tries of " +
                                       std::to_string(timing_.timeoutMs) + " ms");
}

UpdaterResult Updater::openSession(const UpdaterJob& job, const JobOperation& op, std::uint32_t length,
                                   std::size_t& block) {
    std::random_device random;
    const std::vector<std::uint8_t> open = boot::Writer()
                                               .u32(job.protectionAddress)
                                               .u8(op.memoryType)
                                               .u8(op.bankType)
                                               .u32(op.startAddress)
                                               .u32(length)
                                               .take();
    // One session number for both ports: a challenge the first port answered unheard is
    // renewed, not left to block the second.
    session_ = random() | 1u;
    for (const std::uint16_t port : {op.port, op.portSec}) {
        if (Status s = link_.connect(op.address, port); !s) return fail(Outcome::NetworkError, s.error());
        peer_ = op.address;
        port_ = port;
        sequence_ = 0;
        listener_.log("Connecting to " + formatIpv4(op.address) + " port " + std::to_string(port));
        Reply reply;
        if (auto failed = request(Command::Open, open, "Session", reply)) {
            if (failed->outcome == Outcome::NoAnswer && port == op.port && op.portSec != op.port) {
                listener_.log(failed->message + "; trying port " + std::to_string(op.portSec));
                continue;
            }
            if (failed->outcome == Outcome::NoAnswer)
                failed->message =
                    "the converter at " + formatIpv4(op.address) + " does not answer on port " +
                    std::to_string(op.port) +
                    (op.portSec != op.port ? " or " + std::to_string(op.portSec) : std::string()) + " (" +
                    std::to_string(timing_.retries + 1) + " tries of " + std::to_string(timing_.timeoutMs) +
                    " ms each)";
            return *failed;
        }
        std::uint32_t busyMs = 0;
        if (reply.result == Result::Busy && reply.data.u32(busyMs))
            return fail(Outcome::Busy, "the converter is busy with another updater's session; it ends within " +
                                           std::to_string((busyMs + 999) / 1000) +
                                           " s when that updater stops, then try again");
        if (reply.result != Result::Ok)
            return fail(Outcome::DeviceRefused,
                        "the converter refused the session: " + boot::resultText(reply.result));
        std::span<const std::uint8_t> nonce;
        if (!reply.data.bytes(boot::kNonceSize, nonce))
            return fail(Outcome::DeviceRefused, "the converter's challenge is malformed");
        // The code itself never leaves this program: only a proof that fits this challenge.
        const boot::Mac proof = boot::sessionProof(job.protection, nonce, session_, open);
        if (auto failed = request(Command::Prove, {proof.begin(), proof.end()}, "Authentication", reply))
            return *failed;
        if (reply.result == Result::AuthenticationRefused)
            return fail(Outcome::ProtectionRefused,
                        "the converter refused the authentication: the protection code does not match");
        if (reply.result != Result::Ok)
            return fail(Outcome::DeviceRefused,
                        "the converter refused the session: " + boot::resultText(reply.result));
        std::uint16_t maxBlock = 0;
        if (!reply.data.u16(maxBlock) || maxBlock == 0)
            return fail(Outcome::DeviceRefused, "the converter's session answer is malformed");
        block = std::min<std::size_t>(timing_.blockSize, maxBlock);
        listener_.log("Session open (blocks of " + std::to_string(block) + " bytes)");
        return {};
    }
    return fail(Outcome::NoAnswer, "no port to try");
}

UpdaterResult Updater::announce(const JobOperation& op, const FirmwareHeader& header, bool allowDowngrade) {
    Reply reply;
    if (auto f = request(Command::Manifest, boot::Writer().bytes(header.bytes).u8(allowDowngrade ? 1 : 0).take(),
                         "Firmware check", reply))
        return *f;
    std::uint32_t held = 0;
    const bool told = reply.data.u32(held);
    if (reply.result == Result::OlderFirmware && told) {
        older_ = OlderFirmware{op.file.filename().string(), held, header.version};
        return fail(Outcome::DowngradeRefused,
                    "the converter holds firmware version " + std::to_string(held) + "; " +
                        op.file.filename().string() + " is version " + std::to_string(header.version) +
                        ", an older one. Nothing was changed; loading it needs --allow-downgrade");
    }
    if (reply.result == Result::FirmwareRefused)
        return fail(Outcome::SignatureRefused, "Firmware check: " + boot::resultText(reply.result));
    if (reply.result != Result::Ok)
        return fail(Outcome::DeviceRefused, "Firmware check: " + boot::resultText(reply.result));
    if (!told) return fail(Outcome::DeviceRefused, "Firmware check: the converter's answer is malformed");
    listener_.log("Firmware version " + std::to_string(header.version) + " accepted (the converter holds " +
                  (held ? "version " + std::to_string(held) : std::string("none")) + ")");
    return {};
}

UpdaterResult Updater::runOperation(const UpdaterJob& job, const JobOperation& op, bool allowDowngrade) {
    TransferData load;
    if (Status s = loadTransferData(op, load); !s) return fail(Outcome::FileProblem, s.error());
    const std::vector<std::uint8_t>& data = load.bytes;
    // Only what the maker signed leaves this program.
    if (load.firmware)
        if (Status s = checkFirmwareSignature(*load.firmware, data, trust_.key); !s)
            return fail(Outcome::SignatureRefused, "\"" + op.file.string() + "\" " + s.error());
    const auto length = static_cast<std::uint32_t>(data.size());
    const std::uint32_t crc = boot::crc32(data);
    listener_.log("Loaded " + op.file.string() + ": " + std::to_string(length) + " bytes" +
                  (load.firmware ? ", firmware version " + std::to_string(load.firmware->version) + ", signature holds"
                                 : std::string()));

    std::size_t block = 0;
    older_.reset();
    if (UpdaterResult r = openSession(job, op, length, block); r.outcome != Outcome::Success) return r;
    if (load.firmware)
        if (UpdaterResult r = announce(op, *load.firmware, allowDowngrade); r.outcome != Outcome::Success) return r;

    Reply reply;
    auto refused = [&](const char* step) {
        return fail(reply.result == Result::FirmwareRefused ? Outcome::SignatureRefused : Outcome::DeviceRefused,
                    std::string(step) + ": " + boot::resultText(reply.result));
    };
    if (op.erase) {
        listener_.log("Erasing " + std::to_string(length) + " bytes at " + hexText(op.startAddress));
        if (auto f = request(Command::Erase, boot::Writer().u32(0).u32(length).take(), "Erase", reply)) return *f;
        if (reply.result != Result::Ok) return refused("Erase");
    }

    const std::size_t total = data.size() * (op.readBack ? 2 : 1);
    listener_.progress(0, total);
    for (std::size_t at = 0; at < data.size(); at += block) {
        const std::size_t n = std::min(block, data.size() - at);
        boot::Writer w;
        w.u32(static_cast<std::uint32_t>(at)).u16(static_cast<std::uint32_t>(n));
        w.bytes(std::span<const std::uint8_t>(data).subspan(at, n));
        if (auto f = request(Command::Write, w.take(), "Write", reply)) return *f;
        if (reply.result != Result::Ok) return refused("Write");
        listener_.progress(at + n, total);
    }
    listener_.log("Written " + std::to_string(length) + " bytes at " + hexText(op.startAddress));

    if (op.readBack) {
        for (std::size_t at = 0; at < data.size(); at += block) {
            const std::size_t n = std::min(block, data.size() - at);
            if (auto f = request(Command::Read,
                                 boot::Writer().u32(static_cast<std::uint32_t>(at)).u16(static_cast<std::uint32_t>(n)).take(),
                                 "Read back", reply))
                return *f;
            if (reply.result != Result::Ok) return refused("Read back");
            std::span<const std::uint8_t> got;
            if (!reply.data.bytes(n, got)) return fail(Outcome::DeviceRefused, "Read back: short answer");
            const auto sent = std::span<const std::uint8_t>(data).subspan(at, n);
            const auto diff = std::mismatch(sent.begin(), sent.end(), got.begin());
            if (diff.first != sent.end())
                return fail(Outcome::VerifyMismatch,
                            "verification mismatch: the converter holds a different byte at " +
                                hexText(op.startAddress + static_cast<std::uint32_t>(at + (diff.first - sent.begin()))));
            listener_.progress(data.size() + at + n, total);
        }
        listener_.log("Read back and verified");
    }

    // The converter checks the CRC, writes the closing record itself and ends the session.
    if (auto f = request(Command::Finish,
                         boot::Writer().u32(crc).u8(op.commandCss).u8(op.goToAppAfter ? 1 : 0).take(), "Finish",
                         reply))
        return *f;
    if (reply.result != Result::Ok) return refused("Finish");
    listener_.log("Committed: the converter checked the CRC and wrote its closing record at " +
                  hexText(boot::bankOf(op.bankType)->record));
    std::uint8_t started = 0;
    if (op.goToAppAfter)
        listener_.log(reply.data.u8(started) && started
                          ? "The converter starts its application"
                          : "The converter stays in its boot loader: it holds no committed firmware");
    return {};
}

} // namespace telvari::update
