// The updater's side of the boot protocol: whatever the converter answers, the updater ends
// with an outcome and a reason, and reports success only after the converter accepted Finish.
#include "FuzzSupport.h"
#include "update/FirmwareFile.h"
#include "update/Updater.h"

#include <deque>

using namespace telvari;
using namespace telvari::update;

namespace {

// Answers the requests under way with the input's next bytes: raw, or as a reply to one of
// them. Time passes only as the updater waits.
class FuzzLink final : public DatagramLink {
public:
    FuzzLink(const std::uint8_t* data, std::size_t size) : at_(data), left_(size) {}
    Status connect(const Ipv4&, std::uint16_t) override { return {}; }
    Status send(std::span<const std::uint8_t> datagram) override {
        if (auto p = boot::decode(datagram)) {
            sent_.push_back(std::move(*p));
            // Only the latest requests are kept, twice the default window, so a reply can also go
            // to an older request than the one the updater now waits on.
            if (sent_.size() > 2 * boot::kDefaultWindow) sent_.pop_front();
        }
        return {};
    }
    std::optional<std::vector<std::uint8_t>> receive(int timeoutMs) override {
        // With no input left, or nothing sent yet, the whole timeout passes at once. That ends the
        // updater's waits once the input is used up, and keeps sent_ from being empty in the
        // modulo below.
        if (!left_ || sent_.empty()) {
            clock_ += timeoutMs;
            return std::nullopt;
        }
        // Bit 0 gives a raw datagram, bit 1 a wrong session number, and the upper six bits the
        // body length, 0 to 63. Mode 0x0A, for example, is a reply with two body bytes under
        // session + 1.
        const std::uint8_t mode = byte();
        // Counts back from the newest request: a byte of 0 picks the last one sent, and with three
        // kept, 4 picks the one before it.
        const boot::Packet& to = sent_[sent_.size() - 1 - byte() % sent_.size()];
        std::vector<std::uint8_t> body = take(mode >> 2);
        if (mode & 1) return body;
        // A reply to command 0x05 counts as acceptance only if its first body byte is 0; an empty
        // body does not count.
        if (to.command == 0x05 && !body.empty() && body[0] == 0) finishAccepted = true;
        return boot::encode({static_cast<std::uint8_t>(to.command | boot::kReplyBit), to.sequence,
                             (mode & 2) ? to.session + 1 : to.session, body});
    }
    std::int64_t nowMs() override { return clock_; }
    bool finishAccepted = false;

private:
    std::vector<std::uint8_t> take(std::size_t n) {
        // Near the end of the input this gives fewer bytes than asked for, and byte() then reads
        // 0.
        n = std::min(n, left_);
        std::vector<std::uint8_t> out(at_, at_ + n);
        at_ += n;
        left_ -= n;
        return out;
    }
    std::uint8_t byte() {
        const auto b = take(1);
        return b.empty() ? 0 : b[0];
    }
    const std::uint8_t* at_;
    std::size_t left_;
    std::deque<boot::Packet> sent_;
    std::int64_t clock_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Written on the first input only and used again by the later ones, since the fuzzed bytes
    // shape the replies and not the image.
    static const std::filesystem::path image = [] {
        const auto file = scratchFolder() / "bank.bin";
        writeFile(file, std::string(1500, '\x42'));
        return file;
    }();
    UpdaterJob job;
    job.protection = "CODE";
    JobOperation op;
    op.address = {127, 0, 0, 1};
    op.port = op.portSec = 2008;
    op.file = image;
    op.startAddress = 0x66000;
    op.bankType = kBankConfiguration;
    op.readBack = true;
    op.erase = true;
    op.commandCss = 0x0B;
    job.operations.push_back(op);
    FuzzLink link(data, size);
    UpdaterListener quiet;
    UpdaterTiming timing;
    timing.retries = 1;
    const UpdaterResult r = Updater(link, timing, {}, quiet).run(job);
    if (r.outcome != Outcome::Success && r.message.empty()) broken("a failure without a reason");
    if (r.outcome == Outcome::Success && !link.finishAccepted) broken("success without an accepted Finish");
    return 0;
}
