/*
 * Tests the BACnet master page from its single value checks up to checking, saving, loading and
 * importing whole tables. The page tests start from goodRead and goodWrite, rows that pass, and
 * change a few cells through with, so the message from checkText can be traced to the changed
 * cells. The mode decides which column is the key, and the first row whose key is blank ends a
 * table for checking and saving alike; many expectations here rest on that rule.
 */
#include "TablePageTesting.h"
#include "TempDir.h"
#include "i18n/TextTable.h"
#include "pages/variants/BACnetAccess.h"
#include "pages/variants/BACnetCodes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::test;
using B = BACnetAccess;

namespace {

using Row = std::map<int, std::string>;

// An analog input read from 10.0.0.7, present value, 4 bytes, no destination.
Row goodRead() {
    // The destination and position columns are not set at all: with En Dest "N" the destination is
    // not tested, and an empty position passes.
    return {{B::RdEnable, "Y"},   {B::RdKey, "10.0.0.7"},   {B::RdObjectType, "Analog Input"},
            {B::RdInstance, "3"}, {B::RdProperty, "Present Value (85)"}, {B::RdNByte, "4"},
            {B::RdEnDest, "N"},   {B::RdPollTime, "1000"},  {B::RdMaxErr, "0"}};
}

// The present value of an analog value written to 10.0.0.7 as a Real of 4 bytes.
Row goodWrite() {
    // Object type, data type and byte count depend on each other: the present value of an Analog
    // Value must be Real, and Real allows at most 4 bytes. A case that changes one of them may
    // have to change the others to reach the check it is after.
    return {{B::WrEnable, "Y"},   {B::WrKey, "10.0.0.7"}, {B::WrObjectType, "Analog Value"}, {B::WrDataType, "Real"},
            {B::WrInstance, "9"}, {B::WrProperty, "Present Value (85)"}, {B::WrPriority, "8"}, {B::WrNByte, "4"},
            {B::WrEnDest, "N"},   {B::WrChange, "N"}, {B::WrTimer, "Y"}, {B::WrPollTime, "500"},
            {B::WrMaxErr, "3"}};
}

// The base row is taken by value, so the caller's copy is untouched. A cell in change replaces the
// base cell or adds one that the base leaves out.
Row with(Row row, const Row& change) {
    for (const auto& [col, text] : change) row[col] = text;
    return row;
}

} // namespace

