/*
 * Builds the binary configuration image of a project from its XML files and saves it. Build_Bank
 * resets the members, lets the readers turn XML text into codes and numbers held in the members,
 * and then has the writers lay these out one after another in buffer_. The readers must finish
 * before the writers start, because the fields they set in general_ go into its checksum. length_
 * is set after every step has succeeded, and saveTo refuses to write while it differs from the
 * full image size. An absent project file is no error: its part of the image keeps the values from
 * reset.
 */
#include "image/BankCompiler.h"

#include "app/Product.h"
#include "common/AtomicFile.h"
#include "common/IntConv.h"
#include "common/Xml.h"
#include "image/Codes.h"
#include "pages/dali/DaliAccess.h"
#include "pages/dali/DaliLists.h"
#include "pages/pargen/ParGen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace telvari::image {
namespace {

namespace fs = std::filesystem;

using dali::kFunctionsSection;
using dali::kRulesSection;
// The names come from the page's own constants, so the compiler looks for the same files and root
// element that the page code names.
constexpr const char* kDaliAccessFile = dali::kDevicesFile;
constexpr const char* kDali2AccessFile = dali::kRulesFile;
constexpr const char* kDali2Root = dali::kRulesRoot;

// Joins texts by appending (g++ 12 warns falsely on chains of operator+ at -O3).
template <typename... Parts>
std::string cat(const Parts&... parts) {
    // The fold appends the parts to one string from left to right, so the text comes out in
    // argument order.
    std::string s;
    (s += ... += parts);
    return s;
}

// Writes `text` one byte per character (the low 8 bits of its code) into a zeroed field,
// never more than the field holds. Project files are UTF-8; a byte that does not start a
// valid sequence stands for itself.
void putText(std::span<std::uint8_t> field, std::string_view text) {
    // Clearing the whole field first pads short texts with zeros. A text that fills the field gets
    // no terminating zero, so a reader has to go by the field size.
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    std::size_t out = 0, i = 0;
    while (out < field.size() && i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes should follow: 0xC3 asks for 1, 0xE2 for
        // 2, 0xF0 for 3. ASCII and stray continuation bytes give 0 and are copied as they are.
        const std::size_t extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 && lead < 0xF0 ? 2
                                : lead >= 0xC0 && lead < 0xE0 ? 1 : 0;
        std::uint32_t code = lead;
        std::size_t used = 1;
        // The last continuation byte would be at i + extra, so this test keeps the loop inside the
        // text. A sequence cut off at the end falls back to byte-by-byte copying.
        if (extra > 0 && i + extra < text.size()) {
            // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3
            // continuation bytes. For C3 A9, c starts as 3 and becomes (3 << 6) | 0x29 = 0xE9,
            // which is stored as the single byte E9.
            std::uint32_t c = lead & (0x3Fu >> extra);
            std::size_t k = 1;
            for (; k <= extra && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80; ++k)
                c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            // k passes extra only when each expected byte was a continuation byte. Otherwise code
            // and used keep their one-byte values, and the bytes after the lead are examined again
            // on their own.
            if (k > extra) {
                code = c;
                used = 1 + extra;
            }
        }
        // Characters above U+00FF lose their high bits here: U+20AC is stored as 0xAC.
        field[out++] = static_cast<std::uint8_t>(code);
        i += used;
    }
}

// A negative number wraps modulo 2^32, so "-1" becomes 0xFFFFFFFF. Callers that cast the result to
// a narrower field keep its low bits.
std::uint32_t asInt(std::string_view text, int def) { return static_cast<std::uint32_t>(strToIntDef(text, def)); }

// An element that is absent is read as empty text, which is no number, so it ends in the same
// default as unreadable text.
std::uint32_t keyInt(pugi::xml_node root, const char* key, int def) {
    return asInt(xml::childText(root, key, ""), def);
}

std::string rowError(const char* what, std::size_t row, const char* attribute) {
    return cat(kDali2AccessFile, ": ", what, " ", std::to_string(row), " has no attribute ", attribute);
}

} // namespace

