/*
 * Builds small project folders out of generated XML, runs them through BankCompiler and compares
 * the 10496-byte image with expected bytes at fixed offsets. The helpers form a chain: row, rule,
 * dali2 and keyFile produce text, Project writes it into a temporary folder, and build returns a
 * copy of the image that slice, u16 and u32 read. Other tests call the code lookup functions
 * directly, check which input stops a build and what Save_Bank writes, and decode a compiled image
 * again. Save_Bank succeeds only after a good Build_Bank on the same compiler, so the order of
 * those calls matters throughout.
 */
#include "TempDir.h"
#include "image/BankCompiler.h"
#include "image/BankDecoder.h"
#include "image/Codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace telvari;
using namespace telvari::image;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Keys = std::vector<std::pair<std::string, std::string>>;

constexpr std::size_t G = kGeneralOffset; // general block offsets are relative to it

std::string escape(const std::string& s) {
    std::string out;
    // Each input character is looked at once, so the & of an entity just written is not escaped
    // again. The quote needs escaping because row puts values between double quotes.
    for (char c : s) out += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
    return out;
}

// A file of key elements under `root`, as the communication and device pages write them.
std::string keyFile(const std::string& root, const Keys& keys) {
    // Keys are written in list order and repeats are kept, which lets a test give the same element
    // twice. The key itself goes in unescaped, so it must be a valid element name.
    std::string xml = "<" + root + ">";
    for (const auto& [k, v] : keys) xml += "<" + k + ">" + escape(v) + "</" + k + ">";
    return xml + "</" + root + "><!--SW_VERSION = 1.107-->";
}

std::string row(const Keys& attributes) {
    std::string xml = "<row";
    for (const auto& [k, v] : attributes) xml += " " + k + "=\"" + escape(v) + "\"";
    return xml + "/>";
}

// Both sections are written even when a list is empty, because a build stops if either section
// element is absent.
std::string dali2(const std::vector<std::string>& functions, const std::vector<std::string>& rules) {
    std::string xml = "<DALI2_Access><DALI2_Functions_Rules>";
    for (const auto& f : functions) xml += f;
    xml += "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>";
    for (const auto& r : rules) xml += r;
    return xml + "</DALI2_SetAccess_Rules></DALI2_Access><!--SW_VERSION = 1.107-->";
}

// A complete rule row as the page saves it; `changes` replace or (with an empty name
// prefix "-") remove attributes.
std::string rule(const Keys& changes = {}) {
    // With no changes this is an enabled device rule whose key is (6 << 14) + (5 << 8) = 99584:
    // type code 6 for Led Lamp, channel 5, instance 0.
    Keys a = {{"Enable", "Y"},     {"DeviceSensor", "Device"}, {"Type", "Led Lamp"},  {"ChannelNumber", "5"},
              {"Instance", "0"},   {"Command", "0"},           {"TimeSend", "0"},     {"TimeOut", "0"},
              {"Function", "0 - None"}, {"Position", "0"},     {"NumBytes", "1"},     {"Mnemonic", ""}};
    for (const auto& [k, v] : changes) {
        // A name must not be empty, since front() needs at least one character. For a removal the
        // paired value is ignored, so callers pass an empty string.
        const bool remove = k.front() == '-';
        const std::string name = remove ? k.substr(1) : k;
        auto it = std::find_if(a.begin(), a.end(), [&](const auto& p) { return p.first == name; });
        if (remove) {
            if (it != a.end()) a.erase(it);
        } else if (it != a.end()) {
            it->second = v;
        } else {
            // A name outside the defaults, such as Event, is added at the end of the row.
            a.emplace_back(name, v);
        }
    }
    return row(a);
}

std::string function(const Keys& attributes) { return row(attributes); }

// A project folder for one test. It starts with an empty bin folder, where Save_Bank puts
// bank.bin, and holds no XML until file() is called; file() returns the project so that calls can
// be chained.
class Project {
public:
    Project() { std::filesystem::create_directory(dir_ / "bin"); }
    Project& file(const std::string& name, const std::string& content) {
        writeBytes(dir_ / name, content);
        return *this;
    }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

// Reports a failed build with its error text but does not end the calling test: the gtest ASSERT
// macros return without a value and so cannot be used in a function that returns one. The bytes
// are copied because the compiler that owns the image is destroyed on return.
Bytes build(const Project& p) {
    BankCompiler c;
    const Status s = c.Build_Bank(p.path());
    EXPECT_TRUE(s) << s.error();
    return {c.image().begin(), c.image().end()};
}

std::uint32_t u32(const Bytes& b, std::size_t at) { return getU32(b, at); }
std::uint16_t u16(const Bytes& b, std::size_t at) { return getU16(b, at); }
// The range must lie inside the image, as nothing here checks at + n against the size.
Bytes slice(const Bytes& b, std::size_t at, std::size_t n) { return {b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n)}; }
bool allZero(const Bytes& b, std::size_t at, std::size_t n) {
    const Bytes s = slice(b, at, n);
    return std::all_of(s.begin(), s.end(), [](std::uint8_t x) { return x == 0; });
}

// The general block of a build with no project files at all.
Bytes initialGeneral() {
    // Bytes not set below stay zero, including the checksum at 0x7FC. A test that compares the
    // whole block has to put the checksum in itself, after its other changes.
    Bytes g(kGeneralSize, 0);
    putU32(g, 0x000, 125000);
    putU32(g, 0x004, 125000);
    putU32(g, 0x00C, 9600);
    putU16(g, 0x010, 8);
    const std::uint8_t addr[] = {192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255};
    std::copy(std::begin(addr), std::end(addr), g.begin() + 0x028);
    putU16(g, 0x034, 10000);
    putU16(g, 0x036, 10001);
    putU16(g, 0x038, 10001);
    putU32(g, 0x194, 38400);
    g[0x1AF] = 1;
    for (std::size_t i = 0x1B4; i <= 0x1BB; ++i) g[i] = 8;
    putU16(g, 0x1CC, 3671);
    putU16(g, 0x1D4, 50000);
    putU16(g, 0x1D6, 50001);
    putU16(g, 0x1D8, 50002);
    putU16(g, 0x1DE, 512);
    putU32(g, 0x5FC, 0x68800);
    putU32(g, 0x62C, 0x66000);
    putU32(g, 0x640, 0x67400);
    putU32(g, 0x768, 6000);
    putU32(g, 0x76C, 100);
    return g;
}

