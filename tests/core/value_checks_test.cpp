/*
 * Pins down the functions that turn typed text into numbers, separators, address bytes and port
 * lists. Several tests walk a table of inputs and print the input when a check fails. Output
 * variables start with values that differ from the expected ones, so a call that forgets to write
 * them is noticed. The result conventions differ: IP_To_Bytes returns true for an error,
 * Check_KNX_Address returns 0 for an accepted text, and the other parsers return true on success.
 */
#include "TempDir.h"
#include "common/ValueChecks.h"

#include <gtest/gtest.h>

using namespace telvari;

TEST(TextToFloat, ReadsEitherSeparatorAndNothingElse) {
    const struct {
        const char* text;
        char separator;
        bool ok;
        // A refused text also writes the output: the failing rows expect 1. The row 16777217 is
        // 2^24 + 1, which a float cannot hold, so it is accepted and rounds to 16777216.
        float value;
    } cases[] = {
        {"1.5", ',', true, 1.5f},   {"1,5", ',', true, 1.5f},   {"1.5", '.', true, 1.5f},
        {"1,5", '.', true, 1.5f},   {"-2", ',', true, -2.0f},   {"+0,25", ',', true, 0.25f},
        {"007", '.', true, 7.0f},   {"0.1", '.', true, 0.1f},   {"16777217", '.', true, 16777216.0f},
        {"1.000,5", ',', false, 1}, {"1,000.5", '.', false, 1}, {"", ',', false, 1},
        {" 1", ',', false, 1},      {"1 ", ',', false, 1},      {"1e3", '.', false, 1},
        {"1.", '.', false, 1},      {".5", '.', false, 1},      {"-", ',', false, 1},
        {"0x10", '.', false, 1},    {"inf", '.', false, 1},     {"nan", '.', false, 1},
        {"1;5", ',', false, 1},
    };
    for (const auto& c : cases) {
        // No row expects -99, so a call that leaves the output alone fails in both the good and
        // the refused rows.
        float value = -99.0f;
        EXPECT_EQ(Text_To_Float(c.text, c.separator, value), c.ok) << '"' << c.text << "\" sep " << c.separator;
        EXPECT_EQ(value, c.value) << '"' << c.text << "\" sep " << c.separator;
    }
}

// Forty nines are plain digits, but about 1e40 exceeds the largest float, near 3.4e38. The range
// alone causes the refusal, and the output becomes 1 as for malformed text.
TEST(TextToFloat, NumberBeyondSinglePrecisionFails) {
    float value = 0;
    EXPECT_FALSE(Text_To_Float(std::string(40, '9'), '.', value));
    EXPECT_EQ(value, 1.0f);
}

TEST(DecimalSeparator, CommaUnlessTheLocaleSaysPoint) {
    EXPECT_EQ(Get_Decimal_Separator(","), ',');
    EXPECT_EQ(Get_Decimal_Separator("."), '.');
    EXPECT_EQ(Get_Decimal_Separator("\xD9\xAB"), ','); // Arabic decimal separator
    EXPECT_EQ(Get_Decimal_Separator(""), ',');
    // Without an argument the answer depends on the machine running the test, so just the two
    // permitted results are checked.
    const char fromUser = Get_Decimal_Separator();
    EXPECT_TRUE(fromUser == ',' || fromUser == '.');
}

TEST(SplitIpAddress, FourTrimmedBytes) {
    const struct {
        const char* text;
        bool ok;
        std::array<std::string, 4> parts;
    } cases[] = {
        {"  192.168.2.205 \t", true, {"192", "168", "2", "205"}},
        {"0. 0 .0.255", true, {"0", "0", "0", "255"}},
        {"192.168.2", false, {}},
        {"192.168.2.5.7", false, {}},
        {"256.1.1.1", false, {}},
        {"1.2.3.", false, {}},
        {"a.b.c.d", false, {}},
        {"", false, {}},
        {"-1.0.0.0", false, {}},
    };
    for (const auto& c : cases) {
        std::array<std::string, 4> parts;
        EXPECT_EQ(Split_IP_Address(c.text, parts), c.ok) << c.text;
        // What the parts hold after a refusal is left open.
        if (c.ok) {
            EXPECT_EQ(parts, c.parts) << c.text;
        }
    }
}

