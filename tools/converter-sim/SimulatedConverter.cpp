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

} // namespace

SimulatedConverter::SimulatedConverter(ConverterConfig config)
    : config_(std::move(config)), memory_(config_.memorySize, 0xFF) {}

std::span<const std::uint8_t> SimulatedConverter::configuration() const {
    if (memory_.size() < kConfigurationAddress + image::kImageSize) return {};
    return std::span<const std::uint8_t>(memory_).subspan(kConfigurationAddress, image::kImageSize);
}

bool SimulatedConverter::inRange(std::uint32_t address, std::uint64_t length) const {
    return address <= memory_.size() && length <= memory_.size() - address;
}

Result SimulatedConverter::open(boot::Reader& in, boot::Writer& out, std::uint32_t session) {
    std::uint32_t protectionAddress = 0;
    std::uint8_t memoryType = 0, bankType = 0, codeLength = 0;
    std::span<const std::uint8_t> code;
    if (!in.u32(protectionAddress) || !in.u8(memoryType) || !in.u8(bankType) || !in.u8(codeLength) ||
        !in.bytes(codeLength, code))
        return Result::BadRequest;
    const std::string given(code.begin(), code.end());
    if (std::find(config_.protections.begin(), config_.protections.end(), given) ==
        config_.protections.end()) {
        say("session refused: wrong protection code");
        session_ = 0;
        return Result::ProtectionRefused;
    }
    if (memoryType != 0 || (bankType != update::kBankFirmware && bankType != update::kBankConfiguration)) {
        say("session refused: memory type " + std::to_string(memoryType) + ", bank type " +
            std::to_string(bankType));
        return Result::Unsupported;
    }
    session_ = session;
    bankType_ = bankType;
    applicationRunning_ = false;
    out.u16(config_.maxBlock).u32(static_cast<std::uint32_t>(memory_.size()));
    say("session open: bank type " + std::to_string(bankType) + ", protection at " +
        update::hexText(protectionAddress));
    return Result::Ok;
}

Result SimulatedConverter::finish(boot::Reader& in) {
    std::uint32_t address = 0, length = 0, crc = 0;
    if (!in.u32(address) || !in.u32(length) || !in.u32(crc)) return Result::BadRequest;
    if (!inRange(address, length)) return Result::OutOfRange;
    const auto range = std::span<const std::uint8_t>(memory_).subspan(address, length);
    if (boot::crc32(range) != crc) {
        say("finish refused: the memory at " + update::hexText(address) + " does not match the sent CRC");
        return Result::CrcMismatch;
    }
    if (address == kConfigurationAddress) {
        const auto general = range.size() == image::kImageSize
                                 ? range.subspan(image::kGeneralOffset, image::kGeneralSize)
                                 : std::span<const std::uint8_t>();
        if (general.empty() ||
            image::getU32(general, image::gen::kChecksum) != image::generalChecksum(general)) {
            say("finish refused: the configuration image at " + update::hexText(address) +
                (general.empty() ? " is not " + std::to_string(image::kImageSize) + " bytes long"
                                 : std::string(" has a general-block checksum that does not hold")));
            return Result::ImageChecksumBad;
        }
        say("configuration image of " + std::to_string(length) + " bytes at " + update::hexText(address) +
            ": general-block checksum holds");
        if (configurationWritten) configurationWritten();
        return Result::Ok;
    }
    say("finished " + std::to_string(length) + " bytes at " + update::hexText(address) + ", CRC holds");
    return Result::Ok;
}

std::optional<std::vector<std::uint8_t>> SimulatedConverter::handle(std::span<const std::uint8_t> datagram) {
    const auto request = boot::decode(datagram);
    if (!request || (request->command & boot::kReplyBit)) return std::nullopt;
    if (request->session == lastSession_ && request->sequence == lastSequence_ &&
        request->command == lastCommand_ && !lastAnswer_.empty())
        return lastAnswer_;

    boot::Reader in(request->payload);
    boot::Writer body;
    Result result = Result::Ok;
    const auto command = static_cast<Command>(request->command);
    if (command == Command::Open) {
        result = open(in, body, request->session);
    } else if (session_ == 0 || request->session != session_) {
        result = Result::NoSession;
    } else {
        switch (command) {
        case Command::Erase: {
            std::uint32_t address = 0, length = 0;
            if (!in.u32(address) || !in.u32(length))
                result = Result::BadRequest;
            else if (!inRange(address, length))
                result = Result::OutOfRange;
            else {
                std::fill_n(memory_.begin() + address, length, 0xFF);
                say("erased " + std::to_string(length) + " bytes at " + update::hexText(address));
            }
            break;
        }
        case Command::Write: {
            std::uint32_t address = 0;
            std::uint16_t length = 0;
            std::span<const std::uint8_t> data;
            if (!in.u32(address) || !in.u16(length) || length > config_.maxBlock || !in.bytes(length, data))
                result = Result::BadRequest;
            else if (!inRange(address, length))
                result = Result::OutOfRange;
            else {
                std::copy(data.begin(), data.end(), memory_.begin() + address);
                if (config_.faultyCell && *config_.faultyCell >= address &&
                    *config_.faultyCell < address + length)
                    memory_[*config_.faultyCell] ^= 1;
            }
            break;
        }
        case Command::Read: {
            std::uint32_t address = 0;
            std::uint16_t length = 0;
            if (!in.u32(address) || !in.u16(length) || length > config_.maxBlock)
                result = Result::BadRequest;
            else if (!inRange(address, length))
                result = Result::OutOfRange;
            else
                body.bytes(std::span<const std::uint8_t>(memory_).subspan(address, length));
            break;
        }
        case Command::Finish:
            result = finish(in);
            break;
        case Command::WriteCss: {
            std::uint32_t cssAddress = 0, start = 0, length = 0, crc = 0;
            std::uint8_t cssCommand = 0;
            if (!in.u32(cssAddress) || !in.u8(cssCommand) || !in.u32(start) || !in.u32(length) ||
                !in.u32(crc))
                result = Result::BadRequest;
            else if (!inRange(cssAddress, 13))
                result = Result::OutOfRange;
            else {
                const std::vector<std::uint8_t> record =
                    boot::Writer().u8(cssCommand).u32(start).u32(length).u32(crc).take();
                std::copy(record.begin(), record.end(), memory_.begin() + cssAddress);
                say("CSS record at " + update::hexText(cssAddress) + ": command " +
                    update::hexText(cssCommand) + ", " + std::to_string(length) + " bytes from " +
                    update::hexText(start));
            }
            break;
        }
        case Command::GoToApp:
            session_ = 0;
            applicationRunning_ = true;
            say("leaving the boot loader: the application runs");
            break;
        default:
            result = Result::BadRequest;
            break;
        }
    }

    boot::Writer payload;
    payload.u8(static_cast<std::uint8_t>(result)).bytes(body.take());
    const boot::Packet answer{static_cast<std::uint8_t>(request->command | boot::kReplyBit),
                              request->sequence, request->session, payload.take()};
    lastSession_ = request->session;
    lastSequence_ = request->sequence;
    lastCommand_ = request->command;
    lastAnswer_ = boot::encode(answer);
    return lastAnswer_;
}

} // namespace telvari::sim
