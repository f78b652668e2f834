/*
 * Tests the SNMP page, with its read grid and write grid, and the MIB module made from it. On the
 * page, checkText returns the first error as text, or an empty text, and load and save carry both
 * grids through SNMP_Trap.xml. For the module, Build_MIB_Lists reduces that file to lists of
 * enabled objects, mibText turns lists into text, and Write_MIB_File tests the names again before
 * it writes. exportMib does the whole way from the project folder to the module and applies the
 * page check first. Several tests fill a row with setGood and then alter single cells, so that an
 * error can be traced to the altered cell.
 */
#include "TablePageTesting.h"
#include "TempDir.h"
#include "common/AtomicFile.h"
#include "i18n/TextTable.h"
#include "pages/variants/SnmpMib.h"
#include "pages/variants/SnmpTrap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::test;
using S = SnmpTrap;

namespace {

// An object that passes every step on either grid (the write grid's columns are mapped).
void setGood(S& page, S::Grids g, int row, const std::string& description) {
    Grid& cells = page.grid(g);
    // The grids have different column numbers, hence two maps; only the read grid has timer and IP
    // address cells here. Cells that are not named keep what they held, for instance the time and
    // the mnemonic.
    if (g == S::Read) {
        const std::map<int, std::string> read = {
            {S::RdEnable, "Y"},      {S::RdCommunity, "tembor"}, {S::RdType, "Int"},     {S::RdOnTimer, "N"},
            {S::RdPosition, "0"},    {S::RdBit, "0"},            {S::RdNumBits, "8"},    {S::RdDescription, description},
            {S::RdIp, "10.0.0.1"},   {S::RdConversion, "None"}};
        for (const auto& [c, t] : read) cells.setText(row, c, t);
    } else {
        const std::map<int, std::string> write = {
            {S::WrEnable, "Y"}, {S::WrCommunity, "tembor"}, {S::WrType, "Int"}, {S::WrPosition, "0"}, {S::WrBit, "0"},
            {S::WrNumBits, "8"}, {S::WrDescription, description}, {S::WrConversion, "None"}};
        for (const auto& [c, t] : write) cells.setText(row, c, t);
    }
}

// A file that cannot be read fails the test, but the caller goes on with whatever text is in out.
std::string readFile(const std::filesystem::path& p) {
    std::string out;
    EXPECT_TRUE(readWholeFile(p, out));
    return out;
}

} // namespace

TEST(SnmpTrap, CharacterCheck) {
    // True means the text is refused. Both types allow only ASCII letters and digits and accept an
    // empty text; type 1 also wants a lowercase letter first, so "1lamp" passes as type 0 and
    // fails as type 1. The last case is an accented letter in UTF-8, whose two bytes are outside
    // the allowed range.
    const std::tuple<const char*, int, bool> cases[] = {
        {"", 0, false},     {"", 1, false},        {"Tembor9", 0, false}, {"lampADV1", 1, false},
        {"Lamp1", 1, true}, {"1lamp", 1, true},    {"1lamp", 0, false},   {"lamp_1", 1, true},
        {"a b", 0, true},   {"caf\xC3\xA9", 0, true},
    };
    for (const auto& [text, type, fails] : cases)
        EXPECT_EQ(Check_Error_CommName_Desc(text, type), fails) << "'" << text << "' type " << type;
}