// Compiles the project stored with the test data. The decoder tests read this image, and the test
// of repeated builds uses it as its reference.
Bytes fixtureImage() {
    BankCompiler c;
    EXPECT_TRUE(c.Build_Bank(std::filesystem::path(TELVARI_FIXTURES) / "image/project"));
    return {c.image().begin(), c.image().end()};
}

} // namespace

TEST(BankCompiler, EmptyProjectHoldsOnlyTheInitialGeneralBlock) {
    Project p;
    const Bytes img = build(p);
    ASSERT_EQ(img.size(), 10496u);
    EXPECT_TRUE(allZero(img, 0, kGeneralOffset));
    EXPECT_TRUE(allZero(img, kChannelTableOffset, kChannelTableSize));
    Bytes expected = initialGeneral();
    // The checksum is the sum of the block's other bytes. For example, 125000 is 0x1E848 and adds
    // 0x48 + 0xE8 + 0x01 = 305; all the initial values together give 5049.
    putU32(expected, 0x7FC, 5049);
    EXPECT_EQ(slice(img, G, kGeneralSize), expected);
    // The same checksum read at its absolute place: 8192 + 0x7FC = 10236, low byte first, as 5049
    // is 0x13B9. This pins the start of the general block independently of the constant.
    EXPECT_EQ(slice(img, 10236, 4), (Bytes{0xB9, 0x13, 0x00, 0x00}));
}

TEST(BankCompiler, ParGenWithOnlyTheTypeTakesTheReaderDefaults) {
    Project p;
    p.file("ParGen.xml", keyFile("Par_Gen", {{"BACnet_Type", "0"}}));
    const Bytes img = build(p);
    EXPECT_EQ(slice(img, G + 0x028, 12), (Bytes{192, 168, 0, 5, 255, 255, 255, 0, 255, 255, 255, 255}));
    // Port 47808 is 0xBAC0, stored low byte first.
    EXPECT_EQ(slice(img, G + 0x03A, 2), (Bytes{0xC0, 0xBA}));
    EXPECT_EQ(slice(img, G + 0x050, 16), (Bytes{'d', 'e', 'v', 'i', 'c', 'e', 'n', 'a', 'm', 'e', '1', 0, 0, 0, 0, 0}));
    EXPECT_EQ(u32(img, G + 0x130), 1u);
    EXPECT_EQ(u32(img, G + 0x134), 1u);
    EXPECT_EQ(slice(img, G + 0x66C, 8), (Bytes{'1', '.', '1', '0', '7', 0, 0, 0}));
    EXPECT_EQ(u16(img, G + 0x038), 10001u);
    EXPECT_EQ(u32(img, G + 0x764), 0u);
    // 5049 from the initial block, minus 202 for the changed address, plus 378 for the port bytes,
    // 1090 for the name, 2 for the two ones and 247 for the text 1.107, makes 6564.
    EXPECT_EQ(u32(img, G + 0x7FC), 6564u);
}

