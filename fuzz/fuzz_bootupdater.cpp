// The updater's side of the boot protocol: whatever the converter answers, the updater ends
// with an outcome and a reason, and reports success only after the converter accepted Finish.
#include "FuzzSupport.h"
#include "update/FirmwareFile.h"
#include "update/Updater.h"

using namespace telvari;
using namespace telvari::update;

namespace {

// Answers each request with the input's next bytes: raw, or as a reply to that very request.
class FuzzLink final : public DatagramLink {
public:
    FuzzLink(const std::uint8_t* data, std::size_t size) : at_(data), left_(size) {}
    Status connect(const Ipv4&, std::uint16_t) override { return {}; }
    Status send(std::span<const std::uint8_t> datagram) override {
        last_ = boot::decode(datagram);
        return {};
    }
    std::optional<std::vector<std::uint8_t>> receive(int) override {
        if (!left_ || !last_) return std::nullopt;
        const std::uint8_t mode = take(1).at(0);
        std::vector<std::uint8_t> body = take(mode >> 2);
        if (mode & 1) return body;
        if (last_->command == 0x05 && !body.empty() && body[0] == 0) finishAccepted = true;
        return boot::encode({static_cast<std::uint8_t>(last_->command | boot::kReplyBit), last_->sequence,
                             (mode & 2) ? last_->session + 1 : last_->session, body});
    }
    bool finishAccepted = false;

private:
    std::vector<std::uint8_t> take(std::size_t n) {
        n = std::min(n, left_);
        std::vector<std::uint8_t> out(at_, at_ + n);
        at_ += n;
        left_ -= n;
        return out;
    }
    const std::uint8_t* at_;
    std::size_t left_;
    std::optional<boot::Packet> last_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