TEST(BACnetCodes, ObjectTypePropertyDataTypeAndByteCounts) {
    // The second argument of Check_Object_Type is 0 for the read table and 1 for the write table;
    // -1 means the text is refused.
    struct TypeCase {
        const char* text;
        int read, write;
    };
    // Names match whatever their case and outer blanks, but must be whole: "Analog" is refused.
    // Accumulator and Analog Input can be read but not written. Plain numbers are taken at 128 and
    // 1023 and refused at 127 and 1024. The codes are the page's own, not the object_type numbers
    // of the import: Analog Input is 4 here and 0 there.
    const TypeCase types[] = {
        {"Accumulator", 1, -1},          {" analog input ", 4, -1},     {"Analog Output", 5, 5},
        {"LIFE SAFETY ZONE", 15, 15},    {"Positive Integer Value", 10, 10}, {"Binary Value", 13, 13},
        {"128", 128, 128},               {"1023", 1023, 1023},         {"127", -1, -1},
        {"1024", -1, -1},                {"", -1, -1},                 {"Analog", -1, -1},
    };
    for (const auto& c : types) {
        EXPECT_EQ(Check_Object_Type(c.text, 0), c.read) << c.text;
        EXPECT_EQ(Check_Object_Type(c.text, 1), c.write) << c.text;
    }

    // The type here is a code as Check_Object_Type returns it, since the properties allowed depend
    // on the object type.
    struct PropertyCase {
        const char* text;
        int type, read, write;
    };
    // 100 stands for the present value and 200 for a property given by number, where 511 and
    // 4194304 are refused. For the other named properties the read result is a byte count, such as
    // 5 for PreScale, and writing is refused. The same name can be right for one type only: Units
    // passes for type 4 and fails for 2 and 13. A name without its number in brackets is refused.
    const PropertyCase properties[] = {
        {"Present Value (85)", 4, 100, 100}, {"present value (85) ", 128, 100, 100},
        {"600", 4, 200, 200},                {"4194303", 4, 200, 200},
        {"511", 4, -1, -1},                  {"4194304", 4, -1, -1},
        {"Object Identifier (75)", 4, 4, -1}, {"Units (117)", 4, 4, -1},
        {"Units (117)", 2, -1, -1},          {"Units (117)", 13, -1, -1},
        {"Scale (187)", 1, 1, -1},           {"Scale (187)", 4, -1, -1},
        {"PreScale (185)", 1, 5, -1},        {"Polarity (84)", 7, 1, -1},
        {"Polarity (84)", 5, -1, -1},        {"Event State (36)", 9, 4, -1},
        {"Status Flags (111)", 9, 1, -1},    {"Object Type (79)", 9, 2, -1},
        {"Number of States (74)", 11, 4, -1}, {"Number of States (74)", 12, -1, -1},
        {"Present Value", 4, -1, -1},
    };
    for (const auto& c : properties) {
        EXPECT_EQ(Check_Property(c.text, 0, c.type), c.read) << c.text << " of " << c.type;
        EXPECT_EQ(Check_Property(c.text, 1, c.type), c.write) << c.text << " of " << c.type;
    }

    // The present value's data type is fixed by the object type; other properties take any.
    EXPECT_TRUE(Check_Data_Type(" real ", 12, 100));
    // The same data type fails for type 12 and passes on the next line for type 10, Positive
    // Integer Value.
    EXPECT_FALSE(Check_Data_Type("Unsigned Int", 12, 100));
    EXPECT_TRUE(Check_Data_Type("Unsigned Int", 10, 100));
    EXPECT_TRUE(Check_Data_Type("Octet String", 300, 100)) << "a proprietary type takes any";
    EXPECT_FALSE(Check_Data_Type("Enumerated", 14, 100)) << "no type is right for a life safety point";
    EXPECT_TRUE(Check_Data_Type("Boolean", 12, 200));
    EXPECT_EQ(Aspected_Data_Type_Value(9, 100), "Double");
    // No value has two opposite meanings: for type 14 no data type is right, and for property code
    // 200 on the next line any is. Only Check_Data_Type tells them apart.
    EXPECT_EQ(Aspected_Data_Type_Value(14, 100), std::nullopt);
    EXPECT_EQ(Aspected_Data_Type_Value(12, 200), std::nullopt);

    // The limit ignores case and outer blanks as well. A text that is not a known data type gets
    // 255, the largest count, and is not refused here.
    const std::pair<const char*, int> bytes[] = {{"Null", 0},        {"boolean", 1},      {"Real", 4},
                                                 {" Double ", 8},    {"Bit String", 120}, {"Object ID", 4},
                                                 {"Character String", 255}, {"anything", 255}};
    for (const auto& [text, max] : bytes) EXPECT_EQ(Check_Num_Byte_Max(text), max) << text;
}

