/*
 * Runs the EDS export against small projects built in a temporary folder and checks the text that
 * comes out. A test writes the project's XML lists with the row and file builders, or leaves a
 * list out, calls Write_EDS_File and reads the resulting file back as bytes. One test compares the
 * whole file; the others cut out single sections, or search for lines whose values follow from the
 * rows they wrote. The clock test calls Build_EDS_Text directly, without a folder. The refusal and
 * write fault tests put an older file in place first, because an export that fails must leave it
 * as it was.
 */
#include "TablePageTesting.h"
#include "TempDir.h"
#include "common/AtomicFile.h"
#include "i18n/TextTable.h"
#include "pages/variants/EdsExport.h"
#include "pages/variants/EdsSettings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace telvari;
using namespace telvari::variants::eds;
using namespace telvari::test;

namespace {

// Puts a carriage return before every line feed, so "a\nb" becomes "a\r\nb". The input must hold
// bare line feeds: one that already follows a carriage return would get a second.
std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The section `name` with its lines, up to the empty line that ends it.
std::string section(const std::string& eds, const std::string& name) {
    // The header must fill a line of its own, so the closing bracket keeps "1400" from matching
    // [1400sub1]. Because a line end must also come before it, the very first section of a file is
    // not found here.
    const std::size_t at = eds.find("\r\n[" + name + "]\r\n");
    // The returned text equals no expected section and holds none of the searched lines, so a
    // missing section fails the check and names itself in the output.
    if (at == std::string::npos) return "(no section " + name + ")";
    // Skips the line end in front of the header, which belongs to the empty line above.
    const std::size_t from = at + 2;
    // The 2 keeps the line end of the section's last line and drops the empty line after it, which
    // is why expected sections end in a single \n.
    return eds.substr(from, eds.find("\r\n\r\n", from) + 2 - from);
}

// Starts a row but leaves the tag open: the caller appends the attributes that differ between
// receive and transmit rows, and then "/>". The COB-ID is written in decimal, so 513 here is 0x201
// in the export.
std::string pdoRow(int cobId, int dimension) {
    std::string row = R"(<row COB-ID=")" + std::to_string(cobId) + R"(" Dimension=")" + std::to_string(dimension) + '"';
    // All eight attributes are present whatever the dimension; those beyond it are empty. With
    // dimension 2, Address_B1 and Address_B2 hold "0" and Address_B3 to Address_B8 hold "".
    for (int k = 1; k <= 8; ++k) row += " Address_B" + std::to_string(k) + "=\"" + (k <= dimension ? "0" : "") + '"';
    return row;
}
// Both lists are written even when one is empty, since a file without the Transmit_PDO element is
// refused.
std::string pdoFile(const std::string& receive, const std::string& transmit) {
    return "<PDO_CANopen><Receive_PDO>" + receive + "</Receive_PDO><Transmit_PDO>" + transmit +
           "</Transmit_PDO></PDO_CANopen>";
}
// Unlike pdoRow, this gives a finished row, so calls can simply be joined. Index and SubIndex are
// decimal: 8192 is 0x2000, 8193 is 0x2001 and 12288 is 0x3000. The first nByte of the four
// Address_B attributes are filled.
std::string sdoRow(int index, int sub, int nByte) {
    std::string row = R"(<row Index=")" + std::to_string(index) + R"(" SubIndex=")" + std::to_string(sub) +
                      R"(" NByte=")" + std::to_string(nByte) + '"';
    for (int k = 1; k <= 4; ++k) row += " Address_B" + std::to_string(k) + "=\"" + (k <= nByte ? "7" : "") + '"';
    return row + R"( Mnemonic="m"/>)";
}
// The argument decides the access: an object found just in the first list is exported as ro, one
// in the second as rw.
std::string sdoFile(const std::string& read, const std::string& write) {
    return "<SDO_Server_CANopen><SDO_Read>" + read + "</SDO_Read><SDO_Write>" + write +
           "</SDO_Write></SDO_Server_CANopen>";
}

// The fields run year, month, day, hour, minute. Hour 0 has to appear as 12 AM, and the
// single-digit day and minute have to be padded with a zero.
constexpr Stamp kJustAfterMidnight{2026, 12, 5, 0, 5};

} // namespace