TEST(IpToBytes, ErrorFlagAndBytes) {
    using Bytes = std::array<std::uint8_t, 4>;
    const struct {
        const char* text;
        bool error;
        Bytes bytes;
    } cases[] = {
        {"10.0.0.1", false, {10, 0, 0, 1}},
        {"10.0.0.300", true, {10, 0, 0, 0}},
        {"1.2.3", true, {1, 2, 0, 3}},
        {" 1.2.3.4", true, {0, 2, 3, 4}}, // parts are not trimmed
        {"1.2.3.4.5", true, {1, 2, 3, 0}},
    };
    for (const auto& c : cases) {
        Bytes bytes{9, 9, 9, 9};
        EXPECT_EQ(IP_To_Bytes(c.text, bytes), c.error) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
    // Empty text is an error too, but unlike the rows above it leaves the bytes as they were.
    Bytes untouched{9, 8, 7, 6};
    EXPECT_TRUE(IP_To_Bytes("", untouched));
    EXPECT_EQ(untouched, (Bytes{9, 8, 7, 6}));
}

TEST(CheckBacnetAddress, AddressWithPort) {
    using Bytes = std::array<std::uint8_t, 4>;
    Bytes bytes{};
    std::uint16_t port = 0;
    EXPECT_TRUE(Check_BACnet_Address(" 192.168.1.10 : 47808 ", bytes, port));
    EXPECT_EQ(bytes, (Bytes{192, 168, 1, 10}));
    EXPECT_EQ(port, 47808);
    for (const char* bad : {"192.168.1.10", "192.168.1.10:70000", "192.168.1:80", "192.168.1.256:80",
                            "1.2.3.4.5:80", "1.2.3.4:", "", "1.2.3.4:80:90"}) {
        // Set again in each round, because the zeros left by the previous refusal would hide a
        // call that writes nothing.
        bytes = {1, 1, 1, 1};
        port = 1;
        EXPECT_FALSE(Check_BACnet_Address(bad, bytes, port)) << bad;
        EXPECT_EQ(bytes, (Bytes{0, 0, 0, 0})) << bad;
        EXPECT_EQ(port, 0) << bad;
    }
}

TEST(KnxAddress, IndividualAndGroupForms) {
    // allowZero matters just for the dotted form: 0.0.0 changes from refused to accepted, while a
    // lone 0 and the group address 0/0/0 are refused even with it set.
    const struct {
        const char* text;
        bool group, allowZero;
        int expected;
    } cases[] = {
        {"1.1.1", false, false, 0},   {"15.15.255", false, false, 0}, {"16.0.1", false, false, 1},
        {"0.0.0", false, false, 1},   {"0.0.0", false, true, 0},      {"1.2", false, true, 1},
        {"4660", false, false, 0},    {"0", false, true, 1},          {"1.1.1.1", false, true, 1},
        {"1/1", false, true, 1},      {" 1 . 2 . 3 ", false, false, 0},
        {"0/0/1", true, false, 0},    {"31/7/255", true, false, 0},   {"0/0/0", true, true, 1},
        {"0/2047", true, false, 0},   {"32/1", true, false, 1},       {"1.2", true, false, 1},
        {"0", true, false, 1},        {"65535", true, false, 0},      {"65536", true, false, 1},
        {"1/8/0", true, false, 1},    {"1/2/3/4", true, false, 1},    {"0/0", true, false, 1},
        {"x/1", true, false, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Check_KNX_Address(c.text, c.group, c.allowZero), c.expected)
            << c.text << " group " << c.group << " allowZero " << c.allowZero;
    EXPECT_TRUE(Is_Group_Address("1/2/3"));
    EXPECT_FALSE(Is_Group_Address("1.2.3"));
}

TEST(ComPorts, DevicesBackedByHardwareInNaturalOrder) {
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path tty = dir / "tty";
    // Created out of order, and with both 2 and 10, since plain text sorting would put ttyUSB10
    // before ttyUSB2.
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyUSB0", "ttyS0"}) fs::create_directories(tty / name / "device");
    fs::create_directories(tty / "tty1"); // a virtual terminal: no device behind it
    fs::create_directories(dir / "drivers" / "serial8250");
    fs::create_directory_symlink(dir / "drivers" / "serial8250", tty / "ttyS0" / "device" / "driver");
    // ttyS0 is a legacy UART slot with no node to probe here, so it is not a port.
    const std::string dev = (dir / "dev").string();
    // The dev folder is not created here, so the USB and ACM ports are listed from the tty folder
    // without their nodes existing.
    EXPECT_EQ(Get_Com_Ports(tty, dir / "dev"),
              (std::vector<std::string>{dev + "/ttyACM0", dev + "/ttyUSB0", dev + "/ttyUSB2", dev + "/ttyUSB10"}));
    EXPECT_TRUE(Get_Com_Ports(dir / "missing", dir / "dev").empty());
}
