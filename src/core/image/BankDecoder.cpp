/*
 * Turns the raw bytes of a configuration image back into a DecodedImage. decodeImage checks the
 * size, then fills the general fields, rules, functions and channel words from the fixed offsets
 * of the image layout; the table addresses stored in the general block are reported but not
 * followed. kFields tells decodeField where each general field lies and how to read it. A wrong
 * size is the one failure: a checksum that does not match is passed on in the result.
 */
#include "image/BankDecoder.h"

#include <cstring>

namespace telvari::image {
namespace {

enum class Width { U8, U16, U32, Bytes4, Bytes8, Text8, Text16 };

struct FieldLayout {
    const char* name;
    // Counted from the start of the general block, not of the image. Offset plus width must stay
    // inside the block, because decodeField checks no bounds.
    std::size_t offset;
    Width width;
};

// Fields are decoded in the order of this table, which is what puts DecodedImage::general in
// offset order; a new entry belongs where its offset places it.
constexpr FieldLayout kFields[] = {
    {"constant_000", gen::kConst0, Width::U32},
    {"constant_004", gen::kConst4, Width::U32},
    {"mstp_baud_rate", gen::kMstpBaud, Width::U32},
    {"constant_010", gen::kConst10, Width::U16},
    {"mstp_parity", gen::kMstpParity, Width::U16},
    {"ip_address", gen::kIpAddress, Width::Bytes4},
    {"subnet_mask", gen::kSubnetMask, Width::Bytes4},
    {"gateway", gen::kGateway, Width::Bytes4},
    {"application_port", gen::kApplicationPort, Width::U16},
    {"constant_036", gen::kConst36, Width::U16},
    {"dali_console_port", gen::kDaliConsolePort, Width::U16},
    {"bacnet_ip_port", gen::kBacnetIpPort, Width::U16},
    {"device_name", gen::kDeviceName, Width::Text16},
    {"position_count", gen::kPositionCount, Width::U32},
    {"mstp_mac_address", gen::kMstpMac, Width::U8},
    {"mstp_max_master", gen::kMstpMaxMaster, Width::U8},
    {"mstp_max_info_frames", gen::kMstpMaxInfoFrames, Width::U8},
    {"mstp_network", gen::kMstpNetwork, Width::U16},
    {"mstp_device_instance", gen::kMstpDeviceInstance, Width::U32},
    {"ip_device_instance_copy", gen::kIpDeviceInstanceCopy, Width::U32},
    {"ip_device_instance", gen::kIpDeviceInstance, Width::U32},
    {"mstp_baud_rate_copy", gen::kMstpBaudCopy, Width::U32},
    {"constant_194", gen::kConst194, Width::U32},
    {"mstp_parity_copy", gen::kMstpParityCopy, Width::U8},
    {"constant_1af", gen::kConst1AF, Width::U8},
    {"constants_1b4", gen::kConst1B4, Width::Bytes8},
    {"constant_1cc", gen::kConst1CC, Width::U16},
    {"constant_1d4", gen::kConst1D4, Width::U16},
    {"constant_1d6", gen::kConst1D6, Width::U16},
    {"constant_1d8", gen::kConst1D8, Width::U16},
    {"constant_1de", gen::kConst1DE, Width::U16},
    {"channel_table_address", gen::kChannelTableAddr, Width::U32},
    {"rule_count", gen::kRuleCount, Width::U32},
    {"rule_table_address", gen::kRuleTableAddr, Width::U32},
    {"function_table_address", gen::kFunctionTableAddr, Width::U32},
    {"version", gen::kVersion, Width::Text8},
    {"options", gen::kOptions, Width::U32},
    {"constant_768", gen::kConst768, Width::U32},
    {"constant_76c", gen::kConst76C, Width::U32},
    {"checksum", gen::kChecksum, Width::U32},
};

// A text field: one character per byte up to the first zero, given back as UTF-8.
std::string textField(std::span<const std::uint8_t> field) {
    std::string out;
    // A text that fills its whole field has no closing zero, so the loop then stops at the field's
    // end.
    for (const std::uint8_t b : field) {
        if (b == 0) break;
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            // A byte from 0x80 up is taken as the code point of the same number, which UTF-8
            // writes as two bytes: 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// Joins the bytes as decimal numbers in stored order: C0 A8 01 0A gives 192.168.1.10.
std::string dottedBytes(std::span<const std::uint8_t> field) {
    std::string out;
    for (const std::uint8_t b : field) {
        if (!out.empty()) out += '.';
        out += std::to_string(b);
    }
    return out;
}

GeneralField decodeField(std::span<const std::uint8_t> general, const FieldLayout& field) {
    GeneralField f{field.name, field.offset, GeneralField::Kind::Number, 0, {}};
    switch (field.width) {
    case Width::U8: f.number = general[field.offset]; break;
    case Width::U16: f.number = getU16(general, field.offset); break;
    case Width::U32: f.number = getU32(general, field.offset); break;
    case Width::Bytes4:
    case Width::Bytes8:
        f.kind = GeneralField::Kind::Text;
        f.text = dottedBytes(general.subspan(field.offset, field.width == Width::Bytes4 ? 4 : 8));
        break;
    case Width::Text8:
    case Width::Text16:
        f.kind = GeneralField::Kind::Text;
        f.text = textField(general.subspan(field.offset, field.width == Width::Text8 ? 8 : 16));
        break;
    }
    return f;
}

} // namespace

Status decodeImage(std::span<const std::uint8_t> bytes, DecodedImage& out) {
    if (bytes.size() != kImageSize)
    {
        std::string why = "A configuration image has ";
        why += std::to_string(kImageSize);
        why += " bytes, this file has ";
        why += std::to_string(bytes.size());
        return Status::failure(why);
    }
    // The vectors below are only appended to, so results of an earlier call must go first. A size
    // failure returns before this and leaves the caller's object as it was.
    out = DecodedImage{};
    const auto general = bytes.subspan(kGeneralOffset, kGeneralSize);
    for (const FieldLayout& field : kFields) out.general.push_back(decodeField(general, field));
    out.storedChecksum = getU32(general, gen::kChecksum);
    out.computedChecksum = generalChecksum(general);

    out.ruleCount = getU32(general, gen::kRuleCount);
    // The stored count can be larger than the table, so reading stops at the last slot while
    // out.ruleCount keeps the number as stored.
    const std::size_t used = out.ruleCount < kRuleSlots ? out.ruleCount : kRuleSlots;
    for (std::size_t i = 0; i < used; ++i) {
        const auto slot = bytes.subspan(kRuleTableOffset + i * kRuleSlotSize, kRuleSlotSize);
        DecodedRule r;
        r.slot = i;
        r.key = getU32(slot, 0);
        // Each field is shifted down and masked to its own width. Key 0x144503 gives instance 3,
        // channel 5, type 1, object 1, event 2 and twoBytes 0. Bits 30 and 31 belong to no field
        // and show only in r.key.
        r.instance = r.key & 0xFF;
        r.channel = (r.key >> 8) & 0x3F;
        r.type = (r.key >> 14) & 0xF;
        r.object = (r.key >> 18) & 0x1;
        r.event = (r.key >> 19) & 0x3FF;
        r.twoBytes = (r.key >> 29) & 0x1;
        r.timeSend = getU32(slot, 4);
        r.timeOut = getU32(slot, 8);
        r.position = getU16(slot, 12);
        r.command = slot[14];
        r.function = getU32(slot, 16);
        out.rules.push_back(r);
    }

    // Starts at 1, in line with the compiler's limit of kFunctionSlots - 1 functions. An empty
    // slot is skipped without ending the scan, so f.slot, not the position in the vector, is the
    // function's number.
    for (std::size_t i = 1; i < kFunctionSlots; ++i) {
        const auto slot = bytes.subspan(kFunctionTableOffset + i * kFunctionSlotSize, kFunctionSlotSize);
        bool empty = true;
        for (const std::uint8_t b : slot) empty = empty && b == 0;
        if (empty) continue;
        DecodedFunction f;
        f.slot = i;
        f.next = slot[0];
        f.function = slot[1];
        f.condition = slot[2];
        const std::uint32_t bits = getU32(slot, 4);
        // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0, where a
        // cast would give 1065353216.0.
        std::memcpy(&f.value, &bits, sizeof bits);
        f.channel = slot[8];
        f.brightness = slot[9];
        out.functions.push_back(f);
    }

    const auto channels = bytes.subspan(kChannelTableOffset, kChannelTableSize);
    // The words follow four leading bytes that are not decoded here; the word of channel code 80
    // starts at byte 164 of the table.
    for (std::size_t c = 0; c < kChannelCodes; ++c) out.channels[c] = getU16(channels, 4 + 2 * c);
    return {};
}

} // namespace telvari::image
