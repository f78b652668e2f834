/*
 * Plays the converter's boot loader: it takes datagrams, runs one authenticated session at a time
 * and changes a memory image accordingly. handle() sorts out repeats, strangers and expired
 * sessions, treats Open itself and passes requests that are next in sequence to carryOut(), which
 * runs them through sessionRequest(). A session goes Open, Prove, for firmware also Manifest, then
 * Erase, Write and Read, and last Finish. The bank's closing record is blanked before the first
 * change and written again at the end, so an interrupted load doesn't count as committed.
 */
#include "SimulatedConverter.h"

#include "image/ImageLayout.h"
#include "update/UpdaterJob.h"

#include <algorithm>

namespace telvari::sim {
namespace {

using boot::Command;
using boot::Result;

// The configuration image lies at the rule table's address.
constexpr std::uint32_t kConfigurationAddress = image::kRuleTableAddress;

// A reply repeats the request's command with the reply bit set, its sequence and its session, so
// the updater can match it. The first payload byte is the result; whatever the command returns
// follows.
std::vector<std::uint8_t> answerFor(const boot::Packet& request, Result result, std::vector<std::uint8_t> body) {
    boot::Writer payload;
    payload.u8(static_cast<std::uint8_t>(result)).bytes(body);
    return boot::encode({static_cast<std::uint8_t>(request.command | boot::kReplyBit), request.sequence,
                         request.session, payload.take()});
}

} // namespace

SimulatedConverter::SimulatedConverter(ConverterConfig config, std::vector<std::uint8_t> memory)
    : config_(std::move(config)), memory_(std::move(memory)) {
    // Memory of any other size is replaced by an erased one. The fixed-address subspans and the
    // writes below rely on this size.
    if (memory_.size() != boot::kMemorySize) memory_.assign(boot::kMemorySize, 0xFF);
}

// A view into the live memory, not a copy: later writes show through it.
std::span<const std::uint8_t> SimulatedConverter::configuration() const {
    return std::span<const std::uint8_t>(memory_).subspan(kConfigurationAddress, image::kImageSize);
}

// A bank is committed when its record isn't blank, names a range inside the bank, and the CRC over
// that range still matches. The result is worked out anew on each call, so a changed byte in the
// range shows at once.
bool SimulatedConverter::committed(std::uint8_t bankType) const {
    const boot::Bank* bank = boot::bankOf(bankType);
    if (!bank) return false;
    boot::Reader r(std::span<const std::uint8_t>(memory_).subspan(bank->record, boot::kRecordSize));
    std::uint8_t command = 0;
    std::uint32_t start = 0, length = 0, crc = 0;
    r.u8(command);
    r.u32(start);
    r.u32(length);
    r.u32(crc);
    // The order matters: the range has to be checked before the CRC is taken, because a damaged
    // record could name addresses beyond the memory.
    return command != 0xFF && boot::inBank(*bank, start, length) &&
           boot::crc32(std::span<const std::uint8_t>(memory_).subspan(start, length)) == crc;
}

// The version is stored along with its complement, so a blank or half-written record is
// recognised. Version 4 is held as 4 and 0xFFFFFFFB; an erased record reads 0xFFFFFFFF twice,
// which don't complement each other, and counts as version 0.
std::uint32_t SimulatedConverter::firmwareVersion() const {
    boot::Reader r(std::span<const std::uint8_t>(memory_).subspan(boot::kFirmwareVersionRecord, boot::kVersionRecordSize));
    std::uint32_t version = 0, complement = 0;
    r.u32(version);
    r.u32(complement);
    return version == ~complement ? version : 0;
}

// The one place that changes memory after construction. It doesn't check the range, so callers
// must have done so. The callback runs after the copy and therefore sees the new bytes.
void SimulatedConverter::store(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), memory_.begin() + address);
    if (changed) changed(address, bytes.size());
}

// Runs once per session, ahead of the first change to the bank. Were the old record left standing,
// it would describe contents that are being overwritten.
void SimulatedConverter::clearRecord() {
    if (recordCleared_) return;
    recordCleared_ = true;
    const std::vector<std::uint8_t> blank(boot::kRecordSize, 0xFF);
    store(bank_->record, blank);
    say("closing record at " + update::hexText(bank_->record) + " invalidated");
}