TEST(BACnetAccess, ReadChecksInOrderWithEveryText) {
    // Each case lists just the cells that differ from goodRead; the empty first one proves that
    // the base row itself passes.
    struct Case {
        Row change;
        const char* message; // after "Error in Read, row 1"; nullptr: passes
    };
    // Limits are tried on both sides, so Instance passes at 4194303 and fails at 4194304. A
    // destination length of M3 wants three bytes separated by commas: "10,20" has too few, while
    // "10,,30" has three parts and fails on the range of the empty one. The plain lengths read the
    // address differently: 1 takes a number from 0 to 255, 2 a number from 1 to 65535, and 6 an IP
    // address with its port. A plain 3 has a message of its own, apart from the one for M9.
    const Case cases[] = {
        {{}, nullptr},
        {{{B::RdKey, "10.0.0"}}, "!! IP Address is not correct"},
        {{{B::RdObjectType, "Analog"}}, "!! Object Type is not correct. Select one from the list"},
        {{{B::RdObjectType, "Accumulator"}}, nullptr},
        {{{B::RdInstance, "4194303"}}, nullptr},
        {{{B::RdInstance, "4194304"}}, "!! Instance must be between 0 and 4194303"},
        {{{B::RdInstance, "-1"}}, "!! Instance must be between 0 and 4194303"},
        {{{B::RdProperty, "Scale (187)"}}, "!! Property is not correct. Select one from the list"},
        {{{B::RdProperty, "600"}}, nullptr},
        {{{B::RdProperty, "511"}}, "!! Property is not correct. Select one from the list"},
        {{{B::RdNByte, "256"}}, "!! NByte must be between 0 and 255"},
        {{{B::RdPollTime, "100000001"}}, "!! Poll Time must be between 0 and 100000000 ms"},
        {{{B::RdMaxErr, "65536"}}, "!! Max Err must be between 0 and 65535"},
        {{{B::RdMaxErr, "65535"}}, nullptr},
        // The destination, tested only with En Dest "Y" (blanks and case aside).
        {{{B::RdEnDest, "N"}, {B::RdDNet, "0"}}, nullptr},
        {{{B::RdEnDest, " y"}, {B::RdDNet, "0"}}, "!! Destination Network must be between 1 and 65535"},
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "5"}, {B::RdDLen, "M3"}, {B::RdDAdd, "10, 20 ,30"}}, nullptr},
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "5"}, {B::RdDLen, " m3 "}, {B::RdDAdd, "10,20"}}, "!! Destination Address has too few bytes"},
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "5"}, {B::RdDLen, "M3"}, {B::RdDAdd, "10,20,30,40"}}, "!! Destination Address has too many bytes"},
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "5"}, {B::RdDLen, "M3"}, {B::RdDAdd, "10,300,30"}}, "!! Bytes of Destination Address must be between 0 and 255"},
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "5"}, {B::RdDLen, "M3"}, {B::RdDAdd, "10,,30"}}, "!! Bytes of Destination Address must be between 0 and 255"},
        // An empty address names itself instead of failing without a word.
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "5"}, {B::RdDLen, "M3"}, {B::RdDAdd, " "}}, "!! Destination Address has too few bytes"},
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "5"}, {B::RdDLen, "M9"}, {B::RdDAdd, "1"}}, "!! Destination Length is Wrong, choose one in List"},
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "5"}, {B::RdDLen, ""}, {B::RdDAdd, "1"}}, "!! Destination Length is Wrong, choose one in List"},
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "5"}, {B::RdDLen, "3"}, {B::RdDAdd, "1"}}, "!! Destination Lenght must be 1 or 2 or 6"},
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "65535"}, {B::RdDLen, "1"}, {B::RdDAdd, "255"}}, nullptr},
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "5"}, {B::RdDLen, "1"}, {B::RdDAdd, "256"}}, "!! Destination Address must be between 0 and 255"},
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "5"}, {B::RdDLen, "2"}, {B::RdDAdd, "0"}}, "!! Destination Address must be between 1 and 65535"},
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "5"}, {B::RdDLen, "6"}, {B::RdDAdd, " 192.168.0.15:47808 "}}, nullptr},
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "5"}, {B::RdDLen, "6"}, {B::RdDAdd, "192.168.0.15"}},
         "!! Destination Address must be in correct form, IP Address plus Port (ex. 192.168.0.15:47808)"},
        // The destination comes before Poll Time.
        {{{B::RdEnDest, "Y"}, {B::RdDNet, "x"}, {B::RdPollTime, "x"}}, "!! Destination Network must be between 1 and 65535"},
    };
    for (const Case& c : cases) {
        // A new page for every case, because setRow leaves the columns it is not given as they
        // were, and a destination from an earlier case would stay behind.
        B page;
        setRow(page, B::Read, 1, with(goodRead(), c.change));
        // The loop variable refers into the array, so the pointer difference is the index of the
        // case that failed.
        EXPECT_EQ(checkText(page), c.message ? std::string("Error in Read, row 1") + c.message : "") << "case " << (&c - cases);
    }
}

