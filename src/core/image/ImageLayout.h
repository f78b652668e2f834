/*
 * Gives the byte positions of the image's sections and fields as constants, with small helpers
 * that read and write little-endian values through a span. The section offsets are chained, each
 * starting where the one before ends, so a changed slot count or size moves what follows and the
 * total. Offsets in gen count from the start of the general block, so they belong with a span of
 * that block, not of the whole image. The checksum covers that block, so it has to be taken after
 * the block's other fields are written.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Layout of the configuration image bank.bin: four little-endian sections at fixed file
// offsets, each also at a fixed address of the converter's memory.
namespace telvari::image {

inline constexpr std::size_t kRuleSlots = 256;
inline constexpr std::size_t kRuleSlotSize = 20;
inline constexpr std::size_t kFunctionSlots = 256; // slot 0 is never used
inline constexpr std::size_t kFunctionSlotSize = 12;
inline constexpr std::size_t kChannelCodes = 81; // 64 devices, 16 groups, broadcast

inline constexpr std::size_t kRuleTableOffset = 0;
inline constexpr std::size_t kRuleTableSize = kRuleSlots * kRuleSlotSize;                  // 5120
inline constexpr std::size_t kFunctionTableOffset = kRuleTableOffset + kRuleTableSize;     // 5120
inline constexpr std::size_t kFunctionTableSize = kFunctionSlots * kFunctionSlotSize;      // 3072
inline constexpr std::size_t kGeneralOffset = kFunctionTableOffset + kFunctionTableSize;   // 8192
inline constexpr std::size_t kGeneralSize = 2048;
inline constexpr std::size_t kChannelTableOffset = kGeneralOffset + kGeneralSize;          // 10240
inline constexpr std::size_t kChannelTableSize = 256;
inline constexpr std::size_t kImageSize = kChannelTableOffset + kChannelTableSize;         // 10496

// The addresses are literals and do not follow the offsets, but they keep the same spacing:
// 0x67400 - 5120 and 0x68000 - 8192 both give 0x66000. Resizing a section means changing the
// addresses after it by hand.
inline constexpr std::uint32_t kRuleTableAddress = 0x66000;
inline constexpr std::uint32_t kFunctionTableAddress = 0x67400;
inline constexpr std::uint32_t kGeneralAddress = 0x68000;
inline constexpr std::uint32_t kChannelTableAddress = 0x68800;

// Offsets inside the general block.
namespace gen {
inline constexpr std::size_t kConst0 = 0x000;
inline constexpr std::size_t kConst4 = 0x004;
inline constexpr std::size_t kMstpBaud = 0x00C;
inline constexpr std::size_t kConst10 = 0x010;
inline constexpr std::size_t kMstpParity = 0x012;
inline constexpr std::size_t kIpAddress = 0x028;
inline constexpr std::size_t kSubnetMask = 0x02C;
inline constexpr std::size_t kGateway = 0x030;
// This field and the next three lie two bytes apart; putU32 here would run over kConst36.
inline constexpr std::size_t kApplicationPort = 0x034;
inline constexpr std::size_t kConst36 = 0x036;
inline constexpr std::size_t kDaliConsolePort = 0x038;
inline constexpr std::size_t kBacnetIpPort = 0x03A;
inline constexpr std::size_t kDeviceName = 0x050;
inline constexpr std::size_t kDeviceNameSize = 16;
inline constexpr std::size_t kPositionCount = 0x078;
// Three single-byte neighbours: putU16 here would overwrite kMstpMaxMaster.
inline constexpr std::size_t kMstpMac = 0x100;
inline constexpr std::size_t kMstpMaxMaster = 0x101;
inline constexpr std::size_t kMstpMaxInfoFrames = 0x102;
inline constexpr std::size_t kMstpNetwork = 0x10E;
inline constexpr std::size_t kMstpDeviceInstance = 0x12C;
inline constexpr std::size_t kIpDeviceInstanceCopy = 0x130;
inline constexpr std::size_t kIpDeviceInstance = 0x134;
inline constexpr std::size_t kMstpBaudCopy = 0x190;
inline constexpr std::size_t kConst194 = 0x194;
inline constexpr std::size_t kMstpParityCopy = 0x1A8;
inline constexpr std::size_t kConst1AF = 0x1AF;
inline constexpr std::size_t kConst1B4 = 0x1B4; // eight bytes
inline constexpr std::size_t kConst1CC = 0x1CC;
inline constexpr std::size_t kConst1D4 = 0x1D4;
inline constexpr std::size_t kConst1D6 = 0x1D6;
inline constexpr std::size_t kConst1D8 = 0x1D8;
inline constexpr std::size_t kConst1DE = 0x1DE;
// An offset inside this block, unlike kChannelTableAddress, which is a memory address. Both are
// plain integers, so the compiler does not notice a mix-up.
inline constexpr std::size_t kChannelTableAddr = 0x5FC;
inline constexpr std::size_t kRuleCount = 0x628;
inline constexpr std::size_t kRuleTableAddr = 0x62C;
inline constexpr std::size_t kFunctionTableAddr = 0x640;
inline constexpr std::size_t kVersion = 0x66C;
inline constexpr std::size_t kVersionSize = 8;
inline constexpr std::size_t kOptions = 0x764;
inline constexpr std::size_t kConst768 = 0x768;
inline constexpr std::size_t kConst76C = 0x76C;
// The last four bytes of the 2048-byte block, 0x7FC to 0x7FF.
inline constexpr std::size_t kChecksum = 0x7FC;

// Bit 17, out of reach of a 16-bit write.
inline constexpr std::uint32_t kOptionDali2 = 0x20000;
} // namespace gen

// Bits of a device's channel flag word.
namespace chan {
inline constexpr std::uint16_t kPresent = 0x8000;
inline constexpr std::uint16_t kStartBreak = 0x0001;
inline constexpr std::uint16_t kMinMaxOnly = 0x0004;
inline constexpr std::uint16_t kRecallMinMax = 0x0008;
inline constexpr std::uint16_t kRecallOldValue = 0x0010;
} // namespace chan

// Little-endian field access. Callers pass offsets from the tables above, which all lie
// inside the buffers they are used on.
inline void putU8(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) { b[at] = static_cast<std::uint8_t>(v); }
// Bits above the low 16 are dropped without notice: 0x12345 is stored as 45 23.
inline void putU16(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// 0x66000 is stored as 00 60 06 00.
inline void putU32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint16_t getU16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t getU32(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint32_t v = 0;
    // The test runs before the decrement, so the unsigned index takes the values 3, 2, 1, 0 and
    // the highest byte is shifted in first.
    for (std::size_t i = 4; i-- > 0;) v = (v << 8) | b[at + i];
    return v;
}

// Byte sum of the general block up to its checksum field.
inline std::uint32_t generalChecksum(std::span<const std::uint8_t> general) {
    std::uint32_t sum = 0;
    // Stopping before the checksum field makes the sum the same whether or not that field is
    // filled in. It is at most 2044 * 255 = 521220, so it cannot overflow.
    for (std::size_t i = 0; i < gen::kChecksum; ++i) sum += general[i];
    return sum;
}

} // namespace telvari::image