TEST(SnmpTrap, CheckStepsOfBothGrids) {
    struct Case {
        S::Grids grid;
        // Cells to overwrite in an otherwise good row, by column number; an empty map tests the
        // good row itself.
        std::map<int, std::string> change;
        const char* message; // after "Error row 1"; nullptr: passes
    };
    // Limits are tried on both sides: 15 characters pass and 16 fail, 64 bits pass and 65 fail.
    // For String the width counts bytes, so 16 passes and 17 fails. The time matters only with On
    // Timer set to "Y"; with "N" even "x" passes. "trapval1" is taken because the single read
    // object already has a notification of that number, while "trapval2" is still free.
    const Case cases[] = {
        {S::Read, {}, nullptr},
        {S::Read, {{S::RdCommunity, "tem bor"}}, "!! [SNMP Read] Community Name is not correct (allowed characters are \"a\"..\"z\", \"A\"..\"Z\" and \"0\"..\"9\")"},
        {S::Read, {{S::RdCommunity, "Abcdefghijklmno"}}, nullptr},
        {S::Read, {{S::RdCommunity, "Abcdefghijklmnop"}}, "!! [SNMP Read] Community Name must be at most 15 characters long"},
        {S::Read, {{S::RdType, " "}}, "!! [SNMP Read] Type must be selected"},
        {S::Read, {{S::RdOnTimer, "Y"}, {S::RdTime, "0"}}, "!! [SNMP Read] Time must be between 1 and 1000000000 ms"},
        {S::Read, {{S::RdOnTimer, "Y"}, {S::RdTime, "1000000000"}}, nullptr},
        {S::Read, {{S::RdOnTimer, "N"}, {S::RdTime, "x"}}, nullptr},
        {S::Read, {{S::RdPosition, ""}}, "!! [SNMP Read] Position must be selected"},
        {S::Read, {{S::RdBit, " "}}, "!! [SNMP Read] Start Bit must be selected"},
        {S::Read, {{S::RdType, "String"}, {S::RdBit, "3"}}, "!! [SNMP Read] Start Bit must be 0 if Type is String"},
        {S::Read, {{S::RdNumBits, "65"}}, "!! [SNMP Read] Num Bits/Bytes must be between 1 and 64 bits"},
        {S::Read, {{S::RdNumBits, "64"}}, nullptr},
        {S::Read, {{S::RdType, "String"}, {S::RdNumBits, "17"}}, "!! [SNMP Read] Num Bits/Bytes must be between 1 and 16 bytes"},
        {S::Read, {{S::RdDescription, "Lamp1"}}, "!! [SNMP Read] Description is not correct (allowed characters are \"a\"..\"z\", \"A\"..\"Z\" and \"0\"..\"9\"). First character must be a letter and must be lowercase"},
        {S::Read, {{S::RdDescription, "abcdefghijklmno"}}, nullptr},
        {S::Read, {{S::RdDescription, "abcdefghijklmnop"}}, "!! [SNMP Read] Description must be at most 15 characters long"},
        {S::Read, {{S::RdIp, "1.2.3"}}, "!! [SNMP Read] IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {S::Read, {{S::RdConversion, ""}}, "!! [SNMP Read] Conversion must be selected"},
        // Names the MIB module gives its own nodes cannot be taken, in any letter case.
        {S::Read, {{S::RdDescription, "countIn"}}, "!! [SNMP Read] Description is already a name in the MIB file (a name of its own, or another Description that differs only in letter case)"},
        {S::Read, {{S::RdDescription, "trapval1"}}, "!! [SNMP Read] Description is already a name in the MIB file (a name of its own, or another Description that differs only in letter case)"},
        {S::Read, {{S::RdDescription, "trapval2"}}, nullptr},

        {S::Write, {}, nullptr},
        {S::Write, {{S::WrCommunity, "x-y"}}, "!! [SNMP Write] Community Name is not correct (allowed characters are \"a\"..\"z\", \"A\"..\"Z\" and \"0\"..\"9\")"},
        {S::Write, {{S::WrCommunity, "abcdefghijklmnop"}}, "!! [SNMP Write] Community Name must be at most 15 characters long"},
        {S::Write, {{S::WrType, ""}}, "!! [SNMP Write] Type must be selected"},
        {S::Write, {{S::WrPosition, " "}}, "!! [SNMP Write] Position must be selected"},
        {S::Write, {{S::WrBit, ""}}, "!! [SNMP Write] Start Bit must be selected"},
        {S::Write, {{S::WrType, "String"}, {S::WrBit, "3"}}, "!! [SNMP Write] Start Bit must be 0 if Type is String"},
        {S::Write, {{S::WrNumBits, "0"}}, "!! [SNMP Write] Num Bits/Bytes must be between 1 and 64 bits"},
        {S::Write, {{S::WrType, "String"}, {S::WrNumBits, "16"}}, nullptr},
        {S::Write, {{S::WrType, "String"}, {S::WrNumBits, "64"}}, "!! [SNMP Write] Num Bits/Bytes must be between 1 and 16 bytes"},
        {S::Write, {{S::WrDescription, "1lamp"}}, "!! [SNMP Write] Descrtiption is not correct (allowed characters are \"a\"..\"z\", \"A\"..\"Z\" and \"0\"..\"9\"). First character must be a letter and must be lowercase"},
        {S::Write, {{S::WrDescription, "abcdefghijklmnop"}}, "!! [SNMP Write] Description must be at most 15 characters long"},
        {S::Write, {{S::WrConversion, " "}}, "!! [SNMP Write] Conversion must be selected"},
        {S::Write, {{S::WrDescription, "bufferoutval"}}, "!! [SNMP Write] Description is already a name in the MIB file (a name of its own, or another Description that differs only in letter case)"},
    };
    for (const Case& c : cases) {
        // A new page for each case, so that no cell altered by an earlier case remains.
        S page;
        setGood(page, c.grid, 1, "obj");
        // Must come after setGood, which would otherwise overwrite the altered cells.
        for (const auto& [col, text] : c.change) page.grid(c.grid).setText(1, col, text);
        // The case number in the message comes from the address of c within the array, so the loop
        // has to take c by reference; a copy would lie elsewhere.
        EXPECT_EQ(checkText(page), c.message ? std::string("Error row 1") + c.message : "")
            << (c.grid == S::Read ? "read" : "write") << " case " << (&c - cases);
    }
}

TEST(SnmpTrap, CheckSkipsDisabledRowsAndStopsAtTheFirstBlankCommunity) {
    S page;
    setGood(page, S::Read, 1, "a");
    setGood(page, S::Read, 2, "b");
    // This name would be an error if the row were on. Row 3 stays without a Community Name, so the
    // check ends there and does not reach row 4, whose description begins with a capital.
    page.grid(S::Read).setText(2, S::RdCommunity, "bad name");
    page.grid(S::Read).setText(2, S::RdEnable, "n"); // off in either letter case
    // Below the first blank Community Name nothing is checked.
    setGood(page, S::Read, 4, "Bad");
    EXPECT_EQ(checkText(page), "");
    // Switching the row on again brings its error back, which shows that only the Enable cell had
    // hidden it; "y" counts like "Y".
    page.grid(S::Read).setText(2, S::RdEnable, "y");
    EXPECT_EQ(checkText(page).substr(0, 11), "Error row 2");
}

TEST(SnmpTrap, DescriptionsDifferAcrossGridsAndInMoreThanLetterCase) {
    {
        S page;
        setGood(page, S::Read, 1, "lamp");
        setGood(page, S::Write, 1, "lamp");
        // Identical descriptions get a message for the whole page, without a row number, unlike
        // the next block, where names that differ in letter case are reported at a row.
        EXPECT_EQ(checkText(page), "Error!! The Descriptions must be all differents");
    }
    {
        S page;
        setGood(page, S::Read, 1, "lampA");
        setGood(page, S::Write, 1, "other");
        // The clash is between read row 1 and write row 2. The harmless row between them makes the
        // expected number 2 show that rows are counted within the write grid.
        setGood(page, S::Write, 2, "lampa");
        EXPECT_EQ(checkText(page), "Error row 2!! [SNMP Write] Description is already a name in the MIB file (a "
                                   "name of its own, or another Description that differs only in letter case)");
    }
    {
        // An empty description is named by its number, which another name must not take.
        S page;
        // Without a description the first read object is called bufferinval1 in the module, the
        // very name that row 2 asks for.
        setGood(page, S::Read, 1, "");
        setGood(page, S::Read, 2, "bufferinval1");
        // The 37 characters end right after the word "Description", so the row, the grid and the
        // field are compared but not the reason.
        EXPECT_EQ(checkText(page).substr(0, 37), "Error row 2!! [SNMP Read] Description");
    }
}

// A MIB module cannot define again a name of SNMPv2-SMI, node or type, whether it imports
// it or not; letter case does not set a name apart.
TEST(SnmpTrap, DescriptionsThatAreNamesOfTheSmiAreRefused) {
    // All begin with a lowercase letter, since a capital would already be refused by the character
    // check; the type Integer32 is therefore tried as "integer32". "snmpv2" and "iNTERNET" show
    // that case is ignored.
    const char* reserved[] = {"iso",         "org",          "dod",          "internet",    "directory",
                              "mgmt",        "transmission", "experimental", "private",     "enterprises",
                              "security",    "snmpV2",       "snmpDomains",  "snmpProxys",  "snmpModules",
                              "zeroDotZero", "integer32",    "ipAddress",    "counter32",   "gauge32",
                              "unsigned32",  "timeTicks",    "opaque",       "counter64",   "objectName",
                              "extUTCTime",  "snmpv2",       "iNTERNET"};
    TempDir dir;
    for (const char* name : reserved) {
        S page;
        setGood(page, S::Read, 1, "first");
        // Placed in the write grid while the read grid holds a good object, so the page check has
        // to get past the read rows to find it.
        setGood(page, S::Write, 1, name);
        EXPECT_EQ(checkText(page), "Error row 1!! [SNMP Write] Description is a name of the module SNMPv2-SMI (such "
                                   "as iso, internet, enterprises or Integer32), which the MIB file cannot define again")
            << name;
        // Hands the name straight to the writer, without the page check. The refusal must come
        // again, this time without a row number in front.
        MibLists lists;
        lists.read = {{name, true, 8}};
        EXPECT_EQ(Write_MIB_File(dir / "out.mib", lists).text(englishTexts()),
                  "!! [SNMP Read] Description is a name of the module SNMPv2-SMI (such as iso, internet, enterprises "
                  "or Integer32), which the MIB file cannot define again")
            << name;
    }
    // Checked once after the loop: none of the refused writes may have left a file.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mib"));
    // "mib-2" and "NotificationName" cannot be descriptions: the hyphen and the 16th
    // character are refused first.
    for (const char* near : {"isoA", "internet2", "orgs", "counter"}) {
        // Only a whole name is refused; a reserved name with something added or missing is
        // allowed.
        S page;
        setGood(page, S::Read, 1, near);
        EXPECT_EQ(checkText(page), "") << near;
    }
}

TEST(SnmpTrap, DefaultsWithoutFileAndNumbersOfEnabledRows) {
    TempDir dir;
    S page;
    // A missing file is not an error: load succeeds and fills in the default objects.
    ASSERT_TRUE(page.load(dir / "SNMP_Trap.xml"));
    // References into the page, not copies, so they also show the changes made further down.
    const Grid& rd = page.grid(S::Read);
    const Grid& wr = page.grid(S::Write);
    // listEnd is the first row after the list: 64 objects in rows 1 to 64 give 65.
    EXPECT_EQ(page.listEnd(S::Read), 65);
    EXPECT_EQ(page.listEnd(S::Write), 65);
    // Default names count from 0, so row 64 holds number 63. Read positions advance by 8 for each
    // object (63 * 8 = 504), write positions by 1.
    EXPECT_EQ(rd.text(64, S::RdDescription), "lampADV63");
    EXPECT_EQ(rd.text(64, S::RdPosition), "504");
    EXPECT_EQ(rd.text(1, S::RdIp), "192.168.2.16");
    EXPECT_EQ(wr.text(64, S::WrPosition), "63");
    EXPECT_EQ(wr.text(64, S::WrMnemonic), "lamp63");
    EXPECT_EQ(checkText(page), "");

    // Rows below the objects are enabled too, so they keep counting; a disabled row has none.
    page.grid(S::Read).setText(2, S::RdEnable, "N");
    // The numbers in column 0 are worked out by this call. With row 2 off, its number is blank,
    // row 3 moves up to 2 and row 256 to 255.
    page.Index_Row_Build(S::Read);
    EXPECT_EQ(rd.text(1, 0), "1");
    EXPECT_EQ(rd.text(2, 0), "");
    EXPECT_EQ(rd.text(3, 0), "2");
    EXPECT_EQ(rd.text(256, 0), "255");
}

TEST(SnmpTrap, SavesAttributesInOrderAndReadsMissingOnesAsDefaults) {
    TempDir dir;
    S page;
    // Starts from blank cells instead of the default objects, as the empty On_Change, Time and
    // Mnemonic attributes in the expected text show.
    page.reset();
    setGood(page, S::Read, 1, "obj");
    page.grid(S::Read).setText(2, S::RdEnable, "N"); // saved, though switched off
    // Gives row 2 a Community Name, so the row is not blank although it is disabled.
    page.grid(S::Read).setText(2, S::RdCommunity, "x");
    ASSERT_TRUE(page.save(dir / "SNMP_Trap.xml"));
    const std::string saved = readFile(dir / "SNMP_Trap.xml");
    // Matching at position 0 fixes the start of the file, the order of the attributes and that
    // empty cells are written as empty attributes rather than left out.
    EXPECT_EQ(saved.rfind("<SNMP_Trap><SNMP_Trap_Read><row Enable=\"Y\" Community_Name=\"tembor\" Type=\"Int\" "
                          "On_Change=\"\" On_Command=\"\" On_Timer=\"N\" Time=\"\" Position=\"0\" Bit=\"0\" "
                          "NumBits=\"8\" Description=\"obj\" IP_Address=\"10.0.0.1\" Conversion=\"None\" "
                          "Mnemonic=\"\"/><row Enable=\"N\" Community_Name=\"x\"",
                          0),
              0u);
    // The version comment stands after the closing root tag, outside the root element.
    EXPECT_NE(saved.find("</SNMP_Trap><!--SW_VERSION = 1.000-->"), std::string::npos);

    // The stream is a temporary that closes at the end of the statement, so the content is on disk
    // before load reads it. The read row has just one attribute, to bring out what is filled in
    // for the others.
    std::ofstream(dir / "SNMP_Trap.xml") << "<SNMP_Trap><SNMP_Trap_Read><row Community_Name=\"c\"/></SNMP_Trap_Read>"
                                            "<SNMP_Trap_Write><row Community_Name=\"w\" Enable=\"N\"/></SNMP_Trap_Write></SNMP_Trap>";
    ASSERT_TRUE(page.load(dir / "SNMP_Trap.xml"));
    const Grid& rd = page.grid(S::Read);
    // A row found in the file gets "Y", "N" and "None" for these missing attributes, while a
    // missing Type stays empty and has to be chosen by the user.
    EXPECT_EQ(rd.text(1, S::RdEnable), "Y");
    EXPECT_EQ(rd.text(1, S::RdOnChange), "N");
    EXPECT_EQ(rd.text(1, S::RdConversion), "None");
    EXPECT_EQ(rd.text(1, S::RdType), "");
    EXPECT_EQ(rd.text(2, S::RdCommunity), ""); // no defaults when the file exists
    // The write row from the file is disabled and gets no number. Row 2 is not in the file but is
    // enabled, so counting begins there with 1.
    EXPECT_EQ(page.grid(S::Write).text(1, 0), "");
    EXPECT_EQ(page.grid(S::Write).text(2, 0), "1");
}

TEST(SnmpMib, ListsComeFromTheSavedFile) {
    TempDir dir;
    MibLists lists;
    // There is no file yet, so the lists hold the 64 default objects of each grid.
    ASSERT_TRUE(Build_MIB_Lists(dir / "SNMP_Trap.xml", lists));
    ASSERT_EQ(lists.read.size(), 64u);
    ASSERT_EQ(lists.write.size(), 64u);
    // The members are the name, whether the type is a number, and the width, which counts bits for
    // Int and bytes for String.
    EXPECT_EQ(lists.read[63], (MibObject{"lampADV63", true, 8}));
    EXPECT_EQ(lists.write[0], (MibObject{"lamp0", true, 8}));

    // Letter case in "y" and "int" makes no difference, and rows without a Community Name are
    // still listed. The disabled second row drops out, so the third row becomes read[1]: an index
    // in the list is not a row number. A row without Type and NumBits becomes a non-numeric object
    // of width 0.
    std::ofstream(dir / "SNMP_Trap.xml")
        << "<SNMP_Trap><SNMP_Trap_Read><row Enable=\"y\" Description=\"a\" Type=\"int\" NumBits=\"40\"/>"
           "<row Enable=\"N\" Description=\"off\"/><row Description=\"s\" Enable=\"Y\" Type=\"String\" NumBits=\"4\"/>"
           "<row Enable=\"Y\"/></SNMP_Trap_Read></SNMP_Trap>";
    // The lists still hold the 64 defaults from above; a size of 3 and an empty write list show
    // that the call replaces old content instead of adding to it.
    ASSERT_TRUE(Build_MIB_Lists(dir / "SNMP_Trap.xml", lists));
    ASSERT_EQ(lists.read.size(), 3u);
    EXPECT_EQ(lists.read[0], (MibObject{"a", true, 40}));
    EXPECT_EQ(lists.read[1], (MibObject{"s", false, 4}));
    EXPECT_EQ(lists.read[2], (MibObject{"", false, 0}));
    EXPECT_TRUE(lists.write.empty());
}

TEST(SnmpMib, ModuleTextCarriesWidthsNamesAndNotifications) {
    MibLists lists;
    // One object for each way a width is expressed: 1 bit gives the range 0..1, 32 bits need
    // Unsigned32 because Integer32 ends at 2147483647, 64 bits become a string of 8 octets, and a
    // text of 16 bytes gets a size of 0..16.
    lists.read = {{"small", true, 1}, {"", true, 32}, {"wide", true, 64}, {"text", false, 16}};
    lists.write = {{"", true, 8}};
    const std::string text = mibText(lists);
    // CR LF line ends only, ASCII only.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast is needed where char is signed: a byte above 0x7F would be negative there and
        // pass the comparison.
        ASSERT_LT(static_cast<unsigned char>(text[i]), 0x80);
        // Finds a line feed without a carriage return; testing i first keeps i - 1 from wrapping
        // around when the text begins with a line feed.
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << i;
        }
    }
    // The objects without a name are called bufferinval2 and bufferoutval1 after their place in
    // their own list, and the notification trapval2 refers to the read object with the same
    // number. Parts that end in a line break also fix the end of the line.
    for (const char* part : {
             "small OBJECT-TYPE SYNTAX Integer32 (0..1) MAX-ACCESS read-only STATUS current DESCRIPTION \"small\" ::= { bufferinval 1 }\r\n",
             "bufferinval2 OBJECT-TYPE SYNTAX Unsigned32 MAX-ACCESS read-only STATUS current DESCRIPTION \"\" ::= { bufferinval 2 }\r\n",
             "wide OBJECT-TYPE SYNTAX OCTET STRING (SIZE (8)) MAX-ACCESS read-only",
             "text OBJECT-TYPE SYNTAX OCTET STRING (SIZE (0..16)) MAX-ACCESS read-only",
             "bufferoutval1 OBJECT-TYPE SYNTAX Integer32 (0..255) MAX-ACCESS read-write STATUS current DESCRIPTION \"\" ::= { bufferoutval 1 }\r\n",
             "trapval2 NOTIFICATION-TYPE OBJECTS { bufferinval2 } STATUS current DESCRIPTION \"\" ::= { trapsval 2 }\r\n",
             "Integer32, Unsigned32, enterprises\r\n         FROM SNMPv2-SMI;\r\n",
         })
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // The last five characters are the word END and its CR LF, so nothing may follow the end of
    // the module.
    EXPECT_EQ(text.substr(text.size() - 5), "END\r\n");
}