TEST(BACnetAccess, WriteChecksInOrderWithEveryText) {
    struct Case {
        Row change;
        const char* message; // after "Error in Write, row 1"; nullptr: passes
    };
    // The byte limit follows the data type: 5 is too many for Real, 2 for Boolean and 9 for
    // Double. The Boolean and Double cases use property 600, which takes any data type, since the
    // present value would fail on the type before its bytes are looked at. Where no data type is
    // right, the message names none. Poll Time counts only while Timer is "Y", so -1 passes with
    // "N".
    const Case cases[] = {
        {{}, nullptr},
        {{{B::WrKey, ""}}, nullptr}, // a blank key ends the list before the row
        {{{B::WrKey, "1.2.3.4.5"}}, "!! IP Address is not correct"},
        {{{B::WrObjectType, "Analog Input"}}, "!! Object Type is not correct. Select one from the list"},
        {{{B::WrInstance, "4194304"}}, "!! Instance must be between 0 and 4194303"},
        {{{B::WrProperty, "Units (117)"}}, "!! Property is not correct. Select one from the list"},
        {{{B::WrDataType, "Unsigned Int"}}, "!! Data Type is not correct. Aspected Data Type is Real"},
        {{{B::WrObjectType, "Positive Integer Value"}}, "!! Data Type is not correct. Aspected Data Type is Unsigned Int"},
        {{{B::WrObjectType, "Life Safety Point"}, {B::WrDataType, "Enumerated"}}, "!! Data Type is not correct"},
        {{{B::WrObjectType, "200"}, {B::WrDataType, "Octet String"}, {B::WrNByte, "255"}}, nullptr},
        {{{B::WrPriority, "17"}}, "!! Priority must be between 0 and 16"},
        {{{B::WrNByte, "5"}}, "!! NByte must be between 0 and 4"},
        {{{B::WrProperty, "600"}, {B::WrDataType, "Boolean"}, {B::WrNByte, "2"}}, "!! NByte must be between 0 and 1"},
        {{{B::WrProperty, "600"}, {B::WrDataType, "Double"}, {B::WrNByte, "8"}}, nullptr},
        {{{B::WrProperty, "600"}, {B::WrDataType, "Double"}, {B::WrNByte, "9"}}, "!! NByte must be between 0 and 8"},
        {{{B::WrProperty, "511"}}, "!! Property is not correct. Select one from the list"},
        {{{B::WrEnDest, "Y"}, {B::WrDNet, "70000"}}, "!! Destination Network must be between 1 and 65535"},
        {{{B::WrEnDest, "Y"}, {B::WrDNet, "1"}, {B::WrDLen, "M2"}, {B::WrDAdd, ""}}, "!! Destination Address has too few bytes"},
        {{{B::WrEnDest, "Y"}, {B::WrDNet, "1"}, {B::WrDLen, "M1"}, {B::WrDAdd, "1,2"}}, "!! Destination Address has too many bytes"},
        {{{B::WrEnDest, "Y"}, {B::WrDNet, "1"}, {B::WrDLen, "6"}, {B::WrDAdd, "1.2.3.4:70000"}},
         "!! Destination Address must be in correct form, IP Address plus Port (ex. 192.168.0.15:47808)"},
        {{{B::WrPollTime, "-1"}}, "!! Poll Time must be between 0 and 100000000"},
        {{{B::WrTimer, "N"}, {B::WrPollTime, "-1"}}, nullptr},
        {{{B::WrMaxErr, "x"}}, "!! Max Err must be between 0 and 65535"},
    };
    for (const Case& c : cases) {
        B page;
        // A Read row that passes stands beside the Write row, so the message can only come from
        // the Write row.
        setRow(page, B::Read, 1, goodRead());
        setRow(page, B::Write, 1, with(goodWrite(), c.change));
        EXPECT_EQ(checkText(page), c.message ? std::string("Error in Write, row 1") + c.message : "") << "case " << (&c - cases);
    }
}