// Checks the request and sends a challenge; nothing is open until prove() succeeds. The session's
// fields are set only after every check has passed.
Result SimulatedConverter::open(boot::Reader& in, boot::Writer& out, const boot::Packet& request, Peer from) {
    std::uint32_t protectionAddress = 0, start = 0, length = 0;
    std::uint8_t memoryType = 0, bankType = 0, window = 0;
    std::uint16_t block = 0;
    // Blocks below the least are refused: they would only make a load crawl.
    if (!in.u32(protectionAddress) || !in.u8(memoryType) || !in.u8(bankType) || !in.u32(start) ||
        !in.u32(length) || !in.u16(block) || !in.u8(window) || in.left() != 0 || request.session == 0 ||
        block < boot::kMinBlock || window == 0)
        return Result::BadRequest;
    const boot::Bank* bank = boot::bankOf(bankType);
    if (memoryType != 0 || !bank) {
        say("session refused: memory type " + std::to_string(memoryType) + ", bank type " +
            std::to_string(bankType));
        return Result::Unsupported;
    }
    if (!boot::inBank(*bank, start, length)) {
        say("session refused: " + std::to_string(length) + " bytes at " + update::hexText(start) +
            " lie outside bank type " + std::to_string(bankType));
        return Result::OutOfRange;
    }
    if (!boot::randomBytes(nonce_)) return Result::Unsupported;
    state_ = State::Challenged;
    peer_ = from;
    session_ = request.session;
    sequence_ = request.sequence;
    bank_ = bank;
    start_ = start;
    length_ = length;
    recordCleared_ = false;
    // The updater's wishes are lowered to this converter's limits: a wish for 1024 with a maximum
    // of 512 gives 512. The updater learns the agreed values from the answer to Prove.
    block_ = std::min(block, config_.maxBlock);
    window_ = std::min(window, config_.maxWindow);
    manifest_.reset();
    // Kept because the proof covers the whole Open payload: if bank, range or sizes differ from
    // what the updater signed for, the proof doesn't match.
    openPayload_ = request.payload;
    out.bytes(nonce_);
    return Result::Ok;
}

// Recomputes the proof from the challenge, the session number and the Open payload for each
// protection code and accepts a match with any of them. Success opens the session and stops the
// application.
Result SimulatedConverter::prove(boot::Reader& in, boot::Writer& out) {
    std::span<const std::uint8_t> mac;
    if (!in.bytes(boot::kMacSize, mac) || in.left() != 0) return Result::BadRequest;
    // The challenge is spent either way: a refused proof cannot be tried again against it.
    state_ = State::Idle;
    const bool known = std::any_of(config_.protections.begin(), config_.protections.end(), [&](const auto& code) {
        return boot::sameMac(boot::sessionProof(code, nonce_, session_, openPayload_), mac);
    });
    if (!known) {
        say("session refused: the proof does not match a protection code");
        return Result::AuthenticationRefused;
    }
    state_ = State::Open;
    applicationRunning_ = false;
    out.u16(block_).u32(boot::kMemorySize).u8(window_);
    say("session open: bank type " + std::to_string(bank_->type) + ", " + std::to_string(length_) +
        " bytes at " + update::hexText(start_) + ", blocks of " + std::to_string(block_) + ", window of " +
        std::to_string(window_));
    return Result::Ok;
}

// Takes the signed header of a firmware session and decides by range and version whether the load
// may start. The signature itself is checked in finish(), once the code is in memory.
Result SimulatedConverter::manifest(boot::Reader& in, boot::Writer& out) {
    std::span<const std::uint8_t> bytes;
    std::uint8_t flags = 0;
    if (bank_->type != update::kBankFirmware || !in.bytes(update::kFirmwareHeaderSize, bytes) || !in.u8(flags) ||
        in.left() != 0)
        return Result::BadRequest;
    // One header per session: a second could otherwise swap the version or signature after writing
    // has begun.
    if (manifest_) return Result::OutOfOrder;
    update::FirmwareHeader header;
    // Each check runs only if the one before it held, so the logged reason is the first failure.
    Status s = update::readFirmwareHeader(bytes, header);
    if (s && header.format != update::kFirmwareFormat) s = Status::failure("is not signed (format 1)");
    if (s && (header.loadAddress != start_ || header.codeLength != length_))
        s = Status::failure("names " + std::to_string(header.codeLength) + " bytes at " +
                            update::hexText(header.loadAddress) + ", not the session's range");
    if (!s) {
        say("firmware refused: its header " + s.error());
        return Result::FirmwareRefused;
    }
    const std::uint32_t held = firmwareVersion();
    // Written before the version is judged, so the updater receives the held version with a
    // refusal too and can name it in its question to the user.
    out.u32(held);
    // Bit 0 of the flags permits a downgrade. With version 4 held, 3 is refused without the bit,
    // while 4 again passes.
    if (header.version < held && !(flags & 1)) {
        // Refused before anything of the bank changes; the session ends, so that no one
        // keeps it open while deciding.
        state_ = State::Idle;
        say("firmware refused: version " + std::to_string(header.version) + " is older than version " +
            std::to_string(held) + ", which the converter holds");
        return Result::OlderFirmware;
    }
    say("firmware version " + std::to_string(header.version) + " announced (version " + std::to_string(held) +
        " held" + (header.version < held ? ", downgrade allowed)" : ")"));
    // From now on sessionRequest() lets Erase, Write, Read and Finish through for this firmware
    // session.
    manifest_ = std::move(header);
    return Result::Ok;
}