// Packs the fields that identify a rule into one 32-bit word, lowest first: instance from bit 0,
// channel from 8, type from 14, object from 18, event from 19 and twoBytes from 29. Instance 5,
// channel 2 and type 1 with the rest zero give 5 + 512 + 16384 = 16901.
std::uint32_t RuleRecord::key() const {
    // Terms as wide as their fields; the sum wraps modulo 2^32.
    return std::uint32_t{instance} + (std::uint32_t{channel} << 8) + (std::uint32_t{type} << 14) +
           (std::uint32_t{object} << 18) + (std::uint32_t{event} << 19) + (std::uint32_t{twoBytes} << 29);
}

// Puts all members back to the state of an empty project, so that nothing of an earlier build
// shows up in the next one. The values written here remain in the image wherever the readers do
// not replace them, for instance when the project has no parameter file.
void BankCompiler::reset() {
    general_.fill(0);
    const std::span<std::uint8_t> g(general_);
    putU32(g, gen::kConst0, 125000);
    putU32(g, gen::kConst4, 125000);
    putU32(g, gen::kMstpBaud, 9600);
    putU16(g, gen::kConst10, 8);
    static constexpr std::uint8_t kIp[] = {192, 168, 2, 205}, kMask[] = {255, 255, 255, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        putU8(g, gen::kIpAddress + i, kIp[i]);
        putU8(g, gen::kSubnetMask + i, kMask[i]);
        putU8(g, gen::kGateway + i, 255);
    }
    putU16(g, gen::kApplicationPort, 10000);
    putU16(g, gen::kConst36, 10001);
    putU16(g, gen::kDaliConsolePort, 10001);
    putU32(g, gen::kConst194, 38400);
    putU8(g, gen::kConst1AF, 1);
    for (std::size_t i = 0; i < 8; ++i) putU8(g, gen::kConst1B4 + i, 8);
    putU16(g, gen::kConst1CC, 3671);
    putU16(g, gen::kConst1D4, 50000);
    putU16(g, gen::kConst1D6, 50001);
    putU16(g, gen::kConst1D8, 50002);
    putU16(g, gen::kConst1DE, 512);
    putU32(g, gen::kConst768, 6000);
    putU32(g, gen::kConst76C, 100);

    rules_.fill({});
    functions_.fill({});
    channelLead_ = 0;
    channels_.fill(0);
    buffer_.fill(0);
    // A length of 0 marks the image as not built. If a later build fails, saveTo therefore reports
    // an error and does not write a half-filled buffer.
    length_ = 0;
}

// Runs a whole build and returns the first failure. The members may then hold partly read data,
// but length_ is still 0, so that data cannot be saved, and the next call starts again from reset.
Status BankCompiler::Build_Bank(const fs::path& projectFolder) {
    reset();
    const std::span<std::uint8_t> g(general_);
    putU32(g, gen::kRuleTableAddr, kRuleTableAddress);
    putU32(g, gen::kFunctionTableAddr, kFunctionTableAddress);
    putU32(g, gen::kChannelTableAddr, kChannelTableAddress);

    if (Status s = Read_ParGen(projectFolder / pargen::kFileName); !s) return s;
    if (Status s = Read_DALI_Devices(projectFolder / kDaliAccessFile); !s) return s;

    // Both rule and function readers walk the same file; it is parsed once.
    pugi::xml_document dali2;
    // When the file is absent, both readers get a null pointer and leave their tables empty. When
    // it is present, a missing root element or section makes the build fail.
    bool dali2Exists = false;
    if (Status s = xml::loadIfPresent(dali2, projectFolder / kDali2AccessFile, dali2Exists); !s) return s;
    std::uint32_t ruleCount = 0;
    if (Status s = Read_DALI_Rules(dali2Exists ? &dali2 : nullptr, ruleCount); !s) return s;
    // The count has to be in general_ before Write_General runs, or the checksum would not cover
    // it.
    putU32(g, gen::kRuleCount, ruleCount);
    if (Status s = Read_DALI_Functions(dali2Exists ? &dali2 : nullptr); !s) return s;

    // Each writer takes the offset where its block starts and returns the offset just after it, so
    // the order of these calls is the order of the blocks: rules, functions, general, channels. A
    // block that is moved or resized must still agree with the table addresses stored in general_
    // above.
    std::size_t length = 0;
    length = Write_Rules(length, buffer_);
    length = Write_Functions(length, buffer_);
    length = Write_General(length, buffer_);
    length = Write_Channels(length, buffer_);
    length_ = length;
    return {};
}