TEST(BACnetAccess, ModesDecideTheKeyItsCheckAndColumnTwo) {
    B page;
    // A new page starts in IP mode, with the key column shown.
    EXPECT_FALSE(page.grid(B::Read).hidden(B::RdKey));
    // 255 is neither an IP address nor a slave ID, whose highest value is 254, so one cell can
    // show the message of both modes in turn.
    setRow(page, B::Read, 1, with(goodRead(), {{B::RdKey, "255"}}));
    EXPECT_EQ(checkText(page), "Error in Read, row 1!! IP Address is not correct");

    // The cells are not touched: the new mode alone makes the next check read the same key by
    // another rule.
    page.setMode(B::kMstpMode);
    EXPECT_FALSE(page.grid(B::Write).hidden(B::WrKey));
    EXPECT_EQ(checkText(page), "Error in Read, row 1!! Slave ID must be between 0 and 254");
    // 254 is the highest slave ID. With the Read row in order, the message now comes from the
    // Write row.
    page.grid(B::Read).setText(1, B::RdKey, "254");
    setRow(page, B::Write, 1, with(goodWrite(), {{B::WrKey, "-1"}}));
    EXPECT_EQ(checkText(page), "Error in Write, row 1!! Slave ID must be between 0 and 254");

    // Another mode: column 2 hidden in both tables, the object type is the key, no key check.
    page.setMode(2);
    EXPECT_TRUE(page.grid(B::Read).hidden(B::RdKey));
    EXPECT_TRUE(page.grid(B::Write).hidden(B::WrKey));
    EXPECT_EQ(page.keyColumn(B::Read), B::RdObjectType);
    // The Write row still holds the key "-1" from above, and it passes because this mode does not
    // look at the column.
    EXPECT_EQ(checkText(page), "");
    // The key cell is empty, yet the row is checked and its bad NByte found, since the object type
    // now decides where the list ends.
    setRow(page, B::Read, 2, with(goodRead(), {{B::RdKey, ""}, {B::RdNByte, "x"}}));
    EXPECT_EQ(checkText(page), "Error in Read, row 2!! NByte must be between 0 and 255");
    // A cell holding just blanks counts as empty, so row 2 drops out together with its bad NByte.
    page.grid(B::Read).setText(2, B::RdObjectType, " ");
    EXPECT_EQ(checkText(page), "") << "a blank object type ends the list";
    // The list end is the first row with a blank key, one past the last row in use.
    EXPECT_EQ(page.listEnd(B::Read), 2);

    TextTable t = englishTexts();
    page.setMode(B::kMstpMode);
    // The header takes its words from the text table according to the mode, so this call comes
    // after setMode.
    page.setKeyHeaders(t);
    EXPECT_EQ(page.grid(B::Write).text(0, B::WrKey), "Slave ID");
    // The question before dropping rows names the key as the header shows it.
    page.grid(B::Read).setText(2, B::RdKey, "");
    // Row 3 has a key but lies below row 2, whose key is now empty while its other cells are
    // filled. Saving would stop before row 2 and lose both.
    page.grid(B::Read).setText(3, B::RdKey, "7");
    const auto dropped = page.droppedRow(B::Read);
    // The value is used on the next line, so the test has to stop here when there is none.
    ASSERT_TRUE(dropped);
    EXPECT_EQ(page.droppedQuestion(B::Read, *dropped, t),
              "BACnet Read - Row 2 has filled cells but its Slave ID is empty. Rows are saved only up to the first "
              "empty Slave ID, so row 2 and the rows after it would be lost. Save without them?");
    page.setMode(B::kIpMode);
    page.setKeyHeaders(t);
    EXPECT_EQ(page.grid(B::Read).text(0, B::RdKey), "IP Address");
}

TEST(BACnetAccess, DisabledRowsAreSavedButNotCheckedAndTheFirstBlankKeyEndsBoth) {
    TempDir dir;
    const auto file = dir / "BACnet_Master_Access.xml";
    B page;
    setRow(page, B::Read, 1, goodRead());
    // A disabled row with a key is part of the list, so its bad Instance may be saved without a
    // check.
    setRow(page, B::Read, 2, with(goodRead(), {{B::RdEnable, "N"}, {B::RdInstance, "bad"}}));
    setRow(page, B::Read, 4, with(goodRead(), {{B::RdInstance, "bad"}, {B::RdMnemonic, "lost"}}));
    // Enable alone does not make row 3 a filled row. Its key is blank, so the list ends there.
    page.grid(B::Read).setText(3, B::RdEnable, "Y");
    EXPECT_EQ(checkText(page), "");
    // The first number is the filled row that would be lost, the second the row whose blank key
    // ends the list. Row 3 itself is not named as lost although its Enable is set.
    ASSERT_EQ(page.droppedRow(B::Read), (DroppedRow{4, 3}));
    ASSERT_TRUE(page.save(file));
    const std::string saved = readBytes(file);
    EXPECT_NE(saved.find("Instance=\"bad\""), std::string::npos) << "the disabled row is kept";
    EXPECT_EQ(saved.find("lost"), std::string::npos) << "rows below the blank key are not";

    // This is stricter than En Dest, where " y" counts as yes.
    page.grid(B::Read).setText(2, B::RdEnable, "y");
    EXPECT_EQ(checkText(page), "") << "Enable is exactly \"Y\"";
    // Nothing but Enable has changed, so the Instance saved unchecked before is now refused.
    page.grid(B::Read).setText(2, B::RdEnable, "Y");
    EXPECT_EQ(checkText(page), "Error in Read, row 2!! Instance must be between 0 and 4194303");
}

