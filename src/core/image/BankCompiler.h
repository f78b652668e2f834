#pragma once

#include "common/Status.h"
#include "image/ImageLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <pugixml.hpp>
#include <span>

namespace telvari::image {

// One access rule as compiled: the slot fields, and apart from them the six values whose
// sum is the rule key (summed only when the table is written).
struct RuleRecord {
    std::uint8_t instance = 0;
    std::uint8_t channel = 0;
    std::uint8_t type = 0;
    std::uint8_t object = 0;
    std::uint16_t event = 0;
    std::uint8_t twoBytes = 0;
    std::uint32_t timeSend = 0;
    std::uint32_t timeOut = 0;
    std::uint16_t position = 0;
    std::uint8_t command = 0;
    std::uint32_t function = 0;

    std::uint32_t key() const;
};

// One logic function in its slot layout.
struct FunctionRecord {
    std::uint8_t next = 0;
    std::uint8_t function = 0;
    std::uint8_t condition = 0;
    float value = 0.0f;
    std::uint8_t channel = 0;
    std::uint8_t brightness = 0;
};

// Compiles a project folder's ParGen.xml, DALI_Access.xml and DALI2_Access.xml into the
// configuration image. The object holds the working state of one build; every build
// resets it first, so nothing of an earlier build or project is carried over.
class BankCompiler {
public:
    // Compiles the project into the image. On failure (a file that is not well-formed,
    // a missing section, a required attribute missing, more rules or functions than the
    // tables hold) the reason is returned and no image is kept.
    Status Build_Bank(const std::filesystem::path& projectFolder);

    // Writes the image of the last successful build to <projectFolder>/bin/bank.bin.
    Status Save_Bank(const std::filesystem::path& projectFolder) const;
    // Writes the image of the last successful build to `file`.
    Status saveTo(const std::filesystem::path& file) const;

    // The image of the last successful build; empty when there is none.
    std::span<const std::uint8_t> image() const { return {buffer_.data(), length_}; }

    // The readers, in the order Build_Bank calls them. A missing file leaves its part of
    // the working state as the reset left it.
    Status Read_ParGen(const std::filesystem::path& file);
    Status Read_DALI_Devices(const std::filesystem::path& file);
    // `dali2` is the loaded DALI2_Access.xml, or null when the file does not exist.
    Status Read_DALI_Rules(const pugi::xml_document* dali2, std::uint32_t& ruleCount);
    Status Read_DALI_Functions(const pugi::xml_document* dali2);

    // The section writers: each writes its section at `pos` and returns the position after it.
    std::size_t Write_Rules(std::size_t pos, std::span<std::uint8_t> buffer) const;
    std::size_t Write_Functions(std::size_t pos, std::span<std::uint8_t> buffer) const;
    std::size_t Write_General(std::size_t pos, std::span<std::uint8_t> buffer);
    std::size_t Write_Channels(std::size_t pos, std::span<std::uint8_t> buffer) const;

    static constexpr std::size_t kMaxRules = kRuleSlots;
    static constexpr std::size_t kMaxFunctions = kFunctionSlots - 1;

private:
    void reset();

    std::array<std::uint8_t, kGeneralSize> general_{};
    std::array<RuleRecord, kRuleSlots> rules_{};
    std::array<FunctionRecord, kFunctionSlots> functions_{};
    std::uint32_t channelLead_ = 0;
    std::array<std::uint16_t, kChannelCodes> channels_{};
    std::array<std::uint8_t, kImageSize> buffer_{};
    std::size_t length_ = 0;
};

} // namespace telvari::image