Status BankCompiler::Save_Bank(const fs::path& projectFolder) const {
    return saveTo(projectFolder / "bin" / "bank.bin");
}

Status BankCompiler::saveTo(const fs::path& file) const {
    // Catches both a save before the first build and a save after a failed one, since length_ is 0
    // in either case.
    if (length_ != kImageSize) return Status::failure("No configuration image has been built");
    return writeFileAtomic(file, std::string_view(reinterpret_cast<const char*>(buffer_.data()), length_));
}

Status BankCompiler::Read_ParGen(const fs::path& file) {
    pugi::xml_document doc;
    bool exists = false;
    // An absent file returns success here and leaves the values from reset in place; a load error
    // is passed on.
    if (Status s = xml::loadIfPresent(doc, file, exists); !s || !exists) return s;
    const pugi::xml_node root = xml::root(doc);
    const std::span<std::uint8_t> g(general_);

    putText(g.subspan(gen::kVersion, gen::kVersionSize), product::kVersion);
    // Mode 0 fills the BACnet/IP fields and mode 1 the serial ones. Missing or unreadable text
    // counts as 0, while any other number fills neither group and leaves those fields as reset set
    // them.
    const int mode = strToIntDef(xml::childText(root, "BACnet_Type", ""), 0);

    const char* const ipKeys[] = {"BACnet_IP1", "BACnet_IP2", "BACnet_IP3", "BACnet_IP4"};
    const char* const maskKeys[] = {"BACnet_SM1", "BACnet_SM2", "BACnet_SM3", "BACnet_SM4"};
    const char* const gatewayKeys[] = {"BACnet_GAT1", "BACnet_GAT2", "BACnet_GAT3", "BACnet_GAT4"};
    const int ipDefaults[] = {192, 168, 0, 5};
    const int maskDefaults[] = {255, 255, 255, 0};
    const int gatewayDefaults[] = {192, 168, 0, 1};
    const bool gatewayUsed = xml::childText(root, "BACnet_EN_GAT", "") == "1";
    for (std::size_t i = 0; i < 4; ++i) {
        putU8(g, gen::kIpAddress + i, keyInt(root, ipKeys[i], ipDefaults[i]));
        putU8(g, gen::kSubnetMask + i, keyInt(root, maskKeys[i], maskDefaults[i]));
        putU8(g, gen::kGateway + i, gatewayUsed ? keyInt(root, gatewayKeys[i], gatewayDefaults[i]) : 255);
    }

    if (mode == 0) {
        putU16(g, gen::kBacnetIpPort, keyInt(root, "BACnet_PORT", 47808));
        putText(g.subspan(gen::kDeviceName, gen::kDeviceNameSize), xml::childText(root, "BACnet_NAME_STA", "devicename1"));
        const std::uint32_t instance = keyInt(root, "BACnet_DEV_IDE", 1);
        putU32(g, gen::kIpDeviceInstance, instance);
        putU32(g, gen::kIpDeviceInstanceCopy, instance);
    } else if (mode == 1) {
        static constexpr std::uint32_t kBaudRates[] = {9600, 19200, 38400, 57600, 76800, 115200};
        const int baudIndex = strToIntDef(xml::childText(root, "BACnet_Ser_Baudrate", ""), 0);
        // The file stores a position in the baud rate list, not the rate: index 2 gives 38400. The
        // range check guards the array access, and an index outside 0 to 5 falls back to 9600.
        const std::uint32_t baud = baudIndex >= 0 && baudIndex < 6 ? kBaudRates[baudIndex] : 9600;
        putU32(g, gen::kMstpBaud, baud);
        putU32(g, gen::kMstpBaudCopy, baud);
        // The page stores the list index 0 NONE, 1 ODD, 2 EVEN; the converter's codes are
        // 0 none, 2 odd and 1 even. Other values pass through as read.
        const std::uint32_t parityIndex = keyInt(root, "BACnet_Ser_Parity", 0);
        const std::uint32_t parity = parityIndex == 1 ? 2 : parityIndex == 2 ? 1 : parityIndex;
        putU16(g, gen::kMstpParity, parity);
        putU8(g, gen::kMstpParityCopy, parity);
        putU8(g, gen::kMstpMac, keyInt(root, "BACnet_Ser_ID", 0));
        putU8(g, gen::kMstpMaxMaster, keyInt(root, "BACnet_Ser_Max_Master", 1));
        putU8(g, gen::kMstpMaxInfoFrames, keyInt(root, "BACnet_Ser_Max_Info_Frames", 1));
        putU32(g, gen::kMstpDeviceInstance, keyInt(root, "BACnet_Ser_DEV_IDE", 0));
        putU16(g, gen::kMstpNetwork, keyInt(root, "BACnet_Ser_Network", 1));
        putText(g.subspan(gen::kDeviceName, gen::kDeviceNameSize),
                xml::childText(root, "BACnet_Ser_NAME_STA", "devicename1"));
    }

    putU16(g, gen::kDaliConsolePort, keyInt(root, "DALI_CONSOLE_PORT", 10001));
    putU32(g, gen::kOptions, xml::childText(root, "DALI_ENABLE_DALI_2", "") == "1" ? gen::kOptionDali2 : 0);
    return {};
}