TEST(BACnetAccess, FileRoundTripsWithItsCommentAndDefaults) {
    TempDir dir;
    const auto file = dir / "BACnet_Master_Access.xml";
    // The first row leaves out Enable and the second sets it to "N", so the test sees both the
    // default and a value that must win over it.
    writeBytes(file, R"(<BACnet_Master_Access><BACnet_Read><row IP_Address_Slave_ID="10.0.0.7" Object_Type="Binary Input" Mnemonic="r"/></BACnet_Read>)"
                     R"(<BACnet_Write><row Enable="N" IP_Address_Slave_ID="10.0.0.8"/></BACnet_Write></BACnet_Master_Access>)");
    B page;
    ASSERT_TRUE(page.load(file));
    // Missing attributes: Enable "Y", the check boxes "N", Conversion "None", the rest empty.
    EXPECT_EQ(cells(page.grid(B::Read), 1), (std::vector<std::string>{"Y", "10.0.0.7", "Binary Input", "", "", "", "N", "",
                                                                      "", "", "", "", "", "", "N", "None", "r"}));
    EXPECT_EQ(cells(page.grid(B::Write), 1),
              (std::vector<std::string>{"N", "10.0.0.8", "", "", "", "", "", "", "N", "", "", "", "N", "N", "", "", "",
                                        "", "N", "None", ""}));
    EXPECT_EQ(page.grid(B::Read).text(2, B::RdEnable), "Y") << "rows after the file's are reset";

    page.grid(B::Read).setText(1, B::RdConvert, "(Float to Int) * 10");
    ASSERT_TRUE(page.save(file));
    const std::string saved = readBytes(file);
    // The root element opens the file, with no XML declaration or comment in front of it.
    EXPECT_EQ(saved.rfind("<BACnet_Master_Access>", 0), 0u) << saved;
    // The version comment follows the closing tag directly, with no line break between them.
    EXPECT_NE(saved.find("</BACnet_Master_Access><!--SW_VERSION = 1.000-->"), std::string::npos) << saved;
    // Every column is written, the empty ones too, so what load filled in as a default, such as
    // Enable "Y", stands in the file from then on.
    EXPECT_NE(saved.find(R"(<row Enable="Y" IP_Address_Slave_ID="10.0.0.7" Object_Type="Binary Input" Instance="" Property="" NumByte="" Enable_Destination="N" Destination_Network="" Destination_Length="" Destination_Address="" PollTime="" MaxError="" Position="" StartBit="" Swap="N" ConvertFrom="(Float to Int) * 10" Mnemonic="r"/>)"),
              std::string::npos)
        << saved;
    B again;
    // The page must be able to read its own output, including the comment after the root.
    ASSERT_TRUE(again.load(file));
    // The file has one row in each table, so row 2 compares the rows that load resets and row 1
    // those it reads.
    for (std::size_t g = 0; g < 2; ++g)
        for (int r = 1; r <= 2; ++r) EXPECT_EQ(cells(again.grid(g), r), cells(page.grid(g), r));
}

TEST(BACnetAccess, PositionListsNameDaliTargetsAndTheEnabledRules) {
    TempDir dir;
    B page;
    const auto& read = page.grid(B::Read).items(B::RdPosition);
    // 97 entries are 64 devices, 16 groups, the broadcast and 16 scenes. Devices count from 0, but
    // groups and scenes from 1, so index 64 is "Group 1" and index 96 is "Scene 16".
    ASSERT_EQ(read.size(), 97u);
    EXPECT_EQ(read[63], "Device 63");
    EXPECT_EQ(read[64], "Group 1");
    EXPECT_EQ(read[80], "Broadcast");
    EXPECT_EQ(read[96], "Scene 16");

    // The rules file does not exist yet. That is no failure: the list falls back to the 64
    // devices.
    page.Prepare_Devices_Position_Columns(dir / "DALI2_Access.xml");
    EXPECT_EQ(page.grid(B::Write).items(B::WrPosition).size(), 64u) << "no rules file: the devices alone";

    writeBytes(dir / "DALI2_Access.xml",
               R"(<DALI2_Access><DALI2_Functions_Rules/><DALI2_SetAccess_Rules>)"
               R"(<row Enable="Y" DevSen="Device" Position="12"/><row Enable="N" Position="40"/>)"
               R"(<row Position="7"/></DALI2_SetAccess_Rules></DALI2_Access>)");
    // The second call builds the list anew and does not add to the first one; otherwise the
    // devices would be there twice.
    page.Prepare_Devices_Position_Columns(dir / "DALI2_Access.xml");
    const auto& write = page.grid(B::Write).items(B::WrPosition);
    // 64 devices and the rules at 12 and 7; the disabled rule at 40 is left out. The rules keep
    // the order of the file, so 12 stands before 7.
    ASSERT_EQ(write.size(), 66u);
    EXPECT_EQ(write[0], "Device 0");
    EXPECT_EQ(write[64], "12");
    EXPECT_EQ(write[65], "7") << "a rule without Enable counts as enabled";
}