// Verifies what has been received and commits it. All refusals come before the closing record is
// touched and leave the session open, so the updater can send blocks again and repeat Finish.
Result SimulatedConverter::finish(boot::Reader& in, boot::Writer& out) {
    std::uint32_t crc = 0;
    std::uint8_t recordCommand = 0, flags = 0;
    // A record command of 0xFF is refused because committed() would read such a record as blank.
    if (!in.u32(crc) || !in.u8(recordCommand) || !in.u8(flags) || in.left() != 0 || recordCommand == 0xFF)
        return Result::BadRequest;
    const auto range = std::span<const std::uint8_t>(memory_).subspan(start_, length_);
    if (boot::crc32(range) != crc) {
        say("finish refused: the memory at " + update::hexText(start_) + " does not match the sent CRC");
        return Result::CrcMismatch;
    }
    const bool configuration = bank_->type == update::kBankConfiguration;
    if (manifest_) {
        // What the memory holds now, not what the updater said it sent, is what must be signed.
        if (const Status s = update::checkFirmwareSignature(*manifest_, range, config_.firmwareKey); !s) {
            say("finish refused: the firmware received " + s.error());
            return Result::FirmwareRefused;
        }
        say("firmware version " + std::to_string(manifest_->version) + ": the signature holds");
    }
    if (configuration) {
        // Only a session covering exactly the whole image yields a general block. Any other range
        // leaves the span empty, which the next test refuses before it reads a checksum.
        const auto general = start_ == kConfigurationAddress && range.size() == image::kImageSize
                                 ? range.subspan(image::kGeneralOffset, image::kGeneralSize)
                                 : std::span<const std::uint8_t>();
        if (general.empty() || image::getU32(general, image::gen::kChecksum) != image::generalChecksum(general)) {
            say("finish refused: the configuration image at " + update::hexText(start_) +
                (general.empty() ? " is not " + std::to_string(image::kImageSize) + " bytes at " +
                                       update::hexText(kConfigurationAddress)
                                 : std::string(" has a general-block checksum that does not hold")));
            return Result::ImageChecksumBad;
        }
        say("configuration image of " + std::to_string(length_) + " bytes at " + update::hexText(start_) +
            ": general-block checksum holds");
    }
    // Normally done at the first Erase or Write already. It still matters for a session that
    // changed nothing because the memory matched: there too the record must be blank while version
    // and record are replaced.
    clearRecord();
    // The version first: a cut before the record leaves no firmware to start, never an older
    // one counted as the newer.
    if (manifest_)
        store(boot::kFirmwareVersionRecord,
              boot::Writer().u32(manifest_->version).u32(~manifest_->version).take());
    // The record comes last because it alone makes the bank count as committed; its four fields
    // are in the order in which committed() reads them.
    store(bank_->record, boot::Writer().u8(recordCommand).u32(start_).u32(length_).u32(crc).take());
    state_ = State::Idle;
    say("committed " + std::to_string(length_) + " bytes at " + update::hexText(start_) +
        ": CRC holds, closing record written at " + update::hexText(bank_->record));
    // Called after the record is stored, so the receiver finds the new configuration committed.
    if (configuration && configurationWritten) configurationWritten();
    // The boot loader starts only a committed firmware.
    const bool start = (flags & 1) && committed(update::kBankFirmware);
    if (start) {
        applicationRunning_ = true;
        say("leaving the boot loader: the application runs");
    } else if (flags & 1) {
        say("staying in the boot loader: no committed firmware");
    }
    // Tells the updater whether the application really started, which may differ from what it
    // asked for.
    out.u8(start ? 1 : 0);
    return Result::Ok;
}