// The folder holds neither XML file, which counts as two empty lists and not as an error.
TEST(EdsExport, ProjectWithoutPdosOrObjectsGivesTheFixedObjectsOnly) {
    TempDir dir;
    ASSERT_TRUE(Write_EDS_File(dir.path(), dir / "out.eds", englishTexts(), kJustAfterMidnight));
    // The literal is interrupted where the build constants go in, so the expected text follows
    // their values. In the fixed objects SubNumber counts sub0 too: 1018 has sub0 to sub4 and
    // gives 5. The sections run by index across the lists, so the mandatory 1018 stands between
    // the optional 1017 and 1029.
    const std::string expected = crlf(std::string(R"([FileInfo]
FileName=)") + build::eds::kFileName + R"(
FileVersion=1
FileRevision=0
EDSVersion=4.0
Description=Converter DALI / CANopen
CreationTime=12:05AM
CreationDate=12-05-2026
CreatedBy=Tarvix
ModificationTime=12:05AM
ModificationDate=12-05-2026
ModifiedBy=Tarvix

[DeviceInfo]
VendorName=Tarvix
VendorNumber=)" + build::eds::kVendorNumber + R"(
ProductName=Converter DALI / CANopen
ProductNumber=)" + build::eds::kProductNumber + R"(
RevisionNumber=0x0
OrderCode=)" + build::eds::kOrderCode + R"(
BaudRate_10=1
BaudRate_20=1
BaudRate_50=1
BaudRate_125=1
BaudRate_250=1
BaudRate_500=1
BaudRate_800=0
BaudRate_1000=1
DynamicChannelsSupported=0
GroupMessaging=0
LSS_Supported=0
Granularity=0
SimpleBootUpSlave=1
SimpleBootUpMaster=0
NrOfRXPDO=0
NrOfTXPDO=0

[Comments]
Lines=0

[DummyUsage]
Dummy0001=0
Dummy0002=0
Dummy0003=0
Dummy0004=0
Dummy0005=0
Dummy0006=0
Dummy0007=0

[MandatoryObjects]
SupportedObjects=3
1=0x1000
2=0x1001
3=0x1018

[OptionalObjects]
SupportedObjects=8
1=0x1005
2=0x1006
3=0x1008
4=0x1014
5=0x1016
6=0x1017
7=0x1029
8=0x1280

[ManufacturerObjects]
SupportedObjects=0

[1000]
ParameterName=Device Type
ObjectType=0x07
DataType=0x0007
AccessType=const
DefaultValue=0x000101A4
PDOMapping=0

[1001]
ParameterName=Error Register
ObjectType=0x07
DataType=0x0005
AccessType=ro
DefaultValue=0x00
PDOMapping=0

[1005]
ParameterName=COB-ID SYNC
ObjectType=0x07
DataType=0x0007
AccessType=rw
DefaultValue=0x80000080
PDOMapping=0

[1006]
ParameterName=Communication Cycle Period
ObjectType=0x07
DataType=0x0007
AccessType=rw
DefaultValue=0x00000000
PDOMapping=0

[1008]
ParameterName=Manufacturer Device Name
ObjectType=0x07
DataType=0x0009
AccessType=const
DefaultValue=s1
PDOMapping=0

[1014]
ParameterName=COB-ID EMCY
ObjectType=0x07
DataType=0x0007
AccessType=ro
DefaultValue=$NODEID+0x80
PDOMapping=0

[1016]
SubNumber=3
ParameterName=Heartbeat Consumer Entries
ObjectType=0x08

[1016sub0]
ParameterName=Number of Entries
ObjectType=0x07
DataType=0x0005
AccessType=ro
DefaultValue=0x02
PDOMapping=0

[1016sub1]
ParameterName=Consumer Heartbeat Time 1
ObjectType=0x07
DataType=0x0007
AccessType=rw
DefaultValue=0x00000000
PDOMapping=0

[1016sub2]
ParameterName=Consumer Heartbeat Time 2
ObjectType=0x07
DataType=0x0007
AccessType=rw
DefaultValue=0x00000000
PDOMapping=0

[1017]
ParameterName=Producer Heartbeat Time
ObjectType=0x07
DataType=0x0006
AccessType=rw
DefaultValue=0x000003E8
PDOMapping=0

[1018]
SubNumber=5
ParameterName=Identity Object
ObjectType=0x09

[1018sub0]
ParameterName=number of entries
ObjectType=0x07
DataType=0x0005
AccessType=ro
DefaultValue=0x4
PDOMapping=0

[1018sub1]
ParameterName=Vendor Id
ObjectType=0x07
DataType=0x0007
AccessType=ro
PDOMapping=0

[1018sub2]
ParameterName=Product Code
ObjectType=0x07
DataType=0x0007
AccessType=ro
PDOMapping=0

[1018sub3]
ParameterName=Revision number
ObjectType=0x07
DataType=0x0007
AccessType=ro
PDOMapping=0

[1018sub4]
ParameterName=Serial number
ObjectType=0x07
DataType=0x0007
AccessType=ro
PDOMapping=0

[1029]
SubNumber=2
ParameterName=Error Behaviour
ObjectType=0x08

[1029sub0]
ParameterName=Number of Entries
ObjectType=0x07
DataType=0x0005
AccessType=ro
DefaultValue=1
PDOMapping=0

[1029sub1]
ParameterName=Communication Error
ObjectType=0x07
DataType=0x0005
AccessType=rw
DefaultValue=0x0
PDOMapping=0

[1280]
SubNumber=4
ParameterName=Client SDO Parameter 1
ObjectType=0x09

[1280sub0]
ParameterName=Number of Entries
ObjectType=0x07
DataType=0x0005
AccessType=ro
DefaultValue=0x03
PDOMapping=0

[1280sub1]
ParameterName=COB-ID Client -> Server
ObjectType=0x07
DataType=0x0007
AccessType=rw
PDOMapping=0

[1280sub2]
ParameterName=COB-ID Server -> Client
ObjectType=0x07
DataType=0x0007
AccessType=rw
PDOMapping=0

[1280sub3]
ParameterName=Node ID of the SDO Server
ObjectType=0x07
DataType=0x0005
AccessType=rw
PDOMapping=0


)");
    // Comparing raw bytes also covers the carriage returns and the two empty lines at the end.
    EXPECT_EQ(readBytes(dir / "out.eds"), expected);
}

TEST(EdsExport, PdosAndTheirDataObjects) {
    TempDir dir;
    // One receive PDO of two bytes and two transmit PDOs of one and eight bytes, so that numbering
    // within a direction and both ends of the mapping length are covered. Receive rows carry
    // TimeOut, transmit rows Send_Time and On_Change.
    writeBytes(dir / "PDO_CANopen.xml",
               pdoFile(pdoRow(513, 2) + R"( TimeOut="0" Mnemonic=""/>)",
                       pdoRow(385, 1) + R"( Send_Time="0" On_Change="N" Mnemonic=""/>)" + pdoRow(386, 8) +
                           R"( Send_Time="0" On_Change="N" Mnemonic=""/>)"));
    // Hour 12 is noon and must stay 12 with PM, not turn into 00.
    ASSERT_TRUE(Write_EDS_File(dir.path(), dir / "out.eds", englishTexts(), {2027, 1, 2, 12, 0}));
    const std::string eds = readBytes(dir / "out.eds");
    EXPECT_NE(eds.find("CreationTime=12:00PM\r\nCreationDate=01-02-2027\r\n"), std::string::npos);
    EXPECT_NE(eds.find("NrOfRXPDO=1\r\nNrOfTXPDO=2\r\n"), std::string::npos);
    // Each PDO adds a communication, a mapping and a data object to the eight fixed ones: 8 + 3 *
    // 3 = 17. The second transmit PDO takes the next index in each range, 0x1801, 0x1A01 and
    // 0x7051, and the list stays in ascending order.
    EXPECT_EQ(section(eds, "OptionalObjects"),
              crlf("[OptionalObjects]\nSupportedObjects=17\n1=0x1005\n2=0x1006\n3=0x1008\n4=0x1014\n5=0x1016\n"
                   "6=0x1017\n7=0x1029\n8=0x1280\n9=0x1400\n10=0x1600\n11=0x1800\n12=0x1801\n13=0x1A00\n"
                   "14=0x1A01\n15=0x7000\n16=0x7050\n17=0x7051\n"));
    EXPECT_EQ(section(eds, "1400"), crlf("[1400]\nSubNumber=4\nParameterName=Receive PDO Communication Parameter 1\n"
                                         "ObjectType=0x09\n"));
    // The row's decimal 513 comes out as 0x201, padded to the eight digits of a 32-bit value.
    EXPECT_EQ(section(eds, "1400sub1"), crlf("[1400sub1]\nParameterName=COB-ID\nObjectType=0x07\nDataType=0x0007\n"
                                             "AccessType=rw\nDefaultValue=0x00000201\nPDOMapping=0\n"));
    EXPECT_EQ(section(eds, "1400sub2"), crlf("[1400sub2]\nParameterName=Transmission Type\nObjectType=0x07\n"
                                             "DataType=0x0005\nAccessType=rw\nDefaultValue=0xFE\nPDOMapping=0\n"));
    // SubNumber is the two mapped bytes plus sub0. The name has no number here, although the
    // communication object 1400 ends in 1.
    EXPECT_EQ(section(eds, "1600"),
              crlf("[1600]\nSubNumber=3\nParameterName=Receive PDO Mapping Parameter\nObjectType=0x09\n"));
    EXPECT_NE(section(eds, "1600sub0").find("DefaultValue=0x02\r\n"), std::string::npos);
    // A mapping entry packs index, sub-index and length in bits: 0x70000208 is object 0x7000,
    // sub-index 2, 8 bits. The entry has to agree with the data object checked below, or the PDO
    // would point at something the file does not describe.
    EXPECT_EQ(section(eds, "1600sub2"), crlf("[1600sub2]\nParameterName=Mapping Entry 2\nObjectType=0x07\n"
                                             "DataType=0x0007\nAccessType=ro\nDefaultValue=0x70000208\nPDOMapping=0\n"));
    EXPECT_NE(section(eds, "1600sub1").find("DefaultValue=0x70000108\r\n"), std::string::npos);
    // 386 is 0x182, so the second transmit row feeds 1801 and not 1800.
    EXPECT_NE(section(eds, "1801sub1").find("DefaultValue=0x00000182\r\n"), std::string::npos);
    EXPECT_NE(section(eds, "1801").find("ParameterName=Transmit PDO Communication Parameter 2\r\n"), std::string::npos);
    EXPECT_EQ(section(eds, "1A01"), crlf("[1A01]\nSubNumber=9\nParameterName=Transmit PDO Mapping Parameter 2\n"
                                         "ObjectType=0x09\n"));
    // The last byte of the longest PDO: object 0x7051, sub-index 8, 8 bits.
    EXPECT_NE(section(eds, "1A01sub8").find("DefaultValue=0x70510808\r\n"), std::string::npos);
    EXPECT_EQ(section(eds, "7000"), crlf("[7000]\nSubNumber=3\nParameterName=RPDO1\nObjectType=0x08\n"));
    // The count in sub0 is read-only for received data, whereas the transmit record 7051 has it as
    // rw.
    EXPECT_NE(section(eds, "7000sub0").find("AccessType=ro\r\nDefaultValue=0x02\r\n"), std::string::npos);
    // Data bytes are the entries with PDOMapping=1. Received bytes are named b1, b2 and so on with
    // access rww; transmitted ones are named m1 onwards with access rwr.
    EXPECT_EQ(section(eds, "7000sub2"), crlf("[7000sub2]\nParameterName=b2\nObjectType=0x07\nDataType=0x0005\n"
                                             "AccessType=rww\nDefaultValue=0x00\nPDOMapping=1\n"));
    EXPECT_NE(section(eds, "7051").find("ParameterName=TPDO2\r\n"), std::string::npos);
    EXPECT_NE(section(eds, "7051sub0").find("AccessType=rw\r\nDefaultValue=0x08\r\n"), std::string::npos);
    EXPECT_EQ(section(eds, "7051sub8"), crlf("[7051sub8]\nParameterName=m8\nObjectType=0x07\nDataType=0x0005\n"
                                             "AccessType=rwr\nDefaultValue=0x00\nPDOMapping=1\n"));
    // Sections in the order of the lists: communication, mapping, then data records.
    EXPECT_LT(eds.find("[1600]"), eds.find("[1800]"));
    EXPECT_LT(eds.find("[1A01]"), eds.find("[7000]"));
    // The sub-sections of a record follow it directly, before the next record starts.
    EXPECT_LT(eds.find("[7000sub2]"), eds.find("[7050]"));
    // The first pair ends the last line, the second closes its section, and the third is one more
    // empty line at the end of the file.
    EXPECT_EQ(eds.substr(eds.size() - 6), "\r\n\r\n\r\n");
}

TEST(EdsExport, ManufacturerObjectsFromTheSdoServerList) {
    TempDir dir;
    // The sub-indexes of 0x2000 arrive as 3, 1 and 10 and are spread over both lists, so the
    // export has to gather and sort them.
    writeBytes(dir / "SDO_Server_CANopen.xml",
               sdoFile(sdoRow(8192, 3, 1) + sdoRow(8192, 1, 2) + sdoRow(12288, 0, 4),
                       sdoRow(8192, 10, 4) + sdoRow(8193, 7, 2)));
    ASSERT_TRUE(Write_EDS_File(dir.path(), dir / "out.eds", englishTexts(), kJustAfterMidnight));
    const std::string eds = readBytes(dir / "out.eds");
    // Indexes keep the order in which they first appear, reading the read list before the write
    // list. That puts 0x2001 behind 0x3000.
    EXPECT_EQ(section(eds, "ManufacturerObjects"),
              crlf("[ManufacturerObjects]\nSupportedObjects=3\n1=0x2000\n2=0x3000\n3=0x2001\n"));
    // SubNumber counts the entries that exist, sub0, 1, 3 and A, which makes 4. The value of sub0
    // is the largest sub-index instead, 10 or 0x0A.
    EXPECT_EQ(section(eds, "2000"), crlf("[2000]\nSubNumber=4\nParameterName=App Vars\nObjectType=0x9\n"));
    EXPECT_EQ(section(eds, "2000sub0"), crlf("[2000sub0]\nParameterName=Largest Sub-Index supported\nObjectType=0x7\n"
                                             "DataType=0x0005\nAccessType=ro\nDefaultValue=0x0A\nPDOMapping=0\n"));
    // N Byte sets the data type and the width of the limits: 1 gives 0x0005 and 0xFF, 2 gives
    // 0x0006 and 0xFFFF, 4 gives 0x0007 and 0xFFFFFFFF.
    EXPECT_EQ(section(eds, "2000sub1"),
              crlf("[2000sub1]\nParameterName=Application Variable\nObjectType=0x7\nDataType=0x0006\n"
                   "LowLimit=0x0000\nHighLimit=0xFFFF\nDefaultValue=0x0000\nAccessType=ro\nPDOMapping=0\n"));
    EXPECT_EQ(section(eds, "2000sub3"),
              crlf("[2000sub3]\nParameterName=Application Variable\nObjectType=0x7\nDataType=0x0005\n"
                   "LowLimit=0x00\nHighLimit=0xFF\nDefaultValue=0x00\nAccessType=ro\nPDOMapping=0\n"));
    // The section name takes the sub-index in hexadecimal, so 10 becomes subA. The row stands in
    // the write list, hence rw.
    EXPECT_EQ(section(eds, "2000subA"),
              crlf("[2000subA]\nParameterName=Application Variable\nObjectType=0x7\nDataType=0x0007\n"
                   "LowLimit=0x00000000\nHighLimit=0xFFFFFFFF\nDefaultValue=0x00000000\nAccessType=rw\nPDOMapping=0\n"));
    EXPECT_LT(eds.find("[2000sub1]"), eds.find("[2000sub3]"));
    EXPECT_LT(eds.find("[2000sub3]"), eds.find("[2000subA]"));
    EXPECT_LT(eds.find("[2000subA]"), eds.find("[3000]"));
    // An index holding only sub-index 0 is the variable itself.
    EXPECT_EQ(section(eds, "3000"),
              crlf("[3000]\nParameterName=Application Variable\nObjectType=0x7\nDataType=0x0007\n"
                   "LowLimit=0x00000000\nHighLimit=0xFFFFFFFF\nDefaultValue=0x00000000\nAccessType=ro\nPDOMapping=0\n"));
    EXPECT_EQ(eds.find("[3000sub"), std::string::npos);
    // Sub-index 7 alone still gives 2, for sub0 and itself: gaps below it are not counted.
    EXPECT_EQ(section(eds, "2001"), crlf("[2001]\nSubNumber=2\nParameterName=App Vars\nObjectType=0x9\n"));
}

// An object in both lists is one entry, read and written; its sub-indexes still count once.
TEST(EdsExport, AnObjectInBothListsIsOneReadWriteEntry) {
    TempDir dir;
    // Sub-index 2 of 0x2000 and the whole of 0x3000 stand in both lists with equal N Byte;
    // sub-index 1 is just read. 0x2001 opens the write list but is still listed last.
    writeBytes(dir / "SDO_Server_CANopen.xml",
               sdoFile(sdoRow(8192, 2, 2) + sdoRow(8192, 1, 1) + sdoRow(12288, 0, 4),
                       sdoRow(8193, 1, 1) + sdoRow(8192, 2, 2) + sdoRow(12288, 0, 4)));
    ASSERT_TRUE(Write_EDS_File(dir.path(), dir / "out.eds", englishTexts(), kJustAfterMidnight));
    const std::string eds = readBytes(dir / "out.eds");
    EXPECT_EQ(section(eds, "ManufacturerObjects"),
              crlf("[ManufacturerObjects]\nSupportedObjects=3\n1=0x2000\n2=0x3000\n3=0x2001\n"));
    EXPECT_EQ(section(eds, "2000"), crlf("[2000]\nSubNumber=3\nParameterName=App Vars\nObjectType=0x9\n"));
    EXPECT_EQ(section(eds, "2000sub2"),
              crlf("[2000sub2]\nParameterName=Application Variable\nObjectType=0x7\nDataType=0x0006\n"
                   "LowLimit=0x0000\nHighLimit=0xFFFF\nDefaultValue=0x0000\nAccessType=rw\nPDOMapping=0\n"));
    // The first and the last occurrence being at one position proves that the section is there
    // once.
    EXPECT_EQ(eds.find("[2000sub2]"), eds.rfind("[2000sub2]"));
    // Access is merged per sub-index: sub1 stays ro although its neighbour became rw.
    EXPECT_NE(section(eds, "2000sub1").find("AccessType=ro\r\n"), std::string::npos);
    EXPECT_NE(section(eds, "3000").find("AccessType=rw\r\n"), std::string::npos);
    EXPECT_EQ(eds.find("[3000]"), eds.rfind("[3000]"));
}

TEST(EdsExport, ClockOfTheStamp) {
    // Covers the turns of the 12-hour clock: hour 0 gives 12 AM, 12 stays 12 with PM, and 17
    // becomes 05. The year is padded to four digits, so 999 gives 0999.
    const std::pair<Stamp, const char*> cases[] = {
        {{2026, 3, 4, 0, 15}, "CreationTime=12:15AM\r\nCreationDate=03-04-2026"},
        {{2026, 3, 4, 12, 30}, "CreationTime=12:30PM\r\nCreationDate=03-04-2026"},
        {{2026, 11, 24, 17, 5}, "CreationTime=05:05PM\r\nCreationDate=11-24-2026"},
        {{999, 1, 1, 11, 59}, "CreationTime=11:59AM\r\nCreationDate=01-01-0999"},
    };
    for (const auto& [stamp, lines] : cases)
        EXPECT_NE(Build_EDS_Text({}, {}, stamp).find(lines), std::string::npos) << lines;
}

// A refused export writes nothing and leaves an earlier file as it was.
TEST(EdsExport, RefusalsWriteNothing) {
    // A valid PDO list, so that the refusals paired with it come from the SDO list.
    const std::string goodPdo = pdoFile(pdoRow(513, 1) + R"( TimeOut="0" Mnemonic=""/>)", "");
    std::string rows31;
    // The COB-IDs 1 to 31 differ and lie in range, which leaves the number of rows as the reason
    // for the refusal.
    for (int i = 1; i <= 31; ++i) rows31 += pdoRow(i, 1) + R"( TimeOut="0" Mnemonic=""/>)";
    struct Case {
        std::string pdo, sdo; // empty: no file
        std::string message;  // the file's path stands for "%f"
    };
    // Messages are compared as beginnings, so an entry may stop early. The range cases sit one
    // step outside: 2048 is 0x800, just above 0x7FF, and 8191 is 0x1FFF, just below 0x2000. The
    // first case has another row between the two equal ones, so comparing neighbours would not be
    // enough.
    const Case cases[] = {
        // What the server page passes but an EDS file cannot carry.
        {goodPdo, sdoFile(sdoRow(8192, 1, 1) + sdoRow(8193, 1, 1) + sdoRow(8192, 1, 1), ""),
         "The EDS file cannot be written: rows 1 and 3 of SDO in Read hold the same Index 0x2000 and SubIndex 1, and "
         "an EDS file describes each object only once."},
        {goodPdo, sdoFile(sdoRow(8192, 1, 1), sdoRow(8192, 1, 1) + sdoRow(8192, 1, 1)),
         "The EDS file cannot be written: rows 1 and 2 of SDO in Write hold the same Index 0x2000 and SubIndex 1"},
        {goodPdo, sdoFile(sdoRow(8192, 1, 1), sdoRow(8193, 1, 1) + sdoRow(8192, 1, 2)),
         "The EDS file cannot be written: row 1 of SDO in Read and row 2 of SDO in Write hold Index 0x2000, SubIndex 1 "
         "with N Byte 1 and 2. An object that is read and written is one entry of the EDS file, so its N Byte must be "
         "the same in both lists."},
        {goodPdo, sdoFile(sdoRow(8192, 3, 1), sdoRow(8192, 0, 1)),
         "The EDS file cannot be written: row 1 of SDO in Write holds SubIndex 0 of Index 0x2000, and row 1 of SDO in "
         "Read gives that Index SubIndex 3. In an EDS file, SubIndex 0 of an object with SubIndexes is the count of its "
         "entries and cannot hold a value."},
        {goodPdo, sdoFile(sdoRow(24575, 0, 1) + sdoRow(24575, 255, 1), ""),
         "The EDS file cannot be written: row 1 of SDO in Read holds SubIndex 0 of Index 0x5FFF, and row 2 of SDO in "
         "Read gives that Index SubIndex 255."},
        {pdoFile(pdoRow(2048, 1) + R"( TimeOut="0" Mnemonic=""/>)", ""), sdoFile(sdoRow(8192, 1, 1), ""),
         "Error row 1!! [Receive PDO] COB-ID must be between 0x000 and 0x7FF"},
        {"", sdoFile(sdoRow(8191, 1, 1), ""), "Error row 1!! [SDO in Read] Index must be between 0x2000 and 0x5FFF"},
        {pdoFile(rows31, ""), "", "\"%f\" holds 31 rows in Receive_PDO, more than the 30 this page can hold; the rows beyond are not shown"},
        {pdoFile(pdoRow(1, 1) + "/>", ""), "", "\"%f\": row 1 of Receive_PDO has no attribute TimeOut"},
        {"<PDO_CANopen><Receive_PDO/></PDO_CANopen>", "", "\"%f\" has no element Transmit_PDO"},
        {"<PDO_CANopen><Receive_PDO>", "", "\"%f\" is not well-formed XML: "},
    };
    // A new folder for each case keeps the files of one from reaching the next.
    for (const Case& c : cases) {
        TempDir dir;
        if (!c.pdo.empty()) writeBytes(dir / "PDO_CANopen.xml", c.pdo);
        if (!c.sdo.empty()) writeBytes(dir / "SDO_Server_CANopen.xml", c.sdo);
        writeBytes(dir / "out.eds", "old");
        const Status s = Write_EDS_File(dir.path(), dir / "out.eds", englishTexts(), kJustAfterMidnight);
        ASSERT_FALSE(s) << c.message;
        std::string expected = c.message;
        // Entries with "%f" concern the PDO file if the case has one, otherwise the SDO file. The
        // path is known only now, since the folder is made per case.
        if (const auto at = expected.find("%f"); at != std::string::npos)
            expected.replace(at, 2, (dir / (c.pdo.empty() ? "SDO_Server_CANopen.xml" : "PDO_CANopen.xml")).string());
        // Cutting the message to the expected length allows for details that follow, such as the
        // XML parser's own words after "not well-formed XML: ".
        EXPECT_EQ(s.text(englishTexts()).substr(0, expected.size()), expected);
        EXPECT_EQ(readBytes(dir / "out.eds"), "old");
    }
}

TEST(EdsExport, AFailedWriteIsReportedAndKeepsTheOldFile) {
    TempDir dir;
    writeBytes(dir / "out.eds", "old");
    // The fault is set outside the call and is not an argument, so it has to be taken back by
    // hand.
    injectWriteFault(WriteFault{WriteStep::Write, ENOSPC, 10});
    const Status s = Write_EDS_File(dir.path(), dir / "out.eds", englishTexts(), kJustAfterMidnight);
    // Must come before the assertions: ASSERT_FALSE leaves the test when it fails and would skip
    // the reset, and the fault could then reach later tests.
    injectWriteFault(std::nullopt);
    ASSERT_FALSE(s);
    EXPECT_NE(s.text(englishTexts()).find("out.eds"), std::string::npos) << s.text(englishTexts());
    EXPECT_EQ(readBytes(dir / "out.eds"), "old");
}
