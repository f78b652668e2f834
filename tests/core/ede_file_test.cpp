#include "TempDir.h"
#include "pages/variants/EdeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace telvari;
using namespace telvari::variants;

namespace {

// The head of an EDE 2.x file: the "#mandatory" line is line 7, the column names line 8.
const std::string kHead =
    "#Engineering-Data-Exchange - B.A.C.n.e.t\n"
    "PROJECT_NAME;Plant\n"
    "VERSION_OF_REFERENCEFILE;1\n"
    "TIMESTAMP_OF_LAST_CHANGE;2026-01-01\n"
    "AUTHOR_OF_LAST_CHANGE;someone\n"
    "VERSION_OF_LAYOUT;2.2\n"
    "#mandatory;mandatory;mandatory;mandatory;mandatory;optional;optional;optional;optional;optional;optional;optional;optional;optional;optional;optional\n"
    "# keyname;device obj.-instance;object-name;object-type;object-instance;description;present-value-default;"
    "min-present-value;max-present-value;settable;supports COV;hi-limit;low-limit;state-text-reference;unit-code;"
    "vendor-specific-address\n";

std::vector<std::string> names(const std::vector<TBACnet_Var>& objects) {
    std::vector<std::string> out;
    for (const auto& o : objects) out.push_back(o.object_name);
    return out;
}

} // namespace

TEST(EdeFile, ReadsTheSixteenFieldsAndTheChoices) {
    const auto objects = parseEde(kHead +
                                  "k1;1200; Room temp ;0;5;Temperature;21;0;50;n;Y;30;10;;62;v1;\n"
                                  "k2;1200;Setpoint;2;4194303;Set;;;;y;N;;;;62;\n");
    ASSERT_EQ(objects.size(), 2u);
    const TBACnet_Var& a = objects[0];
    EXPECT_EQ(a.keyname, "k1");
    EXPECT_EQ(a.device_obj_instance, 1200);
    EXPECT_EQ(a.object_name, "Room temp");
    EXPECT_EQ(a.object_type, 0);
    EXPECT_EQ(a.object_instance, 5);
    EXPECT_EQ(a.description, "Temperature");
    EXPECT_EQ(a.present_value_default, "21");
    EXPECT_EQ(a.max_present_value, "50");
    EXPECT_FALSE(a.commandable);
    EXPECT_TRUE(a.support_COV);
    EXPECT_EQ(a.hi_limit, "30");
    EXPECT_EQ(a.stete_text_reference, "");
    EXPECT_EQ(a.unit_code, "62");
    EXPECT_EQ(a.vendor_specific_address, "v1") << "the last field loses one \";\" at its end";
    EXPECT_TRUE(a.import && a.read && !a.write);
    const TBACnet_Var& b = objects[1];
    EXPECT_EQ(b.object_instance, 4194303);
    EXPECT_TRUE(b.commandable && b.write) << "a commandable object is marked for write";
}

TEST(EdeFile, LineEndsShortLinesUnknownTypesAndNonIntegers) {
    // CR LF and lone CR line ends; a blank line; an unknown type (8, a device); a line that
    // stops after the object type, whose missing fields read as empty and its instance -1.
    std::string text = kHead;
    for (std::size_t p = 0; (p = text.find('\n', p)) != std::string::npos; p += 2) text.replace(p, 1, "\r\n");
    text += "k1;1;ai;0;1;d\r\n   \r\nk2;1;dev;8;1;d\rk3;x;bv;5;\rk4;1;short;3\r\nk5;1;msv;19;abc;d;\r\n";
    const auto objects = parseEde(text);
    EXPECT_EQ(names(objects), (std::vector<std::string>{"ai", "bv", "msv"}));
    EXPECT_EQ(objects[0].object_instance, 1);
    EXPECT_EQ(objects[0].description, "") << "the sixth field lacks its \";\"";
    EXPECT_EQ(objects[0].vendor_specific_address, "d") << "so the rest is the last field";
    EXPECT_EQ(objects[1].device_obj_instance, -1);
    EXPECT_EQ(objects[1].object_instance, -1) << "k3 stops before the instance";
    EXPECT_EQ(objects[2].object_instance, -1);
    EXPECT_EQ(objects[2].description, "d");
}

TEST(EdeFile, HeaderSearchedWhenNotOnLineSeven) {
    // No "#mandatory" line: nothing is loaded, however the lines look.
    EXPECT_TRUE(parseEde("k1;1;ai;0;1;d;\nk2;1;ai;0;2;d;\n").empty());
    EXPECT_TRUE(parseEde("").empty());
    // Elsewhere: data start two lines after the last one.
    const auto objects = parseEde("# mandatory\nnames\nk1;1;first;0;1;d;\n#mandatory;x\nnames\nk2;1;second;0;2;d;\n");
    EXPECT_EQ(names(objects), std::vector<std::string>{"second"});
    // A head without data lines.
    EXPECT_TRUE(parseEde(kHead).empty());
}

TEST(EdeFile, DecodesUtf8WithOrWithoutMarkElseWindows1252) {
    TempDir dir;
    const auto file = dir / "dev.csv";
    std::vector<TBACnet_Var> objects;
    const auto nameOf = [&](const std::string& bytes) {
        writeBytes(file, bytes);
        EXPECT_TRUE(Load_EDE_File(file, objects));
        return objects.empty() ? std::string("<none>") : objects[0].object_name;
    };
    EXPECT_EQ(nameOf(kHead + "k;1;Temp\xC2\xB0" "C;0;1;d;\n"), "Temp\xC2\xB0" "C");
    EXPECT_EQ(nameOf("\xEF\xBB\xBF" + kHead + "k;1;Stra\xC3\x9F" "e;0;1;d;\n"), "Stra\xC3\x9F" "e")
        << "the mark is skipped, so the header is still on line 7";
    // Not UTF-8: Windows-1252, whose 0x80 is the euro sign and 0xB0 the degree sign.
    EXPECT_EQ(nameOf(kHead + "k;1;\x80 Temp\xB0;0;1;d;\n"), "\xE2\x82\xAC Temp\xC2\xB0");

    const Status missing = Load_EDE_File(dir / "none.csv", objects);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(objects.empty());
}

TEST(EdeFile, ObjectTypeMaps) {
    struct Case {
        int number;
        const char* name;
        const char* dataType;
        int bytes;
    };
    const Case cases[] = {
        {0, "Analog Input", "Real", 4},          {5, "Binary Value", "Enumerated", 1},
        {14, "Multi-State Output", "Unsigned Int", 4}, {21, "Life Safety Point", "Enumerated", 2},
        {45, "Integer Value", "Signed Int", 4},  {46, "Large Analog Value", "Double", 8},
        {48, "Positive Integer Value", "Unsigned Int", 4}, {8, "", "Null", 4},
        {-1, "", "Null", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Get_ObjType_EDE(c.number), c.name) << c.number;
        EXPECT_EQ(Get_DataType_EDE(c.number), c.dataType) << c.number;
        EXPECT_EQ(Get_NumByte_EDE(c.number), c.bytes) << c.number;
    }
}