// Lets a request through only in the state it belongs to: Prove needs an unanswered challenge, the
// others an open session. Manifest and Finish go to their own methods; Erase, Write and Read are
// done here.
Result SimulatedConverter::sessionRequest(Command command, boot::Reader& in, boot::Writer& out) {
    if (command == Command::Prove) return state_ == State::Challenged ? prove(in, out) : Result::OutOfOrder;
    if (state_ != State::Open) return Result::NoSession;
    if (command == Command::Manifest) return manifest(in, out);
    // A firmware session shows its signed header before it may change anything.
    if (bank_->type == update::kBankFirmware && !manifest_) return Result::OutOfOrder;
    if (command == Command::Finish) return finish(in, out);
    // Erase, Write and Read name an offset into the session's range.
    std::uint32_t offset = 0, length = 0;
    std::uint16_t blockLength = 0;
    std::span<const std::uint8_t> data;
    // Erase gives its length in 32 bits, since it may cover the whole range. Read and Write give
    // 16 bits, limited to the agreed block size, and Write adds the data. After the first field
    // that fails, the rest is no longer read.
    bool good = in.u32(offset);
    if (command == Command::Erase) {
        good = good && in.u32(length);
    } else {
        good = good && in.u16(blockLength) && blockLength <= block_;
        length = blockLength;
        if (command == Command::Write) good = good && in.bytes(length, data);
    }
    if (!good || in.left() != 0 || (command != Command::Erase && command != Command::Write &&
                                    command != Command::Read))
        return Result::BadRequest;
    // Subtracting avoids an overflow: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 and
    // seem to fit. For a range of 64 bytes, offset 60 leaves 4, so a length of 8 is refused.
    if (offset > length_ || length > length_ - offset) return Result::OutOfRange;
    const std::uint32_t address = start_ + offset;
    if (command == Command::Read) {
        out.bytes(std::span<const std::uint8_t>(memory_).subspan(address, length));
        return Result::Ok;
    }
    // Read has already returned above, so looking at a bank doesn't invalidate it.
    clearRecord();
    if (command == Command::Erase) {
        store(address, std::vector<std::uint8_t>(length, 0xFF));
        say("erased " + std::to_string(length) + " bytes at " + update::hexText(address));
        return Result::Ok;
    }
    std::vector<std::uint8_t> block(data.begin(), data.end());
    // Simulates a bad memory cell by flipping the lowest bit of the byte written there, which
    // reading back or the CRC in finish() then reveals. With a block of 64 at 0x66000, a cell at
    // 0x66010 changes index 16. The comparison comes first so that the subtraction can't go below
    // zero.
    if (config_.faultyCell && *config_.faultyCell >= address && *config_.faultyCell - address < length)
        block[*config_.faultyCell - address] ^= 1;
    store(address, block);
    return Result::Ok;
}

// Keeps the latest answers, up to one window of them, with the peer and session they belong to.
// handle() repeats them when a request arrives again because its answer was lost.
void SimulatedConverter::remember(const boot::Packet& request, const std::vector<std::uint8_t>& answer) {
    answeredPeer_ = peer_;
    answeredSession_ = session_;
    answered_.push_back({request.sequence, request.command, answer});
    while (answered_.size() > window_)
        answered_.pop_front();
}

// The last answer is kept on purpose: if the reply to Finish gets lost, the updater repeats the
// request and still receives the real result instead of NoSession.
void SimulatedConverter::endSession() {
    state_ = State::Idle;
    waiting_.clear();
    // A late copy of any earlier request of the session now finds none.
    while (answered_.size() > 1)
        answered_.pop_front();
}

// Runs the request that is next in sequence, then those waiting directly behind it. If 12 and 13
// wait when 11 arrives, all three run in order and the one call returns three answers. A gap ends
// the chain.
void SimulatedConverter::carryOut(const boot::Packet& first, std::vector<std::vector<std::uint8_t>>& answers) {
    boot::Packet next;
    for (const boot::Packet* request = &first;;) {
        boot::Reader in(request->payload);
        boot::Writer body;
        const Result result = sessionRequest(static_cast<Command>(request->command), in, body);
        // A refused request uses up its number too, so the updater continues with the next one.
        sequence_ = request->sequence;
        answers.push_back(answerFor(*request, result, body.take()));
        remember(*request, answers.back());
        if (state_ != State::Open) break;
        const auto waiting = waiting_.find(static_cast<std::uint16_t>(sequence_ + 1));
        if (waiting == waiting_.end()) break;
        // Moved out before the entry is erased, because request goes on pointing at this packet in
        // the next round.
        next = std::move(waiting->second);
        waiting_.erase(waiting);
        request = &next;
    }
    // Finish, or a refused proof, ended it: what waited behind is dropped unread.
    if (state_ == State::Idle) endSession();
}