// Collects the settings of each device as bits of its word in channels_. Values that match none of
// the expected texts set no bit, so an unknown setting looks the same as an absent one.
Status BankCompiler::Read_DALI_Devices(const fs::path& file) {
    pugi::xml_document doc;
    bool exists = false;
    if (Status s = xml::loadIfPresent(doc, file, exists); !s || !exists) return s;

    // One pass over the root's children instead of 320 lookups by name; as with a lookup,
    // the first element of a name is the one that counts.
    enum Key { Present, DimmingMode, MinMax, Recall, KeyCount };
    static constexpr std::string_view kPrefix = "DALI_ID_DEVICE_";
    // The order must match the enum Key, because the position found in this array is used directly
    // as the key. The suffixes are compared literally, so their spelling has to stay as the
    // project files have it.
    static constexpr std::string_view kSuffixes[KeyCount] = {"", "_DIMMING_MODE", "_MIN_MAN_VALUE", "_RECALL_LEVEL"};
    std::array<std::array<bool, KeyCount>, 64> seen{};
    for (pugi::xml_node e = xml::root(doc).first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) continue;
        std::string_view name = e.name();
        if (!name.starts_with(kPrefix)) continue;
        name.remove_prefix(kPrefix.size());
        // The device number in decimal without leading zeros, 0 to 63.
        std::size_t digits = 0;
        while (digits < name.size() && digits < 3 && name[digits] >= '0' && name[digits] <= '9') ++digits;
        // Names without a number or with a leading zero are skipped: "DALI_ID_DEVICE_7" counts,
        // "DALI_ID_DEVICE_07" does not. At most three digits are taken, so a longer number still
        // reads as 100 or more and fails the range check below.
        if (digits == 0 || (digits > 1 && name[0] == '0')) continue;
        const int n = strToIntDef(name.substr(0, digits), -1);
        if (n < 0 || n > 63) continue;
        // What follows the digits selects the setting: "DALI_ID_DEVICE_12_RECALL_LEVEL" gives
        // device 12 and "_RECALL_LEVEL". An empty rest is the entry for the device's presence.
        const std::string_view suffix = name.substr(digits);
        const auto key = static_cast<std::size_t>(std::find(std::begin(kSuffixes), std::end(kSuffixes), suffix) -
                                                  std::begin(kSuffixes));
        if (key == KeyCount || seen[n][key]) continue;
        // The mark is set before the value is examined, so a first element with an unknown value
        // still shuts out later ones of the same name.
        seen[n][key] = true;
        const std::string value = xml::text(e, "");
        std::uint16_t& word = channels_[static_cast<std::size_t>(n)];
        switch (key) {
        case Present:
            if (value == "1") word |= chan::kPresent;
            break;
        case DimmingMode:
            if (value == "Start Break") word |= chan::kStartBreak;
            break;
        case MinMax:
            if (value == "1") word |= chan::kMinMaxOnly;
            break;
        case Recall:
            if (value == "Recall Min-Max Level for Switch") word |= chan::kRecallMinMax;
            else if (value == "Recall Old Value Level for Switch") word |= chan::kRecallOldValue;
            break;
        }
    }
    return {};
}