TEST(SnmpMib, ExportRefusesWhatThePageCheckRefusesAndWritesNothing) {
    TempDir dir;
    const TextTable t = englishTexts();
    // The row is good except for the capital letter in "Bad", so the refusal can come only from
    // the description.
    std::ofstream(dir / "SNMP_Trap.xml")
        << "<SNMP_Trap><SNMP_Trap_Read><row Enable=\"Y\" Community_Name=\"c\" Type=\"Int\" Position=\"0\" Bit=\"0\" "
           "NumBits=\"8\" Description=\"Bad\" IP_Address=\"1.2.3.4\" Conversion=\"None\"/></SNMP_Trap_Read><SNMP_Trap_Write/></SNMP_Trap>";
    // Takes the project folder and reads SNMP_Trap.xml from it. The status is turned into text
    // with the same table, and its message carries the row number as on the page.
    const Status s = exportMib(dir.path(), dir / "out.mib", t);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.text(t).substr(0, 37), "Error row 1!! [SNMP Read] Description");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mib"));

    // A file edited past the check still cannot make an invalid module.
    MibLists lists;
    // The lists are built by hand, so only the tests inside Write_MIB_File apply. The capital in
    // "Upper" and the 70 characters of the last name must be refused there too.
    lists.read = {{"data", true, 8}};
    EXPECT_FALSE(Write_MIB_File(dir / "out.mib", lists));
    lists.read = {{"Upper", true, 8}};
    EXPECT_FALSE(Write_MIB_File(dir / "out.mib", lists));
    lists.read = {{std::string(70, 'b'), true, 8}};
    EXPECT_FALSE(Write_MIB_File(dir / "out.mib", lists));
    // Still no file after four refused attempts.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mib"));

    // Without the page file the export works from the default objects and succeeds. Their width of
    // 8 bits gives the range 0..255.
    std::filesystem::remove(dir / "SNMP_Trap.xml");
    ASSERT_TRUE(exportMib(dir.path(), dir / "out.mib", t));
    EXPECT_NE(readFile(dir / "out.mib").find("lampADV63 OBJECT-TYPE SYNTAX Integer32 (0..255)"), std::string::npos);
}