// The order of the checks matters: form and version first, then expiry, repeats, ownership, and
// last the sequence. Time comes from the caller as nowMs, so there is no clock in here.
std::vector<std::vector<std::uint8_t>> SimulatedConverter::handle(std::span<const std::uint8_t> datagram, Peer from,
                                                                  std::int64_t nowMs) {
    std::vector<std::vector<std::uint8_t>> answers;
    const auto request = boot::decode(datagram);
    // Replies are dropped without a word, or two ends could go on answering each other.
    if (!request || (request->command & boot::kReplyBit)) return answers;
    if (request->version != boot::kVersion) {
        answers.push_back(answerFor(*request, Result::VersionRefused, boot::Writer().u8(boot::kVersion).take()));
        return answers;
    }
    // There is no timer: an expired session ends only when the next datagram comes in, whoever
    // sends it.
    if (state_ != State::Idle && nowMs - lastHeard_ > config_.idleTimeoutMs) {
        say(state_ == State::Open ? "session ended: nothing heard for " + std::to_string(config_.idleTimeoutMs) + " ms"
                                  : std::string("challenge expired"));
        endSession();
    }
    // Repeats are answered from memory before anything else is judged. A Write isn't carried out
    // twice, a repeated Open receives the same challenge, and a repeated Finish is answered
    // although its session is over.
    if (from == answeredPeer_ && request->session == answeredSession_)
        for (const Answered& a : answered_)
            if (a.sequence == request->sequence && a.command == request->command) {
                answers.push_back(a.answer);
                return answers;
            }

    boot::Reader in(request->payload);
    boot::Writer body;
    Result result = Result::Ok;
    const auto command = static_cast<Command>(request->command);
    // An updater whose Open went unanswered asks again from a new port (the second boot port)
    // under the same session number: that renews its own challenge.
    if (state_ == State::Challenged && command == Command::Open && from.address == peer_.address &&
        request->session == session_ && from.port != peer_.port)
        state_ = State::Idle;
    // Worked out only now, since the expiry and the renewal above may have set the state to Idle.
    const bool owner = state_ != State::Idle && from == peer_ && request->session == session_;
    if (state_ != State::Idle && !owner) {
        // Someone else's session runs: nothing of it changes, and the sender learns how long
        // it may last at most.
        if (command == Command::Open) {
            result = Result::Busy;
            // With a limit of 5000 ms and the owner last heard 1200 ms ago, this reports 3800.
            body.u32(static_cast<std::uint32_t>(std::max<std::int64_t>(0, config_.idleTimeoutMs - (nowMs - lastHeard_))));
            say("session request refused: busy with another updater's session");
        } else {
            result = Result::NoSession;
        }
        answers.push_back(answerFor(*request, result, body.take()));
        return answers;
    }
    // Only the owner's requests get this far while a session runs, so another sender can't prolong
    // it.
    if (state_ != State::Idle) lastHeard_ = nowMs;
    if (command == Command::Open) {
        result = state_ == State::Idle ? open(in, body, *request, from) : Result::OutOfOrder;
        answers.push_back(answerFor(*request, result, body.take()));
        // Only an accepted Open is remembered. The answers of the session before are dropped at
        // this point, as they were kept just until a new one begins.
        if (state_ == State::Challenged && result == Result::Ok) {
            lastHeard_ = nowMs;
            answered_.clear();
            remember(*request, answers.back());
        }
        return answers;
    }
    if (!owner) {
        answers.push_back(answerFor(*request, Result::NoSession, {}));
        return answers;
    }
    // The distance from the next expected number, in 16 bits so that it works across the wrap:
    // after 65535, number 0 gives 0. A number already passed gives a large value, such as 65535
    // for the latest one, and ends up as out of order.
    const auto ahead = static_cast<std::uint16_t>(request->sequence - sequence_ - 1);
    if (ahead == 0) {
        carryOut(*request, answers);
    } else if (state_ == State::Open && ahead < window_ && command >= Command::Erase && command <= Command::Finish) {
        // Ahead of the next one but inside the window: it waits, and the updater learns which
        // request is missing.
        waiting_.try_emplace(request->sequence, *request);
        // The answer names the missing number. After 10 with a window of 8, requests 12 to 18 wait
        // here and each is told 11. A second copy of a waiting request leaves the first in place.
        answers.push_back(answerFor(*request, Result::Held,
                                    boot::Writer().u16(static_cast<std::uint16_t>(sequence_ + 1)).take()));
    } else {
        answers.push_back(answerFor(*request, Result::OutOfOrder, {}));
    }
    return answers;
}

} // namespace telvari::sim
