/*
 * Follows a GSDML device description from a project folder to the finished XML text.
 * Read_GSDML_Values condenses the project's files into a station name, an input length and an
 * output length, and gsdmlText renders these three. The remaining tests cover the helpers that
 * turn a station name into a valid DNS name and put the file name together.
 */
#include "TempDir.h"
#include "pages/variants/Gsdml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace telvari;
using namespace telvari::variants::gsdml;

namespace {

// Replaces the whole file on each call. The stream closes on return, so the content is on disk
// before the test reads it.
void writeDevices(const TempDir& dir, std::initializer_list<int> enabled, std::initializer_list<int> minMax) {
    std::ofstream out(dir / "DALI_Access.xml");
    out << "<DALI_Access>";
    for (int n : enabled) out << "<DALI_ID_DEVICE_" << n << ">1</DALI_ID_DEVICE_" << n << ">";
    for (int n : minMax) out << "<DALI_ID_DEVICE_" << n << "_MIN_MAN_VALUE>1</DALI_ID_DEVICE_" << n << "_MIN_MAN_VALUE>";
    // Not exactly "1": not enabled.
    out << "<DALI_ID_DEVICE_50> 1</DALI_ID_DEVICE_50></DALI_Access>";
}

} // namespace

TEST(Gsdml, ValuesCountOnlyEnabledDevicesWithOrWithoutParGen) {
    TempDir dir;
    Values v;
    // An empty folder is no error: the defaults are the name "SERIAL", no input and 132 for
    // output.
    ASSERT_TRUE(Read_GSDML_Values(dir.path(), v));
    EXPECT_EQ(v, (Values{"SERIAL", 0, 132}));

    writeDevices(dir, {0, 5, 9, 33, 63}, {5, 20, 21});
    ASSERT_TRUE(Read_GSDML_Values(dir.path(), v));
    EXPECT_EQ(v, (Values{"SERIAL", 40, 132}));

    // The temporary stream closes at the end of the statement, before the read. A name of blanks
    // counts as none, and the DALI 2 switch raises the input length from 40 to 48.
    std::ofstream(dir / "ParGen.xml") << "<Par_Gen><PROFINET_NAME_STA>  </PROFINET_NAME_STA>"
                                         "<DALI_ENABLE_DALI_2>1</DALI_ENABLE_DALI_2></Par_Gen>";
    ASSERT_TRUE(Read_GSDML_Values(dir.path(), v));
    EXPECT_EQ(v, (Values{"SERIAL", 48, 132}));

    std::ofstream(dir / "ParGen.xml") << "<Par_Gen><PROFINET_NAME_STA>Hall 1</PROFINET_NAME_STA></Par_Gen>";
    ASSERT_TRUE(Read_GSDML_Values(dir.path(), v));
    EXPECT_EQ(v, (Values{"Hall 1", 40, 132}));

    // The unclosed root makes the file malformed. Unlike a missing file this fails the read, and
    // no output may be left behind.
    std::ofstream(dir / "ParGen.xml") << "<Par_Gen>";
    EXPECT_FALSE(Read_GSDML_Values(dir.path(), v));
    EXPECT_FALSE(Write_GSDML(dir.path(), dir / "out.xml"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.xml"));
}

TEST(Gsdml, StationNamesBecomeValidDnsNames) {
    // Each run of characters not allowed becomes one hyphen, and none stays at either end. The
    // second literal is split because the "d" would otherwise be read as part of the hex escape.
    const std::pair<const char*, const char*> cases[] = {
        {"SERIAL", "serial"},
        {"Hall A & B <S\xC3\xBC" "d>", "hall-a-b-s-d"},
        {"-plc-", "plc"},
        {"line..2.", "line.2"},
        {"", "serial"},
        {"***", "serial"},
        {"192.168.0.1", "n192.168.0.1"},
        {"port-001", "nport-001"},
        {"port-001.x", "nport-001.x"},
        {"port-01a", "port-01a"},
        {"a.b", "a.b"},
    };
    for (const auto& [station, dns] : cases) EXPECT_EQ(dnsCompatibleName(station), dns) << station;
    const std::string label(70, 'x');
    EXPECT_EQ(dnsCompatibleName(label), std::string(63, 'x'));
    std::string many;
    // Ten labels of 70 characters, even cut to 63 each, are far above 240, so the whole name is
    // cut as well, and that cut must not end on a dot.
    for (int i = 0; i < 10; ++i) many += label + ".";
    const std::string longName = dnsCompatibleName(many);
    EXPECT_LE(longName.size(), 240u);
    EXPECT_NE(longName.back(), '.');
}

TEST(Gsdml, FileNameParts) {
    EXPECT_EQ(fixedFirstPart(), "GSDML-V2.31-Tarvix-DALIGateway");
    EXPECT_EQ(fixedLastPart(2013, 1, 9), "-20130109.xml");
    // nullptr stands for a refused name. An underscore is added unless the user's part has one,
    // and a blank part drops out; " A" is refused, not trimmed.
    const std::pair<const char*, const char*> cases[] = {
        {"DALI", "F_DALI-L"}, {"_A", "F_A-L"}, {"A", "F_A-L"}, {"", "F-L"}, {"   ", "F-L"},
        {"a_b9", "F_a_b9-L"}, {" A", nullptr},  {"a/b", nullptr}, {"..", nullptr}, {"\xC3\xA9", nullptr},
    };
    for (const auto& [user, name] : cases) {
        const std::optional<std::string> composed = composeFileName("F", user, "-L");
        EXPECT_EQ(composed.value_or("refused"), name ? name : "refused") << "'" << user << "'";
    }
}

TEST(Gsdml, TextIsAsciiWithItsDeclarationAndLeavesOutEmptyInputs) {
    const std::string text = gsdmlText({"A<&>\"\xC3\xA9\xE2\x82\xAC", 0, 132});
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n", 0), 0u);
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    for (const char c : text) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
    // The UTF-8 input comes out as numeric references, so the text fits its declared encoding even
    // for the euro sign, which ISO 8859-1 lacks.
    EXPECT_NE(text.find("ImplementationType=\"A&lt;&amp;&gt;&quot;&#233;&#8364;\""), std::string::npos);
    EXPECT_EQ(text.find("<Input>"), std::string::npos);
    EXPECT_NE(text.find("<DataItem DataType=\"OctetString\" Length=\"132\" TextId=\"IDT_Output_1\"/>"), std::string::npos);

    const std::string withInputs = gsdmlText({"S", 48, 132});
    EXPECT_NE(withInputs.find("<Input>\r\n"), std::string::npos);
    EXPECT_NE(withInputs.find("<DataItem DataType=\"OctetString\" Length=\"48\" TextId=\"IDT_Input_1\"/>"),
              std::string::npos);
}

// The access point's own submodule names no subslot, so it sits in subslot 1: the subslot
// list names that one, never subslot 0, which no submodule uses.
TEST(Gsdml, SubslotListNamesTheSubslotsOfTheAccessPoint) {
    const std::string text = gsdmlText({"S", 8, 132});
    const std::size_t list = text.find("<SubslotList>");
    ASSERT_NE(list, std::string::npos);
    // Only the list itself is searched, so a SubslotNumber elsewhere in the text cannot affect the
    // checks.
    const std::string subslots = text.substr(list, text.find("</SubslotList>") - list);
    EXPECT_NE(subslots.find("<SubslotItem SubslotNumber=\"1\" TextId=\"IDT_SUBSLOT_1\"/>"), std::string::npos);
    EXPECT_EQ(subslots.find("SubslotNumber=\"0\""), std::string::npos);
    EXPECT_NE(subslots.find("<SubslotItem SubslotNumber=\"32770\" TextId=\"IDT_SUBSLOT_Port2\"/>"), std::string::npos);
}