TEST(BankCompiler, GatewayOnlyWhenEnabledByExactlyOne) {
    const Keys gateway = {{"BACnet_GAT1", "10"}, {"BACnet_GAT2", "0"}, {"BACnet_GAT3", "0"}, {"BACnet_GAT4", "1"}};
    const struct {
        const char* enable; // nullptr: key missing
        Bytes expected;
    } cases[] = {
        {"1", {10, 0, 0, 1}},         {"0", {255, 255, 255, 255}},  {"true", {255, 255, 255, 255}},
        {"1 ", {255, 255, 255, 255}}, {nullptr, {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        Keys keys = gateway;
        if (c.enable) keys.emplace_back("BACnet_EN_GAT", c.enable);
        Project p;
        p.file("ParGen.xml", keyFile("Par_Gen", keys));
        EXPECT_EQ(slice(build(p), G + 0x030, 4), c.expected) << (c.enable ? c.enable : "(missing)");
    }
    Project defaults; // gateway enabled without gateway keys: the reader's defaults
    defaults.file("ParGen.xml", keyFile("Par_Gen", {{"BACnet_EN_GAT", "1"}}));
    EXPECT_EQ(slice(build(defaults), G + 0x030, 4), (Bytes{192, 168, 0, 1}));
}

// The key holds a position in a list, not a rate. An index outside 0 to 5, or text that is no
// number, falls back to 9600, and the rate is stored twice, at 0x00C and at 0x190.
TEST(BankCompiler, MstpBaudRateFromTheListIndex) {
    const struct {
        const char* index;
        std::uint32_t baud;
    } cases[] = {{"0", 9600},   {"1", 19200}, {"2", 38400}, {"3", 57600}, {"4", 76800},
                 {"5", 115200}, {"9", 9600},  {"-1", 9600}, {"x", 9600},  {"", 9600}};
    for (const auto& c : cases) {
        Project p;
        p.file("ParGen.xml", keyFile("Par_Gen", {{"BACnet_Type", "1"}, {"BACnet_Ser_Baudrate", c.index}}));
        const Bytes img = build(p);
        EXPECT_EQ(u32(img, G + 0x00C), c.baud) << c.index;
        EXPECT_EQ(u32(img, G + 0x190), c.baud) << c.index;
    }
}

TEST(BankCompiler, MstpParityCodes) {
    // NONE 0, ODD 2, EVEN 1; anything else is stored as read, its low byte in the copy.
    const struct {
        const char* index; // nullptr: key missing
        std::uint16_t code;
    } cases[] = {{"0", 0}, {"1", 2}, {"2", 1}, {"7", 7}, {"300", 300}, {"odd", 0}, {nullptr, 0}};
    // Index 1 becomes 2 and index 2 becomes 1, so index and code are not interchangeable. The main
    // field has 16 bits and the copy at 0x1A8 has 8: 300 is 0x012C, and the copy holds 0x2C = 44.
    for (const auto& c : cases) {
        Keys keys = {{"BACnet_Type", "1"}};
        if (c.index) keys.emplace_back("BACnet_Ser_Parity", c.index);
        Project p;
        p.file("ParGen.xml", keyFile("Par_Gen", keys));
        const Bytes img = build(p);
        EXPECT_EQ(u16(img, G + 0x012), c.code) << (c.index ? c.index : "(missing)");
        EXPECT_EQ(img[G + 0x1A8], c.code & 0xFF) << (c.index ? c.index : "(missing)");
    }
}

// With type 1 the BACnet/IP port and instance keys are present in the file but must leave their
// fields at zero. The device name is different: both modes share the field at 0x050, and the
// serial name key fills it here.
TEST(BankCompiler, MstpModeFillsTheSerialFieldsAndLeavesTheIpOnes) {
    Project p;
    p.file("ParGen.xml", keyFile("Par_Gen", {{"BACnet_Type", "1"},
                                             {"BACnet_PORT", "47809"},
                                             {"BACnet_DEV_IDE", "77"},
                                             {"BACnet_NAME_STA", "ip-name"},
                                             {"BACnet_Ser_Baudrate", "5"},
                                             {"BACnet_Ser_ID", "12"},
                                             {"BACnet_Ser_Max_Master", "127"},
                                             {"BACnet_Ser_Max_Info_Frames", "3"},
                                             {"BACnet_Ser_DEV_IDE", "4194303"},
                                             {"BACnet_Ser_Network", "2001"},
                                             {"BACnet_Ser_NAME_STA", "line-1"}}));
    const Bytes img = build(p);
    EXPECT_EQ(u16(img, G + 0x03A), 0u);
    EXPECT_EQ(u32(img, G + 0x130), 0u);
    EXPECT_EQ(u32(img, G + 0x134), 0u);
    EXPECT_EQ(img[G + 0x100], 12);
    EXPECT_EQ(img[G + 0x101], 127);
    EXPECT_EQ(img[G + 0x102], 3);
    EXPECT_EQ(u16(img, G + 0x10E), 2001u);
    // 4194303 is 0x3FFFFF, which shows that the instance is not cut to 16 bits.
    EXPECT_EQ(u32(img, G + 0x12C), 4194303u);
    EXPECT_EQ(slice(img, G + 0x050, 7), (Bytes{'l', 'i', 'n', 'e', '-', '1', 0}));

    // Serial keys that are absent get their own defaults: ID 0, max master 1, info frames 1,
    // network 1 and instance 0, with the same default name as in IP mode.
    Project defaults;
    defaults.file("ParGen.xml", keyFile("Par_Gen", {{"BACnet_Type", "1"}}));
    const Bytes d = build(defaults);
    EXPECT_EQ((Bytes{d[G + 0x100], d[G + 0x101], d[G + 0x102]}), (Bytes{0, 1, 1}));
    EXPECT_EQ(u16(d, G + 0x10E), 1u);
    EXPECT_EQ(u32(d, G + 0x12C), 0u);
    EXPECT_EQ(slice(d, G + 0x050, 12), (Bytes{'d', 'e', 'v', 'i', 'c', 'e', 'n', 'a', 'm', 'e', '1', 0}));
}

// Type 2 selects neither mode, so port, name and baud rate keep their initial values. The address
// and the console port do not depend on the mode and are still read.
TEST(BankCompiler, UnknownModeReadsNeitherModesKeys) {
    Project p;
    p.file("ParGen.xml", keyFile("Par_Gen", {{"BACnet_Type", "2"},
                                             {"BACnet_PORT", "47809"},
                                             {"BACnet_NAME_STA", "x"},
                                             {"BACnet_Ser_Baudrate", "5"},
                                             {"BACnet_IP4", "9"},
                                             {"DALI_CONSOLE_PORT", "10005"}}));
    const Bytes img = build(p);
    Bytes expected = initialGeneral();
    // BACnet_IP4 is the one address key given; the first three bytes are the reader's defaults.
    const std::uint8_t ip[] = {192, 168, 0, 9};
    std::copy(std::begin(ip), std::end(ip), expected.begin() + 0x028);
    putU16(expected, 0x038, 10005);
    std::memcpy(&expected[0x66C], "1.107", 5);
    // This has to come last, because the sum covers the fields changed above. The checksum field
    // is still zero at this point.
    putU32(expected, 0x7FC, generalChecksum(expected));
    EXPECT_EQ(slice(img, G, kGeneralSize), expected);
}

// Two rules apply in turn. Text that does not read as a number gives the key's default: " 7",
// "0x10" and "1.5" do so, while "+12" is accepted. A number that was read is then cut to the
// field: 300 - 256 = 44, and 70000 - 65536 = 4464. 4294967296 is not cut to 0 but replaced by the
// default 1. No case sets BACnet_Type, so an absent type reads the IP keys as type 0 does.
TEST(BankCompiler, NumbersAreCutToTheirFieldWidth) {
    const struct {
        const char* key;
        const char* text;
        std::size_t offset;
        int width;
        std::uint32_t expected;
    } cases[] = {
        {"BACnet_IP1", "300", 0x028, 1, 44},          {"BACnet_IP2", "-1", 0x029, 1, 255},
        {"BACnet_IP3", " 7", 0x02A, 1, 0},            {"BACnet_IP4", "0x10", 0x02B, 1, 5},
        {"BACnet_SM4", "+12", 0x02F, 1, 12},          {"BACnet_PORT", "70000", 0x03A, 2, 4464},
        {"BACnet_PORT", "", 0x03A, 2, 47808},         {"BACnet_DEV_IDE", "-1", 0x134, 4, 0xFFFFFFFF},
        {"BACnet_DEV_IDE", "4294967296", 0x134, 4, 1}, {"DALI_CONSOLE_PORT", "1.5", 0x038, 2, 10001},
    };
    for (const auto& c : cases) {
        Project p;
        p.file("ParGen.xml", keyFile("Par_Gen", {{c.key, c.text}}));
        const Bytes img = build(p);
        const std::uint32_t got = c.width == 1 ? img[G + c.offset] : c.width == 2 ? u16(img, G + c.offset) : u32(img, G + c.offset);
        EXPECT_EQ(got, c.expected) << c.key << " = \"" << c.text << '"';
    }
}

// A name of 16 or more characters fills the field with no terminating zero, so a reader must stop
// at 16 bytes. An empty name stays empty and does not become the default name.
TEST(BankCompiler, DeviceNameIsCutToItsSixteenByteField) {
    const struct {
        const char* name;
        Bytes expected;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTU", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'}},
        {"", Bytes(16, 0)},
        // One byte per character, the low 8 bits of its code.
        {"Caf\xC3\xA9 \xE2\x82\xAC", {'C', 'a', 'f', 0xE9, ' ', 0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Project p;
        p.file("ParGen.xml", keyFile("Par_Gen", {{"BACnet_NAME_STA", c.name}, {"BACnet_Type", "0"}}));
        const Bytes img = build(p);
        EXPECT_EQ(slice(img, G + 0x050, 16), c.expected) << c.name;
        // 0x060 + 0x18 = 0x078, where the position count starts. A name written past its field
        // would show up in this gap.
        EXPECT_TRUE(allZero(img, G + 0x060, 0x18)) << "bytes after the name field, up to the position count";
    }
}

// An XML declaration or a comment ahead of the root must not be taken for the root. Each file is
// checked through a value that differs from what an unread file would leave.
TEST(BankCompiler, EveryFileTakesItsFirstElementAsRoot) {
    Project p;
    p.file("ParGen.xml", "<?xml version=\"1.0\"?>" + keyFile("Par_Gen", {{"BACnet_IP4", "9"}, {"BACnet_Type", "1"}}));
    p.file("DALI_Access.xml", "<!--x-->" + keyFile("DALI_Access", {{"DALI_ID_DEVICE_0", "1"}}));
    p.file("DALI2_Access.xml", "<?xml version=\"1.0\"?><!--x-->" + dali2({}, {rule()}));
    const Bytes img = build(p);
    EXPECT_EQ(img[G + 0x02B], 9);
    EXPECT_EQ(u16(img, G + 0x03A), 0u) << "MS/TP: no BACnet/IP port";
    EXPECT_EQ(u16(img, kChannelTableOffset + 4), 0x8000u) << "device 0 present";
    EXPECT_EQ(u32(img, G + 0x628), 1u);
}

// The option is 0x20000 in the word at 0x764. As with the gateway, text such as " 1" or "true"
// leaves it off.
TEST(BankCompiler, DaliTwoOptionOnlyForExactlyOne) {
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::uint32_t>>{
             {"1", 0x20000}, {"0", 0}, {"true", 0}, {" 1", 0}}) {
        Project p;
        p.file("ParGen.xml", keyFile("Par_Gen", {{"DALI_ENABLE_DALI_2", text}}));
        EXPECT_EQ(u32(build(p), G + 0x764), expected) << text;
    }
}

// Each device has a 16-bit word, and its flags are set independently. Device 2 gets its dimming
// flag although it is not marked present, and device 1 gets nothing, since "Y" is not "1" and the
// recall text is matched with letter case.
TEST(BankCompiler, DeviceFlagWords) {
    Project p;
    p.file("DALI_Access.xml",
           keyFile("DALI_Access", {{"DALI_ID_DEVICE_0", "1"},
                                   {"DALI_ID_DEVICE_0_MIN_MAN_VALUE", "1"},
                                   {"DALI_ID_DEVICE_0_RECALL_LEVEL", "Recall Min-Max Level for Switch"},
                                   {"DALI_ID_DEVICE_1", "Y"},
                                   {"DALI_ID_DEVICE_1_RECALL_LEVEL", "recall old value level for switch"},
                                   {"DALI_ID_DEVICE_2_DIMMING_MODE", "Start Break"},
                                   {"DALI_ID_DEVICE_3", "1"},
                                   {"DALI_ID_DEVICE_3", "0"}, // a second element of a name is not read
                                   {"DALI_ID_DEVICE_04", "1"}, // not the name of device 4
                                   {"DALI_ID_DEVICE_64", "1"},
                                   {"DALI_ID_DEVICE_63", "1"},
                                   {"DALI_ID_DEVICE_63_RECALL_LEVEL", "Recall Old Value Level for Switch"}}));
    const Bytes img = build(p);
    // The table opens with four bytes that stay zero; the words follow, so word c is at 4 + 2 * c.
    const auto word = [&](std::size_t c) { return u16(img, kChannelTableOffset + 4 + 2 * c); };
    // 0x8000 marks the device as present; the manual minimum and the min-max recall text together
    // add 0x000C.
    EXPECT_EQ(word(0), 0x800Cu);
    EXPECT_EQ(word(1), 0u);
    EXPECT_EQ(word(2), 0x0001u);
    EXPECT_EQ(word(3), 0x8000u);
    EXPECT_EQ(word(4), 0u);
    // Device 63 is the last one read, at 4 + 2 * 63 = 130 within the table. Its word 0x8010 is the
    // present flag plus 0x0010 for recalling the old value.
    EXPECT_EQ(slice(img, 10240 + 4 + 126, 2), (Bytes{0x10, 0x80}));
    EXPECT_EQ(u32(img, kChannelTableOffset), 0u);
    // The words for 64 to 80 exist but stay zero even though a key for device 64 is given. They
    // end at 4 + 2 * 81 = 166, and the remaining 90 bytes complete the 256-byte table.
    for (std::size_t c = 64; c < 81; ++c) EXPECT_EQ(word(c), 0u) << c;
    EXPECT_TRUE(allZero(img, kChannelTableOffset + 166, 90));
}

// Enabled rules are packed without gaps: the rule with command 3 is third in the file but lands in
// slot 1. A rule is left out for "N"; a lower-case "y" or an absent Enable keeps it.
TEST(BankCompiler, DisabledRulesTakeNoSlot) {
    Project p;
    p.file("DALI2_Access.xml", dali2({}, {rule({{"Command", "1"}}),
                                          rule({{"Enable", "N"}, {"Command", "2"}}),
                                          rule({{"Command", "3"}}),
                                          rule({{"Enable", "y"}, {"Command", "4"}}),
                                          rule({{"-Enable", ""}, {"Command", "5"}})}));
    const Bytes img = build(p);
    const std::uint8_t commands[] = {1, 3, 4, 5}; // every rule but the one whose Enable is "N"
    // A slot is 20 bytes long and holds the command at offset 14.
    for (std::size_t slot = 0; slot < 4; ++slot) EXPECT_EQ(img[slot * 20 + 14], commands[slot]) << slot;
    EXPECT_TRUE(allZero(img, 4 * 20, kRuleTableSize - 4 * 20));
    EXPECT_EQ(u32(img, G + 0x628), 4u);
}

TEST(BankCompiler, RuleSlotsAndKeys) {
    Project p;
    p.file("DALI2_Access.xml",
           dali2({}, {rule({{"Type", "Led Lamp"}, {"ChannelNumber", "5"}, {"Instance", "0"}, {"TimeSend", "1000"},
                            {"TimeOut", "100000000"}, {"Command", "160"}, {"Function", "3 - dim hall"}, {"Position", "12"}}),
                      rule({{"DeviceSensor", "Sensor"}, {"Type", "Push Button"}, {"ChannelNumber", "3"},
                            {"Instance", "2"}, {"NumBytes", "2"}, {"Position", "3"}}),
                      rule({{"DeviceSensor", "Sensor"}, {"Type", "Push Button"}, {"NumBytes", "1"}, {"Position", ""}}),
                      rule({{"DeviceSensor", "Device"}, {"NumBytes", "2"}, {"ChannelNumber", "0"}}),
                      rule({{"Event", "Long Press Stop"}, {"ChannelNumber", "0"}, {"Type", "x"}})}));
    const Bytes img = build(p);
    // The slot in order: the key, then 1000 (0x3E8) and 100000000 (0x05F5E100) as 32-bit times,
    // position 12 and command 160 as 16-bit values, and function 3 at offset 16.
    EXPECT_EQ(slice(img, 0, 20), (Bytes{0x00, 0x85, 0x01, 0x00, 0xE8, 0x03, 0, 0, 0x00, 0xE1, 0xF5, 0x05, 12, 0, 160, 0, 3, 0, 0, 0}));
    EXPECT_EQ(u32(img, 0), 99584u);
    // The key is a sum of bit fields: instance 2, channel 3 << 8, type 1 << 14, sensor 1 << 18 and
    // the two-byte flag 1 << 29, which add up to 0x20044302 = 537150210.
    EXPECT_EQ(slice(img, 20, 4), (Bytes{0x02, 0x43, 0x04, 0x20}));
    EXPECT_EQ(u32(img, 20), 537150210u);
    EXPECT_EQ(u32(img, 40), (1u << 14) + (1u << 18) + (5u << 8)) << "one-byte sensor: no flag";
    EXPECT_EQ(u16(img, 40 + 12), 0u) << "empty Position";
    EXPECT_EQ(u32(img, 60), (6u << 14)) << "a device's NumBytes is not read";
    // The event code starts at bit 19, just above the sensor bit. The type "x" is unknown and adds
    // 0.
    EXPECT_EQ(u32(img, 80), 12u << 19) << "event code";
    // The highest position is 12, and positions count from 0, so the count is 13.
    EXPECT_EQ(u32(img, G + 0x078), 13u);
    EXPECT_EQ(u32(img, G + 0x628), 5u);
}

// The count is the highest position in use plus one, and 0 if no rule has a usable position.
// Empty, negative and unreadable texts do not count, whereas "0" gives 1. 65536 is first cut to 16
// bits, becomes 0 and also gives 1.
TEST(BankCompiler, PositionCount) {
    const struct {
        std::vector<std::string> positions; // "-": attribute missing
        std::uint32_t count;
    } cases[] = {
        {{"12", "3"}, 13}, {{"", "3", "-"}, 4}, {{"0"}, 1}, {{"", "-1", "x"}, 0}, {{}, 0}, {{"65536"}, 1}, {{"1440"}, 1441},
    };
    for (const auto& c : cases) {
        std::vector<std::string> rules;
        for (const auto& pos : c.positions) rules.push_back(pos == "-" ? rule({{"-Position", ""}}) : rule({{"Position", pos}}));
        // A disabled rule with a high position is added to each case; if it were counted, the
        // result would be 901.
        rules.push_back(rule({{"Enable", "N"}, {"Position", "900"}}));
        Project p;
        p.file("DALI2_Access.xml", dali2({}, rules));
        EXPECT_EQ(u32(build(p), G + 0x078), c.count) << ::testing::PrintToString(c.positions);
    }
}

// The number has to stand by itself before the dash: "5 - dim hall" gives 5, but "3-x" gives 0.
// Leading blanks are skipped, and a number without a dash is accepted.
TEST(BankCompiler, RuleFunctionNumberIsReadAsThePageChecksIt) {
    const struct {
        const char* text;
        std::uint32_t number;
    } cases[] = {
        {"0 - None", 0}, {"5 - dim hall", 5}, {"250 - ", 250}, {"12", 12}, {"  7 - x", 7}, {"", 0},
        {"abc", 0},      {"3-x", 0},          {"0x5 - y", 0},  {"-", 0},
    };
    for (const auto& c : cases) {
        Project p;
        p.file("DALI2_Access.xml", dali2({}, {rule({{"Function", c.text}})}));
        EXPECT_EQ(u32(build(p), 16), c.number) << '"' << c.text << '"';
    }
}

// The same type text can have a different code for devices and sensors: Dimmer is 4 for a device
// and 0 for a sensor, Push Button 0 and 1. A code of 0 also stands for a type unknown to that kind
// of object.
TEST(BankCompiler, TypeCodesIgnoreLetterCase) {
    const struct {
        const char* object;
        const char* type;
        std::uint32_t typeCode;
    } cases[] = {
        {"Device", "Led Lamp", 6},   {"Device", "led lamp", 6},          {"Device", "SEQUENCER", 9},
        {"Device", " Dimmer ", 4},   {"Device", "Push Button", 0},       {"Sensor", "push button", 1},
        {"Sensor", "Relative Input", 6}, {"Sensor", "Dimmer", 0},
        // Dev/Sen means what the page's check takes it for: only "Device" (or nothing) is a device.
        {"sensor", "Push Button", 1},    {" Device ", "Dimmer", 4},     {"", "Dimmer", 4},
        {"Input", "Light Sensor", 4},
    };
    for (const auto& c : cases) {
        Project p;
        p.file("DALI2_Access.xml", dali2({}, {rule({{"DeviceSensor", c.object}, {"Type", c.type}, {"ChannelNumber", "0"}})}));
        // The type takes the four bits 14 to 17 of the key; the mask removes the sensor bit above
        // them.
        EXPECT_EQ((u32(build(p), 0) >> 14) & 0xF, c.typeCode) << c.object << " / " << c.type;
    }
}

// Unlike rule types, function names must match in letter case, so "toggle" gives code 0. A row
// whose texts are absent or unknown still takes its slot, which keeps the numbers in Next_Function
// valid.
TEST(BankCompiler, FunctionSlots) {
    Project p;
    p.file("DALI2_Access.xml",
           dali2({function({{"Function", "Toggle"}, {"Condition", "When Equal to Value"}, {"Value", "Short Press"},
                            {"Channel", "DALI Channel 1"}, {"Val", "254"}, {"Next_Function", "2"}}),
                  function({{"Function", "Set Out"}, {"Condition", "NAND Logic with Value"}, {"Value", "Vacant"},
                            {"Channel", "DALI Group 16"}, {"Val", "300"}, {"Next_Function", "x"}}),
                  function({{"Function", "Ramp Stop"}, {"Value", ""}, {"Channel", "DALI Broadcast"}}),
                  function({}),
                  function({{"Function", "toggle"}, {"Condition", "no condition"}, {"Value", "1.5"}, {"Channel", "DALI Group x"}})},
                 {}));
    const Bytes img = build(p);
    const auto slot = [&](std::size_t i) { return slice(img, kFunctionTableOffset + 12 * i, 12); };
    // Slot 0 stays empty and the first row goes to slot 1. This is why 255 rows fill a table of
    // 256 slots.
    EXPECT_EQ(slot(0), Bytes(12, 0));
    // Byte 0 is the next function, 1 the function code and 2 the condition code; bytes 4 to 7 hold
    // the value as a float, 8 the channel and 9 Val. Short Press has the value 2.0, which is
    // 0x40000000.
    EXPECT_EQ(slot(1), (Bytes{2, 20, 1, 0, 0x00, 0x00, 0x00, 0x40, 1, 254, 0, 0}));
    // Group 16 is stored as 63 + 16 = 79, after the channels 0 to 63. Val 300 is cut to one byte,
    // 300 - 256 = 44.
    EXPECT_EQ(slot(2), (Bytes{0, 17, 7, 0, 0x00, 0x00, 0x00, 0x40, 79, 44, 0, 0}));
    // An empty value reads as 1.0, which is 0x3F800000, not as zero.
    EXPECT_EQ(slot(3), (Bytes{0, 22, 0, 0, 0x00, 0x00, 0x80, 0x3F, 80, 0, 0, 0}));
    EXPECT_EQ(slot(4), (Bytes{0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0}));
    EXPECT_EQ(slot(5), (Bytes{0, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F, 64, 0, 0, 0}));
    EXPECT_TRUE(allZero(img, kFunctionTableOffset + 12 * 6, kFunctionTableSize - 12 * 6));
}

// Names must match exactly, down to a trailing blank, and unknown ones give 0; an event may also
// be given as a number. For channels the known words are searched for inside the text, so "my DALI
// Group 2" gives 65, and a group without a readable number counts as group 1.
TEST(Codes, EventsFunctionsConditionsChannels) {
    const std::pair<const char*, int> events[] = {
        {"Button Released", 0}, {"Short Press", 2}, {"Double Press", 5}, {"Long Press Repeat", 11},
        {"Button Stuck", 15},   {"7", 7},           {"short press", 0},  {"", 0},
    };
    for (const auto& [t, code] : events) EXPECT_EQ(Code_Event(t), code) << t;
    const std::pair<const char*, int> functions[] = {
        {"Function Null", 0}, {"Subtraction", 4}, {"Set Out", 17}, {"Ramp Start", 21}, {"Ramp Stop", 22}, {"Toggle ", 0},
    };
    for (const auto& [t, code] : functions) EXPECT_EQ(Code_Function(t), code) << t;
    const std::pair<const char*, int> conditions[] = {
        {"No Condition", 0}, {"When Greater to Value", 3}, {"NOR Logic with Value", 8}, {"When equal to Value", 0},
    };
    for (const auto& [t, code] : conditions) EXPECT_EQ(Code_Condition(t), code) << t;
    const std::pair<const char*, int> channels[] = {
        {"DALI Channel 0", 0},  {"DALI Channel 63", 63}, {"DALI Group 1", 64}, {"DALI Group 16", 79},
        {"DALI Broadcast", 80}, {"my DALI Group 2", 65},  {"DALI Channel", 0},  {"DALI Group ", 64},
        {"dali broadcast", 0},  {"", 0},
    };
    for (const auto& [t, code] : channels) EXPECT_EQ(Code_Channel(t), code) << t;
    // Group numbers at the integer limits do not overflow; the image takes the low byte.
    EXPECT_EQ(Code_Channel("DALI Group 2147483647"), 2147483647LL + 63);
    EXPECT_EQ(Code_Channel("DALI Group -2147483648"), -2147483648LL + 63);
}

// Text that is neither a known name nor a plain number gives 1.0, including an exponent ("1e3")
// and a mix of both separators ("1.000,5"). Exact comparison works here because each expected
// value, such as 12.5 or 2.25, has an exact float form.
TEST(Codes, ValuesReadEitherDecimalSeparator) {
    const std::pair<const char*, float> cases[] = {
        {"Button Released", 0.0f}, {"Long Press Stop", 12.0f}, {"No Movement", 1.0f}, {"Movement", 1.0f},
        {"Vacant", 2.0f},          {"Occupied", 2.0f},        {"Still Vacant", 4.0f}, {"Still Occupied", 6.0f},
        {"Presence Sensor", 8.0f}, {"Movement Sensor", 8.0f}, {"12,5", 12.5f},       {"12.5", 12.5f},
        {"-3", -3.0f},             {" 2,25 ", 2.25f},         {"", 1.0f},            {"abc", 1.0f},
        {"1e3", 1.0f},             {"1.000,5", 1.0f},
    };
    for (const auto& [t, v] : cases) EXPECT_EQ(Code_Value(t), v) << '"' << t << '"';
}

// Each case must leave three things behind: an error that names the cause, an empty image, and no
// bank.bin after a save attempt. Rule numbers in the messages count from 1.
TEST(BankCompiler, BuildStoppingErrors) {
    const std::string goodRule = rule();
    const struct {
        const char* name;
        const char* file;
        std::string content;
        const char* expected; // part of the error text
    } cases[] = {
        {"ParGen not well-formed", "ParGen.xml", "<Par_Gen><BACnet_IP1>1</Par_Gen>", "not well-formed XML"},
        {"DALI_Access not well-formed", "DALI_Access.xml", "<DALI_Access>", "not well-formed XML"},
        {"DALI2 not well-formed", "DALI2_Access.xml", "<DALI2_Access><x></DALI2_Access>", "not well-formed XML"},
        {"no DALI2_Access root", "DALI2_Access.xml", "<Other><DALI2_SetAccess_Rules/><DALI2_Functions_Rules/></Other>",
         "no element DALI2_Access"},
        {"no rules section", "DALI2_Access.xml", "<DALI2_Access><DALI2_Functions_Rules/></DALI2_Access>",
         "no section DALI2_SetAccess_Rules"},
        {"no functions section", "DALI2_Access.xml", "<DALI2_Access><DALI2_SetAccess_Rules/></DALI2_Access>",
         "no section DALI2_Functions_Rules"},
        {"rule without Function", "DALI2_Access.xml", dali2({}, {goodRule, rule({{"-Function", ""}})}),
         "access rule 2 has no attribute Function"},
        {"sensor rule without NumBytes", "DALI2_Access.xml",
         dali2({}, {rule({{"DeviceSensor", "Sensor"}, {"-NumBytes", ""}})}), "access rule 1 has no attribute NumBytes"},
        {"too many rules", "DALI2_Access.xml", dali2({}, std::vector<std::string>(257, goodRule)),
         "257 enabled access rules; the image takes at most 256"},
        {"too many functions", "DALI2_Access.xml",
         dali2(std::vector<std::string>(256, function({{"Function", "Toggle"}})), {}),
         "256 function rows; the image takes at most 255"},
    };
    for (const auto& c : cases) {
        Project p;
        p.file(c.file, c.content);
        BankCompiler compiler;
        const Status s = compiler.Build_Bank(p.path());
        ASSERT_FALSE(s) << c.name;
        EXPECT_NE(s.error().find(c.expected), std::string::npos) << c.name << ": " << s.error();
        EXPECT_TRUE(compiler.image().empty()) << c.name;
        EXPECT_FALSE(compiler.Save_Bank(p.path())) << c.name;
        EXPECT_FALSE(std::filesystem::exists(p.path() / "bin/bank.bin")) << c.name;
    }
}

// The counterpart of the errors for absent attributes: a disabled rule is skipped before its
// attributes are demanded, NumBytes is needed for sensors but not for devices, and a function row
// may be empty.
TEST(BankCompiler, RequiredAttributesMatterOnlyWhereTheyAreRead) {
    Project p;
    p.file("DALI2_Access.xml", dali2({function({})},
                                     {rule({{"Enable", "N"}, {"-Function", ""}, {"-NumBytes", ""}, {"DeviceSensor", "Sensor"}}),
                                      rule({{"DeviceSensor", "Device"}, {"-NumBytes", ""}})}));
    BankCompiler c;
    EXPECT_TRUE(c.Build_Bank(p.path()));
}

TEST(BankCompiler, FullTablesFit) {
    std::vector<std::string> rules(256, rule());
    // A 257th row that is disabled must not trip the limit, which counts enabled rules.
    rules.push_back(rule({{"Enable", "N"}}));
    Project p;
    p.file("DALI2_Access.xml", dali2(std::vector<std::string>(255, function({{"Function", "Toggle"}})), rules));
    const Bytes img = build(p);
    EXPECT_EQ(u32(img, G + 0x628), 256u);
    // The last row sits in slot 255, and 20 in byte 1 is the code for Toggle.
    EXPECT_EQ(img[kFunctionTableOffset + 255 * 12 + 1], 20);
}

TEST(BankCompiler, EachBuildStartsFromScratch) {
    const auto fixture = std::filesystem::path(TELVARI_FIXTURES) / "image/project";
    Project second;
    second.file("DALI2_Access.xml", dali2({function({{"Function", "Dim Up"}})}, {rule({{"Position", "2"}})}));

    // The reference comes from a compiler that has built nothing else. Anything the reused one
    // keeps from the stored project would show as a difference.
    BankCompiler fresh;
    ASSERT_TRUE(fresh.Build_Bank(second.path()));
    const Bytes expected(fresh.image().begin(), fresh.image().end());

    BankCompiler reused;
    ASSERT_TRUE(reused.Build_Bank(fixture));
    ASSERT_TRUE(reused.Build_Bank(fixture));
    EXPECT_EQ(Bytes(reused.image().begin(), reused.image().end()), fixtureImage()) << "same project twice";
    ASSERT_TRUE(reused.Build_Bank(second.path()));
    EXPECT_EQ(Bytes(reused.image().begin(), reused.image().end()), expected) << "another project after it";

    // A failed build leaves no image behind, so the last good one cannot be saved by mistake.
    Project broken;
    broken.file("ParGen.xml", "<Par_Gen>");
    EXPECT_FALSE(reused.Build_Bank(broken.path()));
    // The target folder is valid and has a bin folder, so the refusal can come only from the
    // discarded image.
    EXPECT_FALSE(reused.Save_Bank(second.path()));
    EXPECT_FALSE(std::filesystem::exists(second.path() / "bin/bank.bin"));
}

TEST(BankCompiler, SaveBankWritesTheImageIntoBinOrReportsWhy) {
    Project p;
    p.file("ParGen.xml", keyFile("Par_Gen", {{"BACnet_Type", "0"}}));
    BankCompiler c;
    ASSERT_TRUE(c.Build_Bank(p.path()));
    // An existing file has to be replaced whole. Comparing the full content read back would also
    // reveal leftover bytes or a wrong length.
    writeBytes(p.path() / "bin/bank.bin", "stale");
    ASSERT_TRUE(c.Save_Bank(p.path()));
    const std::string written = readBytes(p.path() / "bin/bank.bin");
    EXPECT_EQ(Bytes(written.begin(), written.end()), Bytes(c.image().begin(), c.image().end()));

    // The compiler still holds its good image, so this failure is about the target folder.
    // Save_Bank must report the file by name and must not create bin itself.
    std::filesystem::remove_all(p.path() / "bin");
    const Status s = c.Save_Bank(p.path());
    EXPECT_FALSE(s);
    EXPECT_NE(s.error().find("bank.bin"), std::string::npos) << s.error();
    EXPECT_FALSE(std::filesystem::exists(p.path() / "bin"));
}

// This checks that compiler and decoder agree on the layout; a field moved in one of them alone
// shows up here.
TEST(BankDecoder, ReadsBackWhatTheCompilerWrote) {
    const Bytes img = fixtureImage();
    DecodedImage d;
    ASSERT_TRUE(decodeImage(img, d));
    EXPECT_TRUE(d.checksumHolds());
    // Looking fields up by name keeps the test independent of their order. A name the decoder does
    // not supply yields an empty entry, so the comparison fails instead of reading something
    // invalid.
    std::map<std::string, GeneralField> fields;
    for (const auto& f : d.general) fields[f.name] = f;
    EXPECT_EQ(fields["ip_address"].text, "10.1.2.30");
    EXPECT_EQ(fields["gateway"].text, "10.1.0.1");
    EXPECT_EQ(fields["bacnet_ip_port"].number, 47809u);
    EXPECT_EQ(fields["device_name"].text, "hall-east");
    EXPECT_EQ(fields["ip_device_instance"].number, 4100u);
    EXPECT_EQ(fields["version"].text, "1.107");
    EXPECT_EQ(fields["options"].number, 0x20000u);
    EXPECT_EQ(fields["position_count"].number, 13u);

    ASSERT_EQ(d.ruleCount, 2u);
    ASSERT_EQ(d.rules.size(), 2u);
    EXPECT_EQ(d.rules[0].key, 99584u);
    EXPECT_EQ((std::vector<unsigned>{d.rules[0].object, d.rules[0].type, d.rules[0].channel, d.rules[0].instance}),
              (std::vector<unsigned>{0, 6, 5, 0}));
    EXPECT_EQ((std::vector<unsigned>{d.rules[1].object, d.rules[1].type, d.rules[1].channel, d.rules[1].instance,
                                     d.rules[1].twoBytes, d.rules[1].function}),
              (std::vector<unsigned>{1, 1, 3, 2, 1, 1}));
    EXPECT_EQ(typeName(d.rules[1].object, d.rules[1].type), "Push Button");

    ASSERT_EQ(d.functions.size(), 3u);
    // The list starts with slot 1, so index 2 is slot 3; the slot number is what Next_Function
    // refers to.
    EXPECT_EQ(d.functions[2].slot, 3u);
    EXPECT_EQ(d.functions[2].value, 12.5f);
    EXPECT_EQ(functionName(d.functions[0].function), "Toggle");
    EXPECT_EQ(channelName(d.functions[1].channel), "DALI Group 3");
    EXPECT_EQ(channelName(d.functions[2].channel), "DALI Broadcast");

    EXPECT_EQ(d.channels[0], 0x8000);
    // The decoder lists the device words without the four bytes ahead of them, so the index is the
    // device number.
    EXPECT_EQ(d.channels[1], 0x800C);
    EXPECT_EQ(d.channels[2], 0);
    EXPECT_EQ(d.channels[63], 0x8010);
}

// Size and checksum are treated differently: an image one byte short is refused, but one with a
// wrong checksum is still decoded, and the caller has to ask checksumHolds.
TEST(BankDecoder, RefusesOtherSizesAndSeesABrokenChecksum) {
    Bytes img = fixtureImage();
    DecodedImage d;
    EXPECT_FALSE(decodeImage(Bytes(img.begin(), img.end() - 1), d));
    EXPECT_FALSE(decodeImage(Bytes(), d));
    // Flipping the lowest bit changes the byte sum by exactly one, so the stored checksum cannot
    // match by chance. The second flip restores the byte before the next check.
    img[G + 0x100] ^= 1;
    ASSERT_TRUE(decodeImage(img, d));
    EXPECT_FALSE(d.checksumHolds());
    img[G + 0x100] ^= 1;
    img[0] ^= 1; // the checksum covers the general block only
    ASSERT_TRUE(decodeImage(img, d));
    EXPECT_TRUE(d.checksumHolds());
}