TEST(BACnetAccess, ReadHintIsTheByteCountOfTypeAndProperty) {
    B page;
    struct Case {
        const char* type;
        const char* property;
        const char* hint;
    };
    // The hint stays empty when no size is known for the pair: a number in place of a name, like
    // 300 or 600, a property the type does not have, such as Scale for Analog Input, or an empty
    // cell.
    const Case cases[] = {
        {"Analog Input", "Present Value (85)", "4"}, {"Binary Output", "Present Value (85)", "1"},
        {"Large Analog Value", "Present Value (85)", "8"}, {"Life Safety Zone", "Present Value (85)", "2"},
        {"Accumulator", "Scale (187)", "1"},        {"Accumulator", "PreScale (185)", "5"},
        {"Analog Input", "Object Type (79)", "2"},  {"Analog Input", "Scale (187)", ""},
        {"300", "Present Value (85)", ""},          {"Analog Input", "600", ""},
        {"", "Present Value (85)", ""},             {"Analog Input", "", ""},
    };
    // Both cells are set on every pass, so nothing carries over from the case before. Rows 1 to 4
    // are empty, which shows that the hint also works below the end of the list.
    for (const Case& c : cases) {
        page.grid(B::Read).setText(5, B::RdObjectType, c.type);
        page.grid(B::Read).setText(5, B::RdProperty, c.property);
        EXPECT_EQ(page.readHint(5), c.hint) << c.type << " / " << c.property;
    }
}

namespace {

// A found object that is marked for import into the read table, and into the write table too when
// it is commandable. The type is the object's number as the import takes it: the tests below use 0
// for Analog Input, 2 for Analog Value, 3 for Binary Input and 46 for Large Analog Value.
TBACnet_Var object(int type, int instance, bool commandable, const char* name = "obj") {
    TBACnet_Var v;
    v.object_name = name;
    v.description = "desc";
    v.object_type = type;
    v.object_instance = instance;
    v.commandable = commandable;
    v.import = v.read = true;
    v.write = commandable;
    return v;
}

} // namespace

