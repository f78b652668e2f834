/*
 * Runs a job of operations, each loading one file into a converter over a datagram link, and ends
 * the job at the first failure. An operation checks its file, opens and proves a session,
 * announces firmware, erases if asked, writes, reads back if asked and finishes, in that order.
 * Every request passes through one exchange loop, which numbers it, keeps a window under way,
 * repeats what seems lost and hands answers to a callback. These steps share the session number,
 * the sequence number and the learnt round trip, so two runs must not overlap on one updater.
 */
#include "update/Updater.h"

#include "update/FirmwareFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <random>

namespace telvari::update {
namespace {

using boot::Command;
using boot::Result;

UpdaterResult fail(Outcome outcome, std::string message) {
    return {outcome, std::move(message)};
}

// The least wait before asking again, however short the round trip.
constexpr int kLeastRetransmitMs = 10;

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
    // Reached only by a value without a case above. The switch has no default, so a compiler that
    // warns about unhandled enumerators can point here when an outcome is added.
    return "unknown";
}

Updater::Updater(DatagramLink& link, UpdaterTiming timing, FirmwareTrust trust, UpdaterListener& listener,
                 const std::atomic<bool>* cancel)
    : link_(link), timing_(timing), trust_(trust), listener_(listener), cancel_(cancel) {
    // The limits must hold before a session is opened: the block size is sent as 16 bits and the
    // window as 8, and with a window of 0 the exchange loop could never send its first request.
    timing_.blockSize = std::clamp(timing_.blockSize, boot::kMinBlock, boot::kMaxBlock);
    timing_.window = std::clamp<std::size_t>(timing_.window, 1, boot::kMaxWindow);
}

// Operations run in the job's order, and the first failure skips those after it; nothing here
// undoes what earlier ones wrote. A job without operations counts as complete.
UpdaterResult Updater::run(const UpdaterJob& job) {
    const int count = static_cast<int>(job.operations.size());
    for (int i = 0; i < count; ++i) {
        const JobOperation& op = job.operations[static_cast<std::size_t>(i)];
        const std::string what = std::string(op.bankType == kBankFirmware ? "Firmware" : "Configuration") +
                                 " " + op.file.filename().string() + " to " + hexText(op.startAddress);
        listener_.operationStarted(i, count, what);
        listener_.log("Operation " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + what);
        UpdaterResult r = runOperation(job, op, trust_.allowDowngrade);
        // The listener is asked only when the attempt has recorded both versions in older_. A yes
        // repeats the whole operation, from loading the file to opening a new session, this time
        // with the downgrade flag set; a no leaves the refusal as the result.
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

// A steady clock, so that setting the system's time neither makes requests fall due early nor
// distorts round trips. Its zero point is arbitrary: only the difference of two readings has a
// meaning.
std::int64_t DatagramLink::nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The plain way, for a link that cannot pass many datagrams on at once. It stops at the first one
// that fails; those before it have already been sent.
Status DatagramLink::sendBurst(std::span<const std::span<const std::uint8_t>> datagrams) {
    for (const auto datagram : datagrams)
        if (Status s = send(datagram); !s) return s;
    return {};
}

// A negative mean says that nothing has been measured yet, so the full time-out applies. A first
// round trip of 20 ms has a variation of 10 and gives max(40, 60) = 60 ms; one of 2 ms gives 6,
// raised to the floor of 10. The configured time-out caps the result, even when it lies below the
// floor.
int Updater::retransmitMs() const {
    if (smoothedRtt_ < 0) return timing_.timeoutMs;
    // Twice the round trip, or more when it varies; at least a few scheduler ticks, so that a
    // busy machine's pauses are not taken for losses.
    const double ms = std::max(2 * smoothedRtt_, smoothedRtt_ + 4 * rttVariation_);
    return std::min(timing_.timeoutMs, std::max(kLeastRetransmitMs, static_cast<int>(std::lround(ms))));
}

void Updater::roundTrip(std::int64_t ms) {
    // Smoothed as TCP does it.
    const double sample = static_cast<double>(ms);
    if (smoothedRtt_ < 0) {
        smoothedRtt_ = sample;
        rttVariation_ = sample / 2;
        return;
    }
    // The variation comes first because it compares the sample with the old mean. After a first
    // sample of 20, one of 28 gives a variation of 7.5 + 2 = 9.5 and a mean of 17.5 + 3.5 = 21,
    // hence a wait of 21 + 38 = 59 ms.
    rttVariation_ = 0.75 * rttVariation_ + 0.25 * std::abs(smoothedRtt_ - sample);
    smoothedRtt_ = 0.875 * smoothedRtt_ + 0.125 * sample;
}

// Returns nothing once all `count` requests are answered and `check` has accepted each answer,
// otherwise the failure that ended the exchange. `payloadOf` is called once per index, in rising
// order, since repeats reuse the encoded datagram. `check` also sees an index once, but in the
// order of arrival, so it must not rely on earlier blocks being done.
std::optional<UpdaterResult> Updater::exchange(Command command, std::size_t count, std::size_t window,
                                               const char* step,
                                               const std::function<std::vector<std::uint8_t>(std::size_t)>& payloadOf,
                                               const AnswerCheck& check) {
    struct InFlight {
        std::uint16_t sequence = 0;
        std::vector<std::uint8_t> datagram;
        std::int64_t firstSent = 0, lastSent = 0, dueAt = 0;
        std::uint64_t order = 0; // when it was last sent, counted in sends
        int waitMs = 0;
        int sends = 0;
        bool held = false;     // the converter keeps it until an earlier request arrives
        bool answered = false;
    };
    const std::uint8_t expected = static_cast<std::uint8_t>(static_cast<std::uint8_t>(command) | boot::kReplyBit);
    // Giving up depends on the time since a request's first sending, not on how often it was sent.
    // With 4 retries of 500 ms that is 2500 ms, and since the first waits can be much shorter than
    // 500 ms, more than five sendings may fit in.
    const std::int64_t patience = static_cast<std::int64_t>(timing_.retries + 1) * timing_.timeoutMs;
    std::deque<InFlight> flight; // the requests from the first unanswered one to the last sent
    // `first` is the index of the front of `flight` and `next` the index to send next, so `flight`
    // holds next - first entries. Removing a front entry and raising `first` must therefore go
    // together.
    std::size_t first = 0, next = 0, resent = 0;
    std::uint64_t sends = 0;
    // Timed before it goes: a pause of this program after sending lengthens the round trip it
    // learns, never shortens it.
    auto stamp = [&](InFlight& r, int waitMs) {
        r.lastSent = link_.nowMs();
        // Set by the first sending only, because the patience is counted from it; a repeat renews
        // the other times but buys no extra patience.
        if (r.sends++ == 0) r.firstSent = r.lastSent;
        r.order = ++sends;
        r.waitMs = waitMs;
        r.dueAt = r.lastSent + waitMs;
    };
    auto failed = [&](const Status& s) { return fail(Outcome::NetworkError, step + (": " + s.error())); };
    auto transmit = [&](InFlight& r, int waitMs) -> std::optional<UpdaterResult> {
        stamp(r, waitMs);
        if (Status s = link_.send(r.datagram); !s) return failed(s);
        return std::nullopt;
    };

    // Answers that have arrived are all taken before the window is filled again, so that on a
    // busy machine both ends work through bursts rather than waking for every datagram.
    bool drained = true;
    while (first < count) {
        // Looked at once a round, so a cancellation takes effect after the current wait, at the
        // latest when the next request falls due.
        if (cancelled()) return fail(Outcome::Cancelled, "cancelled by the user");
        std::vector<std::span<const std::uint8_t>> burst;
        for (; drained && next < count && next < first + window; ++next) {
            InFlight& r = flight.emplace_back();
            // New requests are numbered without gaps, so an answer's place in `flight` is its
            // number minus the front's, taken modulo 65536: with 65534 at the front, number 1 is
            // at place 3. The number also runs on from one exchange to the next within a session,
            // which tells late answers to an earlier step from current ones.
            r.sequence = ++sequence_;
            r.datagram = boot::encode({static_cast<std::uint8_t>(command), r.sequence, session_, payloadOf(next)});
            stamp(r, retransmitMs());
            // Only a view of the bytes, which `flight` owns. It stays good because nothing is
            // removed from `flight` before the burst has been sent.
            burst.emplace_back(r.datagram);
        }
        if (!burst.empty())
            if (Status s = link_.sendBurst(burst); !s) return failed(s);
        // The wait lasts until the earliest unanswered request falls due: with requests due at 60
        // and 85 and the clock at 50, that is 10 ms. While more answers may be queued, the link is
        // only polled.
        std::int64_t due = std::numeric_limits<std::int64_t>::max();
        for (const InFlight& r : flight)
            if (!r.answered) due = std::min(due, r.dueAt);
        const auto answer =
            link_.receive(drained ? static_cast<int>(std::max<std::int64_t>(0, due - link_.nowMs())) : 0);
        const std::int64_t now = link_.nowMs();
        // Finding nothing right after an answer means that the queue is empty, not that a request
        // timed out. The next round fills the window before it waits.
        if (!answer && !drained) {
            drained = true;
            continue;
        }
        drained = !answer;
        if (!answer) {
            for (InFlight& r : flight) {
                if (r.answered || now < r.dueAt) continue;
                // Tested only when a request falls due, so the failure may come somewhat later
                // than the patience itself.
                if (now - r.firstSent >= patience)
                    return fail(Outcome::NoAnswer, std::string(step) + ": no answer from " + formatIpv4(peer_) +
                                                       " port " + std::to_string(port_) + " after " +
                                                       std::to_string(timing_.retries + 1) + " tries of " +
                                                       std::to_string(timing_.timeoutMs) + " ms");
                listener_.log(std::string(step) + ": no answer, asking again");
                // Each repeat doubles the wait, for instance 60, 120, 240 ms up to the time-out,
                // so that a slow path or a busy converter is not flooded.
                if (auto f = transmit(r, std::min(2 * r.waitMs, timing_.timeoutMs))) return f;
                ++resent;
            }
            continue;
        }
        auto p = boot::decode(*answer);
        // Answers to other requests, or anything else, are passed over.
        if (!p || p->command != expected || p->session != session_) continue;
        const auto at = static_cast<std::uint16_t>(p->sequence - flight.front().sequence);
        if (at >= flight.size() || flight[at].answered) continue;
        InFlight& r = flight[at];
        Reply reply;
        reply.payload = std::move(p->payload);
        reply.data = boot::Reader(reply.payload);
        std::uint8_t result = 0;
        if (!reply.data.u8(result)) return fail(Outcome::DeviceRefused, std::string(step) + ": empty answer");
        reply.result = static_cast<Result>(result);
        // Settled here, before `check` sees the answer, so that a difference in versions is
        // reported alike for every command.
        if (p->version != boot::kVersion || reply.result == Result::VersionRefused)
            return fail(Outcome::VersionRefused, std::string(step) + ": the converter speaks protocol version " +
                                                     std::to_string(p->version) + " and refuses version " +
                                                     std::to_string(boot::kVersion) +
                                                     ", which this updater speaks");
        // The converter takes requests in order: one sent before this one's last try that is
        // neither answered nor held was lost on the way, or its answer was. Only those go again.
        for (std::size_t k = 0; k < at; ++k) {
            // Say four requests went out as sends 1 to 4 and the third is answered first: the
            // first two go again as sends 5 and 6. When the fourth is answered, its order 4 is
            // below 5 and 6, so the two are not sent a third time while their repeats may still be
            // on the way.
            InFlight& earlier = flight[k];
            if (earlier.answered || earlier.held || earlier.order > r.order) continue;
            if (auto f = transmit(earlier, retransmitMs())) return f;
            ++resent;
        }
        if (reply.result == Result::Held) {
            // A held request stays unanswered, since its real result is still to come. It is
            // skipped by the loss test above, but goes again if the new due time passes, and its
            // patience still runs from the first sending.
            r.held = true;
            r.dueAt = now + retransmitMs();
            continue;
        }
        // After a repeat it is unclear which sending was answered, and a held request's time
        // includes the wait for an earlier one. Either would spoil the estimate.
        if (r.sends == 1 && !r.held) roundTrip(now - r.lastSent);
        r.answered = true;
        if (auto f = check(first + at, reply)) return f;
        // Only an unbroken run of answered requests leaves the front. If the second and third are
        // answered before the first, all stay and the window does not move; the first one's answer
        // then removes all three and raises `first` by 3.
        for (; !flight.empty() && flight.front().answered; ++first)
            flight.pop_front();
    }
    if (resent > 0 && count > 1)
        listener_.log(std::string(step) + ": " + std::to_string(resent) + " of " + std::to_string(count) +
                      " requests sent again");
    return std::nullopt;
}

// One request with a window of 1. Returning nothing means only that an answer came: the caller
// must still look at `reply.result`, which may be a refusal.
std::optional<UpdaterResult> Updater::request(Command command, std::vector<std::uint8_t> payload,
                                              const char* step, Reply& reply) {
    // The payload can be moved out because a single request asks for it once; a repeat sends the
    // datagram already encoded.
    return exchange(
        command, 1, 1, step, [&](std::size_t) { return std::move(payload); },
        [&](std::size_t, Reply& answer) -> std::optional<UpdaterResult> {
            // The reader's view stays on the moved buffer.
            reply.result = answer.result;
            reply.payload = std::move(answer.payload);
            reply.data = answer.data;
            return std::nullopt;
        });
}

// Opens in two steps: the converter answers Open with a challenge, and Prove returns a proof
// computed over that challenge, the session number and the very bytes sent in Open. Those bytes
// are therefore built once and used for both. On success `session` holds the block size and window
// that later transfers must keep to.
UpdaterResult Updater::openSession(const UpdaterJob& job, const JobOperation& op, std::uint32_t length,
                                   Session& session) {
    std::random_device random;
    // The blocks and window asked for are part of what the proof covers.
    const std::vector<std::uint8_t> open = boot::Writer()
                                               .u32(job.protectionAddress)
                                               .u8(op.memoryType)
                                               .u8(op.bankType)
                                               .u32(op.startAddress)
                                               .u32(length)
                                               .u16(static_cast<std::uint32_t>(timing_.blockSize))
                                               .u8(static_cast<std::uint32_t>(timing_.window))
                                               .take();
    // One session number for both ports: a challenge the first port answered unheard is
    // renewed, not left to block the second.
    session_ = random() | 1u;
    for (const std::uint16_t port : {op.port, op.portSec}) {
        if (Status s = link_.connect(op.address, port); !s) return fail(Outcome::NetworkError, s.error());
        // Another port may be another path: its round trip is learnt anew.
        if (port != port_) smoothedRtt_ = -1;
        peer_ = op.address;
        port_ = port;
        sequence_ = 0;
        listener_.log("Connecting to " + formatIpv4(op.address) + " port " + std::to_string(port));
        Reply reply;
        if (auto failed = request(Command::Open, open, "Session", reply)) {
            // Only silence leads to the second port. A refusal or a network error on the first
            // ends the attempt, as does silence when both ports are the same.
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
        // The remaining time is rounded up to whole seconds: 2500 ms is shown as 3 s. A busy
        // answer without a time falls through to the general refusal below.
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
        // The converter may lower what was asked for but not raise it. If 1024 bytes and a window
        // of 8 were asked, 512 and 4 are accepted, while a block of 2048 or a window of 0 ends the
        // attempt.
        std::uint16_t block = 0;
        std::uint32_t memorySize = 0;
        std::uint8_t window = 0;
        if (!reply.data.u16(block) || !reply.data.u32(memorySize) || !reply.data.u8(window) ||
            block > timing_.blockSize || window == 0 || window > timing_.window)
            return fail(Outcome::DeviceRefused, "the converter's session answer is malformed");
        // Tiny blocks would make a load last for ever; such a converter is not served.
        if (block < boot::kMinBlock)
            return fail(Outcome::DeviceRefused, "the converter offers blocks of " + std::to_string(block) +
                                                    " bytes, fewer than the " + std::to_string(boot::kMinBlock) +
                                                    " this updater works with");
        session = {block, window};
        listener_.log("Session open (blocks of " + std::to_string(block) + " bytes, " + std::to_string(window) +
                      (window == 1 ? " request" : " requests") + " under way at most)");
        return {};
    }
    return fail(Outcome::NoAnswer, "no port to try");
}

// Serves both writing and reading back, which differ in whether the request carries data and
// whether the answer's data is compared. `done` runs on from one call to the next, so that both
// passes share one progress scale.
std::optional<UpdaterResult> Updater::transfer(Command command, const JobOperation& op,
                                               std::span<const std::uint8_t> data, const Session& session,
                                               std::size_t& done, std::size_t total) {
    const bool write = command == Command::Write;
    const char* step = write ? "Write" : "Read back";
    const std::size_t block = session.block;
    auto payloadOf = [&](std::size_t i) {
        // Offsets count from the start address given in Open, and the last block may be short:
        // 2500 bytes in blocks of 1024 go as 1024, 1024 and 452. `check` repeats this sum to know
        // how much to expect.
        const std::size_t at = i * block, n = std::min(block, data.size() - at);
        boot::Writer w;
        w.u32(static_cast<std::uint32_t>(at)).u16(static_cast<std::uint32_t>(n));
        if (write) w.bytes(data.subspan(at, n));
        return w.take();
    };
    auto check = [&](std::size_t i, Reply& reply) -> std::optional<UpdaterResult> {
        if (reply.result != Result::Ok)
            return fail(Outcome::DeviceRefused, std::string(step) + ": " + boot::resultText(reply.result));
        const std::size_t at = i * block, n = std::min(block, data.size() - at);
        if (!write) {
            std::span<const std::uint8_t> got;
            if (!reply.data.bytes(n, got)) return fail(Outcome::DeviceRefused, "Read back: short answer");
            const auto sent = data.subspan(at, n);
            // The length was checked just before, so the comparison cannot run past the answer. A
            // difference at byte 5 of block 2, with blocks of 1024 and a start address of 0x8000,
            // is reported at 0x8000 + 2053 = 0x8805.
            const auto diff = std::mismatch(sent.begin(), sent.end(), got.begin());
            if (diff.first != sent.end())
                return fail(Outcome::VerifyMismatch,
                            "verification mismatch: the converter holds a different byte at " +
                                hexText(op.startAddress + static_cast<std::uint32_t>(at + (diff.first - sent.begin()))));
        }
        done += n;
        listener_.progress(done, total);
        return std::nullopt;
    };
    // Rounded up so that a short last block gets its own request: (2500 + 1023) / 1024 = 3. Empty
    // data gives 0 requests, and the exchange ends at once.
    return exchange(command, (data.size() + block - 1) / block, session.window, step, payloadOf, check);
}

// Has the converter judge the firmware's header before anything is erased or written, so a refusal
// here leaves its memory as it was. A refused downgrade also fills older_, from which `run` puts
// the question to the listener.
UpdaterResult Updater::announce(const JobOperation& op, const FirmwareHeader& header, bool allowDowngrade) {
    Reply reply;
    if (auto f = request(Command::Manifest, boot::Writer().bytes(header.bytes).u8(allowDowngrade ? 1 : 0).take(),
                         "Firmware check", reply))
        return *f;
    std::uint32_t held = 0;
    // Whether a version came is only noted here, because a refusal may lack one and should still
    // be reported by its own result. The missing version counts as malformed only when the result
    // is Ok.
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

// The order matters: the file is loaded and a firmware signature checked before the converter is
// contacted, and the header is accepted before erasing. Each early return leaves the remaining
// steps undone and sends nothing further to the converter.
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

    Session session;
    // Cleared so that `run` cannot ask about versions left over from an earlier operation.
    older_.reset();
    if (UpdaterResult r = openSession(job, op, length, session); r.outcome != Outcome::Success) return r;
    if (load.firmware)
        if (UpdaterResult r = announce(op, *load.firmware, allowDowngrade); r.outcome != Outcome::Success) return r;

    Reply reply;
    // Reads the shared `reply` when called, so it must be used before another request replaces
    // that answer.
    auto refused = [&](const char* step) {
        return fail(reply.result == Result::FirmwareRefused ? Outcome::SignatureRefused : Outcome::DeviceRefused,
                    std::string(step) + ": " + boot::resultText(reply.result));
    };
    if (op.erase) {
        listener_.log("Erasing " + std::to_string(length) + " bytes at " + hexText(op.startAddress));
        // The range is given as offset 0 and length, relative to the start address the session was
        // opened with, just as in the transfers.
        if (auto f = request(Command::Erase, boot::Writer().u32(0).u32(length).take(), "Erase", reply)) return *f;
        if (reply.result != Result::Ok) return refused("Erase");
    }

    // With reading back, every byte counts twice: 2500 bytes make a total of 5000, and writing
    // ends at half of it.
    const std::size_t total = data.size() * (op.readBack ? 2 : 1);
    std::size_t done = 0;
    listener_.progress(0, total);
    if (auto f = transfer(Command::Write, op, data, session, done, total)) return *f;
    listener_.log("Written " + std::to_string(length) + " bytes at " + hexText(op.startAddress));
    if (op.readBack) {
        if (auto f = transfer(Command::Read, op, data, session, done, total)) return *f;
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
    // Stays 0 when the answer carries no such byte, which is then logged like a converter that did
    // not start its application.
    std::uint8_t started = 0;
    if (op.goToAppAfter)
        listener_.log(reply.data.u8(started) && started
                          ? "The converter starts its application"
                          : "The converter stays in its boot loader: it holds no committed firmware");
    return {};
}

} // namespace telvari::update