namespace {

// The named section of DALI2_Access.xml, or the reason it cannot be found.
Status findSection(const pugi::xml_document& doc, const char* section, pugi::xml_node& out) {
    const pugi::xml_node root = xml::rootNamed(doc, kDali2Root);
    if (!root) return Status::failure(cat(kDali2AccessFile, " has no element ", kDali2Root));
    out = root.child(section);
    if (!out) return Status::failure(cat(kDali2AccessFile, " has no section ", section));
    return {};
}

} // namespace

namespace {

// A row's attributes by name, found in one pass: the page writes them in a fixed order,
// so the name expected at each position is tried first. Null where an attribute is missing;
// of two attributes of one name the first counts, as with a lookup by name.
template <std::size_t N>
std::array<const char*, N> attributesByName(pugi::xml_node row, const std::array<std::string_view, N>& names) {
    // The pointers refer to text owned by the XML document and are valid only as long as that
    // document lives. Value initialization makes them null, which is how callers recognize a
    // missing attribute.
    std::array<const char*, N> values{};
    std::size_t k = 0;
    for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute(), ++k) {
        const std::string_view name = a.name();
        // While the attributes follow the expected order, one comparison each is enough. After a
        // missing or extra attribute the positions no longer line up, and the search over all
        // names takes over. An unknown name yields N and is ignored.
        const std::size_t i = k < N && names[k] == name
                                  ? k
                                  : static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
        if (i < N && !values[i]) values[i] = a.value();
    }
    return values;
}

// The enumerators index the array of names below, so both lists must keep the same order and
// length. The same holds for the function attributes.
enum RuleAttribute { Enable, DeviceSensor, Type, ChannelNumber, Instance, Command, TimeSend, TimeOut, Function,
                     Position, NumBytes, Mnemonic, Event, RuleAttributeCount };
constexpr std::array<std::string_view, RuleAttributeCount> kRuleAttributes = {
    "Enable", "DeviceSensor", "Type", "ChannelNumber", "Instance", "Command", "TimeSend",
    "TimeOut", "Function", "Position", "NumBytes", "Mnemonic", "Event"};

enum FunctionAttribute { FnFunction, FnCondition, FnValue, FnChannel, FnVal, FnNext, FunctionAttributeCount };
constexpr std::array<std::string_view, FunctionAttributeCount> kFunctionAttributes = {
    "Function", "Condition", "Value", "Channel", "Val", "Next_Function"};

// Lets a missing attribute be read like an empty one. Code that must tell the two apart tests the
// pointer itself.
std::string_view orEmpty(const char* value) { return value ? value : ""; }

bool enabled(pugi::xml_node row) {
    const pugi::xml_attribute a = row.attribute("Enable");
    return dali::ruleEnabled(a ? a.value() : nullptr);
}

} // namespace