TEST(BACnetAccess, ImportFillsFreeRowsOfTheKeyInUseAndCountsWhatDidNotFit) {
    // IP mode: the read table's list ends at row 3; row 5, filled below the blank, is kept.
    B page;
    setRow(page, B::Read, 1, goodRead());
    setRow(page, B::Read, 2, goodRead());
    setRow(page, B::Read, 5, with(goodRead(), {{B::RdMnemonic, "mine"}}));
    // Its read mark stays set, so this shows that an object not marked for import is left out
    // whatever its other marks say.
    TBACnet_Var skipped = object(0, 7, false, "skipped");
    skipped.import = false;
    // Three objects are wanted, so the read table takes them in rows 3, 4 and 6, going around row
    // 5. Two of them are commandable and start the empty write table at row 1.
    const std::vector<TBACnet_Var> objects = {object(2, 7, true, "av"), skipped, object(3, 1, false, "bi"),
                                              object(46, 2, true, "lav")};
    // The two counts are the objects that found no free row, in the read table and in the write
    // table.
    EXPECT_EQ(page.importObjects(objects, "10.0.0.9"), (B::ImportResult{0, 0}));
    const Grid& read = page.grid(B::Read);
    // What the object does not tell is filled with fixed values: no destination, a poll time of
    // 1000 and no errors allowed. Position stays empty for the user, and the mnemonic joins name
    // and description.
    EXPECT_EQ(cells(read, 3), (std::vector<std::string>{"Y", "10.0.0.9", "Analog Value", "7", "Present Value (85)", "4",
                                                        "N", "", "", "", "1000", "0", "", "0", "N", "", "av - desc"}));
    EXPECT_EQ(read.text(4, B::RdObjectType), "Binary Input");
    EXPECT_EQ(read.text(4, B::RdNByte), "1");
    EXPECT_EQ(read.text(5, B::RdMnemonic), "mine");
    EXPECT_EQ(read.text(6, B::RdObjectType), "Large Analog Value");
    const Grid& write = page.grid(B::Write);
    // The write row needs a data type as well. It is derived from the object type, as is the byte
    // count, so the pair passes the page's check: Real with 4 bytes here.
    EXPECT_EQ(cells(write, 1), (std::vector<std::string>{"Y", "10.0.0.9", "Analog Value", "Real", "7",
                                                         "Present Value (85)", "0", "4", "N", "", "", "", "N", "N",
                                                         "1000", "0", "", "0", "N", "", "av - desc"}));
    // cells leaves out the numbers column, so index 3 is the fourth column, the data type. The
    // Large Analog Value gets Double.
    EXPECT_EQ(cells(write, 2)[3], "Double");
    // The Binary Input is not commandable, so no third write row is used.
    EXPECT_EQ(write.text(3, B::WrKey), "");
    // With rows 3 and 4 filled there is no blank key above row 5 any more, so the list now runs to
    // row 6 and the check below takes in the row that used to lie beyond its end.
    page.grid(B::Read).setText(5, B::RdPosition, "Device 1");
    page.grid(B::Read).setText(3, B::RdPosition, "Device 2");
    page.grid(B::Read).setText(4, B::RdPosition, "Device 3");
    page.grid(B::Read).setText(6, B::RdPosition, "Device 4");
    EXPECT_EQ(checkText(page), "") << "imported rows pass the checks";

    // Another mode: column 2 is hidden and empty, the object type is the key that is used.
    B other;
    other.setMode(2);
    // These rows have an object type but no key. A search for free rows by column 2 would take
    // them as empty and write over them.
    setRow(other, B::Read, 1, with(goodRead(), {{B::RdKey, ""}}));
    setRow(other, B::Read, 2, with(goodRead(), {{B::RdKey, ""}}));
    other.importObjects({object(0, 1, false)}, "");
    EXPECT_EQ(other.grid(B::Read).text(1, B::RdInstance), "3") << "the user's rows stay";
    EXPECT_EQ(other.grid(B::Read).text(3, B::RdObjectType), "Analog Input");

    // Full tables: nothing is written beyond the last row; the rest is counted.
    B full;
    // Leaves exactly one free row in the read table, the last; the next line leaves none in the
    // write table.
    for (int r = 1; r <= B::kRows - 1; ++r) full.grid(B::Read).setText(r, B::RdKey, "10.0.0.1");
    for (int r = 1; r <= B::kRows; ++r) full.grid(B::Write).setText(r, B::WrKey, "10.0.0.1");
    // Three objects meet one free read row, so 2 are left over. Two of them are commandable and
    // meet a full write table, which gives the other 2.
    EXPECT_EQ(full.importObjects({object(2, 1, true), object(2, 2, true), object(2, 3, false)}, "10.0.0.2"),
              (B::ImportResult{2, 2}));
    // Objects are taken in the order given, so the first one gets the last free row.
    EXPECT_EQ(full.grid(B::Read).text(B::kRows, B::RdInstance), "1");
}

TEST(BACnetAccess, ImportDeviceIdByMode) {
    // -1 means the device is accepted. The other results tell which rule refused it: 1616 for the
    // IP address and 1617 for the slave ID.
    EXPECT_EQ(checkImportDevice(B::kIpMode, "10.0.0.1"), -1);
    EXPECT_EQ(checkImportDevice(B::kIpMode, "10.0.0"), 1616);
    EXPECT_EQ(checkImportDevice(B::kIpMode, ""), 1616);
    EXPECT_EQ(checkImportDevice(B::kMstpMode, "254"), -1);
    EXPECT_EQ(checkImportDevice(B::kMstpMode, "255"), 1617);
    EXPECT_EQ(checkImportDevice(B::kMstpMode, "10.0.0.1"), 1617);
    // A mode without a key column has no device to check, so even an empty text passes, while IP
    // mode refuses it.
    EXPECT_EQ(checkImportDevice(5, ""), -1);
}
