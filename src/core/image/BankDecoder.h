#pragma once

#include "common/Status.h"
#include "image/ImageLayout.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reads a configuration image back into its tables, for looking at what a build produced.
namespace telvari::image {

struct GeneralField {
    enum class Kind { Number, Text };
    std::string name;
    std::size_t offset = 0;
    Kind kind = Kind::Number;
    std::uint32_t number = 0;
    std::string text; // UTF-8; for Text fields only
};

struct DecodedRule {
    std::size_t slot = 0;
    std::uint32_t key = 0;
    // The key's fields, taken from the bits each one fills.
    unsigned instance = 0, channel = 0, type = 0, object = 0, event = 0, twoBytes = 0;
    std::uint32_t timeSend = 0, timeOut = 0;
    unsigned position = 0, command = 0;
    std::uint32_t function = 0;
};

struct DecodedFunction {
    std::size_t slot = 0;
    unsigned next = 0, function = 0, condition = 0, channel = 0, brightness = 0;
    float value = 0.0f;
};

struct DecodedImage {
    std::vector<GeneralField> general; // in offset order
    std::uint32_t ruleCount = 0;       // as the general block records it
    std::vector<DecodedRule> rules;    // the used slots (at most the table's 256)
    std::vector<DecodedFunction> functions; // slots 1 to 255 that are not all zero
    std::array<std::uint16_t, kChannelCodes> channels{};
    std::uint32_t storedChecksum = 0, computedChecksum = 0;

    bool checksumHolds() const { return storedChecksum == computedChecksum; }
};

// Fails only when `bytes` is not an image's size; a checksum that does not hold is
// reported through checksumHolds().
Status decodeImage(std::span<const std::uint8_t> bytes, DecodedImage& out);

} // namespace telvari::image