// Fills rules_ from the enabled rows, without gaps, and returns their number in ruleCount. The
// rows are counted in a first pass, so that the second can index rules_ without checking the limit
// for each row.
Status BankCompiler::Read_DALI_Rules(const pugi::xml_document* dali2, std::uint32_t& ruleCount) {
    ruleCount = 0;
    if (!dali2) return {};
    pugi::xml_node section;
    if (Status s = findSection(*dali2, kRulesSection, section); !s) return s;

    // An image that silently dropped rules would load a configuration that is not the project's.
    std::size_t enabledRows = 0;
    xml::forEachElement(section, [&](pugi::xml_node row) { enabledRows += enabled(row); });
    if (enabledRows > kMaxRules)
        return Status::failure(cat(kDali2AccessFile, " holds ", std::to_string(enabledRows),
                                   " enabled access rules; the image takes at most ", std::to_string(kMaxRules)));

    long long positionCount = -1;
    std::size_t rowNumber = 0;
    Status failed;
    xml::forEachElement(section, [&](pugi::xml_node row) {
        // Disabled rows are counted too, so the number in an error message is the row's place in
        // the section, not its place in the image.
        ++rowNumber;
        // A Status tests true on success, so "!failed" means that an earlier row has already
        // failed. The walk itself goes on, and the remaining rows are passed over here.
        if (!failed || !enabled(row)) return;
        const auto a = attributesByName(row, kRuleAttributes);
        RuleRecord& r = rules_[ruleCount];
        // The object code must be set before the type is coded, because Code_Type takes it as an
        // argument.
        r.object = static_cast<std::uint8_t>(Code_DevSen(orEmpty(a[DeviceSensor])));
        r.type = static_cast<std::uint8_t>(Code_Type(r.object, orEmpty(a[Type])));
        r.channel = static_cast<std::uint8_t>(asInt(orEmpty(a[ChannelNumber]), 0));
        r.instance = static_cast<std::uint8_t>(asInt(orEmpty(a[Instance]), 0));
        r.event = static_cast<std::uint16_t>(Code_Event(orEmpty(a[Event])));
        r.timeSend = asInt(orEmpty(a[TimeSend]), 0);
        r.timeOut = asInt(orEmpty(a[TimeOut]), 0);
        // A position that is missing or not a number of 0 or more does not count.
        if (const int position = strToIntDef(orEmpty(a[Position]), -1); position >= 0) {
            r.position = static_cast<std::uint16_t>(position);
            // The count is the highest stored position plus one, not the number of rules:
            // positions 0, 1 and 4 give 5. It uses the value after the cast to 16 bits, so it
            // agrees with what the record holds.
            positionCount = std::max(positionCount, static_cast<long long>(r.position) + 1);
        }
        // Only rules with object code 1 need NumBytes. For the others the attribute may be missing
        // and twoBytes stays 0.
        if (r.object == 1) {
            if (!a[NumBytes]) {
                failed = Status::failure(rowError("access rule", rowNumber, "NumBytes"));
                return;
            }
            r.twoBytes = strToIntDef(a[NumBytes], 0) == 2 ? 1 : 0;
        }
        r.command = static_cast<std::uint8_t>(asInt(orEmpty(a[Command]), 0));
        if (!a[Function]) {
            failed = Status::failure(rowError("access rule", rowNumber, "Function"));
            return;
        }
        r.function = static_cast<std::uint32_t>(ruleFunctionNumber(a[Function]));
        // Counting up only after the row has been read completely means that ruleCount does not
        // include a row that failed.
        ++ruleCount;
    });
    if (!failed) return failed;
    // If no row had a usable position, the count is still -1 and the field keeps the zero from
    // reset.
    if (positionCount > 0) putU32(general_, gen::kPositionCount, static_cast<std::uint32_t>(positionCount));
    return {};
}

Status BankCompiler::Read_DALI_Functions(const pugi::xml_document* dali2) {
    if (!dali2) return {};
    pugi::xml_node section;
    if (Status s = findSection(*dali2, kFunctionsSection, section); !s) return s;

    // The empty callback is there for the return value, the number of elements. Every row counts
    // towards the limit, as function rows have no enable test here.
    const auto rows = static_cast<std::size_t>(xml::forEachElement(section, [](pugi::xml_node) {}));
    if (rows > kMaxFunctions)
        return Status::failure(cat(kDali2AccessFile, " holds ", std::to_string(rows),
                                   " function rows; the image takes at most ", std::to_string(kMaxFunctions)));

    std::size_t slot = 0;
    xml::forEachElement(section, [&](pugi::xml_node row) {
        const auto a = attributesByName(row, kFunctionAttributes);
        // The increment comes before the access, so the first row goes into record 1 and record 0
        // stays zeroed.
        FunctionRecord& f = functions_[++slot];
        f.function = static_cast<std::uint8_t>(Code_Function(orEmpty(a[FnFunction])));
        f.condition = static_cast<std::uint8_t>(Code_Condition(orEmpty(a[FnCondition])));
        f.value = Code_Value(orEmpty(a[FnValue]));
        f.channel = static_cast<std::uint8_t>(Code_Channel(orEmpty(a[FnChannel])));
        f.brightness = static_cast<std::uint8_t>(asInt(orEmpty(a[FnVal]), 0));
        f.next = static_cast<std::uint8_t>(asInt(orEmpty(a[FnNext]), 0));
    });
    return {};
}

// Writes every slot, used or not; unused ones come from records that reset cleared. The fields
// take up bytes 0 to 19 of a slot, with byte 15 as a zero filler, so a change to these offsets
// changes the image format.
std::size_t BankCompiler::Write_Rules(std::size_t pos, std::span<std::uint8_t> buffer) const {
    const std::span<std::uint8_t> out = buffer.subspan(pos, kRuleTableSize);
    for (std::size_t i = 0; i < kRuleSlots; ++i) {
        const RuleRecord& r = rules_[i];
        const std::span<std::uint8_t> slot = out.subspan(i * kRuleSlotSize, kRuleSlotSize);
        putU32(slot, 0, r.key());
        putU32(slot, 4, r.timeSend);
        putU32(slot, 8, r.timeOut);
        putU16(slot, 12, r.position);
        putU8(slot, 14, r.command);
        putU8(slot, 15, 0);
        putU32(slot, 16, r.function);
    }
    return pos + kRuleTableSize;
}

std::size_t BankCompiler::Write_Functions(std::size_t pos, std::span<std::uint8_t> buffer) const {
    const std::span<std::uint8_t> out = buffer.subspan(pos, kFunctionTableSize);
    for (std::size_t i = 0; i < kFunctionSlots; ++i) {
        const FunctionRecord& f = functions_[i];
        const std::span<std::uint8_t> slot = out.subspan(i * kFunctionSlotSize, kFunctionSlotSize);
        putU8(slot, 0, f.next);
        putU8(slot, 1, f.function);
        putU8(slot, 2, f.condition);
        putU8(slot, 3, 0);
        std::uint32_t bits = 0;
        static_assert(sizeof bits == sizeof f.value);
        // Copies the bit pattern of the value instead of converting it to an integer, so fractions
        // survive. The assertion above stops the build if the two types ever differ in size.
        std::memcpy(&bits, &f.value, sizeof bits);
        putU32(slot, 4, bits);
        putU8(slot, 8, f.channel);
        putU8(slot, 9, f.brightness);
        putU16(slot, 10, 0);
    }
    return pos + kFunctionTableSize;
}

std::size_t BankCompiler::Write_General(std::size_t pos, std::span<std::uint8_t> buffer) {
    // The checksum is stored in general_ itself before the copy, which is why this writer is not
    // const. Any change to general_ after this point would be missing from both the checksum and
    // the image.
    putU32(general_, gen::kChecksum, generalChecksum(general_));
    std::copy(general_.begin(), general_.end(), buffer.subspan(pos, kGeneralSize).begin());
    return pos + kGeneralSize;
}

std::size_t BankCompiler::Write_Channels(std::size_t pos, std::span<std::uint8_t> buffer) const {
    const std::span<std::uint8_t> out = buffer.subspan(pos, kChannelTableSize);
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    putU32(out, 0, channelLead_);
    // The 16-bit words start after the 4-byte lead value, so the word of channel 5 is at byte 4 +
    // 2 * 5 = 14 of the table. Bytes after the last word stay zero from the fill above.
    for (std::size_t c = 0; c < kChannelCodes; ++c) putU16(out, 4 + 2 * c, channels_[c]);
    return pos + kChannelTableSize;
}

} // namespace telvari::image
