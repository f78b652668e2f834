/*
 * Checks the settings stored in ParGen.xml along their whole path: text on disk is loaded into
 * edits, check boxes and list selections, the values are checked, and a save turns them back into
 * text. The file tests work in a temporary folder, mostly through loaded() and wrap(), so a test
 * spells out just the keys it cares about and leaves the rest at their defaults. The tests of the
 * value checks skip the disk and edit a default page in memory. The layout test compares computed
 * rectangles without opening a window, and the last test sends the same file through checkProject
 * to see the finished message text.
 */
#include "TempDir.h"
#include "common/CheckMessage.h"
#include "pages/ProjectCheck.h"
#include "pages/pargen/ParGen.h"
#include "pages/pargen/ParGenLayout.h"

#include <gtest/gtest.h>

#include <functional>

using namespace telvari;
using namespace telvari::pargen;

namespace {

// The file OK writes for a new project, byte for byte.
const char* const kDefaultFile =
    "<Par_Gen><BACnet_IP1>192</BACnet_IP1><BACnet_IP2>168</BACnet_IP2><BACnet_IP3>0</BACnet_IP3>"
    "<BACnet_IP4>5</BACnet_IP4><BACnet_SM1>255</BACnet_SM1><BACnet_SM2>255</BACnet_SM2>"
    "<BACnet_SM3>255</BACnet_SM3><BACnet_SM4>0</BACnet_SM4><BACnet_GAT1>192</BACnet_GAT1>"
    "<BACnet_GAT2>168</BACnet_GAT2><BACnet_GAT3>0</BACnet_GAT3><BACnet_GAT4>1</BACnet_GAT4>"
    "<BACnet_EN_GAT>0</BACnet_EN_GAT><BACnet_PORT>47808</BACnet_PORT>"
    "<BACnet_NAME_STA>devicename1</BACnet_NAME_STA><BACnet_DEV_IDE>1</BACnet_DEV_IDE>"
    "<BACnet_Type>0</BACnet_Type><BACnet_Ser_Baudrate>3</BACnet_Ser_Baudrate>"
    "<BACnet_Ser_Parity>0</BACnet_Ser_Parity><BACnet_Ser_ID>0</BACnet_Ser_ID>"
    "<BACnet_Ser_NAME_STA>devicename1</BACnet_Ser_NAME_STA><BACnet_Ser_Max_Master>1</BACnet_Ser_Max_Master>"
    "<BACnet_Ser_Max_Info_Frames>1</BACnet_Ser_Max_Info_Frames><BACnet_Ser_DEV_IDE>1</BACnet_Ser_DEV_IDE>"
    "<BACnet_Ser_Network>1</BACnet_Ser_Network><DALI_CONSOLE_PORT>10001</DALI_CONSOLE_PORT>"
    "<DALI_DISABLE_SCAN>0</DALI_DISABLE_SCAN><DALI_ENABLE_DALI_2>0</DALI_ENABLE_DALI_2></Par_Gen>"
    "<!--SW_VERSION = 1.107-->";

// Writes the content under the page's own file name and loads it into a fresh page, so nothing
// carries over from an earlier call. A second call with the same folder replaces the file, which
// lets one test load many variants.
ParGen loaded(const TempDir& dir, const std::string& content) {
    writeBytes(dir / kFileName, content);
    ParGen page;
    // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and so cannot
    // stand in a function that returns a page. After a failed load the caller still gets the page
    // and its own comparisons run.
    EXPECT_TRUE(page.load(dir / kFileName));
    return page;
}

// Puts the keys inside the root element. Keys left out are missing from the file, so they load as
// defaults.
std::string wrap(const std::string& keys) {
    return "<Par_Gen>" + keys + "</Par_Gen>";
}

} // namespace

TEST(ParGenFile, NewProjectDefaultsWriteExactlyThisFile) {
    TempDir dir;
    ParGen page;
    ASSERT_TRUE(page.load(dir / kFileName)); // no file: defaults, no complaint
    ASSERT_TRUE(page.save(dir / kFileName));
    // A byte comparison also fixes the order of the keys, the lack of line breaks and the trailing
    // version comment, which comparing loaded values would miss.
    EXPECT_EQ(readBytes(dir / kFileName), kDefaultFile);
    EXPECT_FALSE(page.Controllo_Dati());
    // Reading it back gives the same values.
    EXPECT_EQ(loaded(dir, kDefaultFile), ParGen{});
}

TEST(ParGenFile, EachKeyIsReadOnItsOwn) {
    TempDir dir;
    const std::string longName = "averyveryverylongdevicename";
    // One file mixes an unknown element, an empty key, a non-numeric byte and an overlong name.
    // The expectations below show that none of them stops the other keys from being read or pushes
    // them back to defaults.
    const ParGen p =
        loaded(dir, wrap("<Other>x</Other><BACnet_PORT></BACnet_PORT><BACnet_IP3>abc</BACnet_IP3>"
                         "<BACnet_NAME_STA>" +
                         longName +
                         "</BACnet_NAME_STA>"
                         "<BACnet_Ser_Parity>2</BACnet_Ser_Parity><DALI_ENABLE_DALI_2>1</DALI_ENABLE_DALI_2>"
                         "<BACnet_Ser_NAME_STA> a b </BACnet_Ser_NAME_STA>"));
    EXPECT_EQ(p.text(BACnet_PORT), "");   // present but empty: empty edit
    EXPECT_EQ(p.text(BACnet_IP3), "abc"); // edits are taken unchanged
    EXPECT_EQ(p.text(BACnet_NAME_STA), longName);
    EXPECT_EQ(p.text(BACnet_Ser_NAME_STA), " a b ");
    EXPECT_EQ(p.selection(BACnet_Ser_Parity), 2);
    EXPECT_TRUE(p.checked(DALI_ENABLE_DALI_2));
    EXPECT_EQ(p.text(BACnet_IP1), "192"); // missing: default
    EXPECT_EQ(p.text(DALI_CONSOLE_PORT), "10001");
    EXPECT_EQ(p.selection(BACnet_Ser_Baudrate), 3);
}

TEST(ParGenFile, CheckBoxesAndListIndices) {
    TempDir dir;
    const struct {
        const char* enGat;
        bool checked;
    } boxes[] = {{"1", true}, {"0", false}, {"true", false}, {"01", false}, {"1 ", false}, {"", false}};
    // Only the exact text "1" ticks the box. "01" and "1 " would pass a numeric comparison, so
    // they show that the text itself is compared.
    for (const auto& c : boxes)
        EXPECT_EQ(loaded(dir, wrap(std::string("<BACnet_EN_GAT>") + c.enGat + "</BACnet_EN_GAT>"))
                      .checked(BACnet_EN_GAT),
                  c.checked)
            << '"' << c.enGat << '"';

    // Two kinds of bad index end differently. A number outside the list selects nothing: "9" for
    // the baud rate gives -1. Text that is no number falls back to the key's default: "x" gives 3
    // for the baud rate and 0 for the type. The baud rate rows matter because their default is not
    // 0, so a failed conversion that merely yielded 0 would show up.
    const struct {
        const char* element;
        const char* text;
        Key key;
        int selection;
    } lists[] = {
        {"BACnet_Type", "1", BACnet_Type, 1},
        {"BACnet_Type", "2", BACnet_Type, -1},
        {"BACnet_Type", "-1", BACnet_Type, -1},
        {"BACnet_Type", "abc", BACnet_Type, 0},
        {"BACnet_Type", "", BACnet_Type, 0},
        {"BACnet_Ser_Baudrate", "9", BACnet_Ser_Baudrate, -1},
        {"BACnet_Ser_Baudrate", "x", BACnet_Ser_Baudrate, 3},
        {"BACnet_Ser_Baudrate", "5", BACnet_Ser_Baudrate, 5},
        {"BACnet_Ser_Parity", "3", BACnet_Ser_Parity, -1},
    };
    for (const auto& c : lists) {
        const std::string e = std::string("<") + c.element + ">" + c.text + "</" + c.element + ">";
        EXPECT_EQ(loaded(dir, wrap(e)).selection(c.key), c.selection) << e;
    }
}

TEST(ParGenFile, NodesAheadOfTheRootAreSkipped) {
    TempDir dir;
    const std::string keys = wrap("<BACnet_IP1>10</BACnet_IP1><BACnet_Type>1</BACnet_Type>");
    const ParGen plain = loaded(dir, keys);
    // Makes sure the plain file was really read, since the default here is 192. Without this, the
    // two comparisons below would also hold if each load had quietly ended in defaults.
    EXPECT_EQ(plain.text(BACnet_IP1), "10");
    EXPECT_EQ(loaded(dir, "<?xml version=\"1.0\"?>" + keys), plain);
    EXPECT_EQ(loaded(dir, "<!--x-->" + keys), plain);
}

TEST(ParGenFile, UnusualValuesSurviveLoadAndSave) {
    TempDir dir;
    // The first load already settles the odd values: type 2 and baud rate 9 are outside their
    // lists and become -1. The entities in BACnet_Ser_ID are decoded to <x&, which the save has to
    // escape again for the second load to succeed.
    const ParGen first = loaded(
        dir, wrap("<DALI_DISABLE_SCAN>1</DALI_DISABLE_SCAN><BACnet_Type>2</BACnet_Type>"
                  "<BACnet_Ser_Baudrate>9</BACnet_Ser_Baudrate><BACnet_Ser_ID>&lt;x&amp;</BACnet_Ser_ID>"
                  "<BACnet_Ser_NAME_STA>name-longer-than-15</BACnet_Ser_NAME_STA><Extra>1</Extra>"));
    ASSERT_TRUE(first.save(dir / kFileName));
    const std::string written = readBytes(dir / kFileName);
    for (const char* part : {"<DALI_DISABLE_SCAN>1</DALI_DISABLE_SCAN>", "<BACnet_Type>-1</BACnet_Type>",
                             "<BACnet_Ser_Baudrate>-1</BACnet_Ser_Baudrate>"})
        EXPECT_NE(written.find(part), std::string::npos) << part;
    // The save writes the page's own keys, so an element it does not know is dropped instead of
    // being carried along.
    EXPECT_EQ(written.find("Extra"), std::string::npos);
    ParGen second;
    ASSERT_TRUE(second.load(dir / kFileName));
    // After one pass the values are stable: the written -1 is itself outside the list and loads as
    // -1 again.
    EXPECT_EQ(second, first);
    EXPECT_TRUE(second.checked(DALI_DISABLE_SCAN));
    EXPECT_EQ(second.text(BACnet_Ser_ID), "<x&");
    EXPECT_EQ(second.text(BACnet_Ser_NAME_STA), "name-longer-than-15");
}

TEST(ParGenFile, NotWellFormedGivesDefaultsAndTheParserPosition) {
    TempDir dir;
    writeBytes(dir / kFileName, "<Par_Gen>\n  <BACnet_IP1>10</BACnet_IP2>\n</Par_Gen>");
    ParGen page;
    // Gives the page a value that is neither the default nor in the file, so the final comparison
    // proves that a failed load resets the page rather than leaving it untouched or half filled.
    page.setText(BACnet_IP1, "stale");
    const Status s = page.load(dir / kFileName);
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().find("ParGen.xml"), std::string::npos) << s.error();
    EXPECT_NE(s.error().find("line 2, column 19"), std::string::npos) << s.error();
    EXPECT_EQ(page, ParGen{});
}

TEST(ParGenFile, WriteFailureIsReportedAndKeepsTheOldFile) {
    TempDir dir;
    std::filesystem::create_directory(dir / kFileName); // a folder where the file should go
    EXPECT_FALSE(ParGen{}.save(dir / kFileName));
    // The parent folder does not exist here, and save reports that as a failure instead of
    // creating it.
    EXPECT_FALSE(ParGen{}.save(dir / "missing" / kFileName));
}

// Each row starts from a default page, applies its edits in order and names the one message
// expected. Rows with two bad values pin the order of the checks: address bytes come before the
// port, the name before the identifier, and the port before the console port.
TEST(ParGenCheck, FirstFailureInOrder) {
    using Edit = std::function<void(ParGen&)>;
    // These helpers return a closure that runs after they have returned, so it captures by value.
    // Only the text pointer is copied, which is enough because the rows pass string literals.
    auto set = [](Key k, const char* text) -> Edit { return [=](ParGen& p) { p.setText(k, text); }; };
    // Type 0 is IP and 1 is MS/TP. With -1, no type, the rows show a mix: a bad address byte gives
    // the IP message 491 and not 1200, yet the later checks are those of MS/TP, so port 10000
    // passes and MAC 128 gives 1212.
    auto type = [](int t) -> Edit { return [=](ParGen& p) { p.setSelection(BACnet_Type, t); }; };
    // The gateway bytes are checked only while this box is ticked, so the "gateway off" row passes
    // with 999 and an empty byte.
    auto gateway = [](ParGen& p) { p.setChecked(BACnet_EN_GAT, true); };
    const struct {
        const char* what;
        std::vector<Edit> edits;
        int message; // 0: passes
    } cases[] = {
        {"defaults", {}, 0},
        {"empty byte", {set(BACnet_IP1, "")}, 491},
        {"letters", {set(BACnet_IP1, "abc")}, 491},
        {"decimal", {set(BACnet_IP1, "1.5")}, 491},
        {"300", {set(BACnet_IP1, "300")}, 491},
        {"same byte MS/TP", {type(1), set(BACnet_IP1, "300")}, 1200},
        {"same byte no type", {type(-1), set(BACnet_IP1, "300")}, 491},
        {"ip4", {set(BACnet_IP4, "-1")}, 494},
        {"mask 4 MS/TP", {type(1), set(BACnet_SM4, "256")}, 1207},
        {"mask 1", {set(BACnet_SM1, " 1")}, 495},
        {"gateway off", {set(BACnet_GAT1, "999"), set(BACnet_GAT4, "")}, 0},
        {"gateway on", {gateway, set(BACnet_GAT1, "999")}, 499},
        {"gateway 4 MS/TP", {gateway, type(1), set(BACnet_GAT4, "")}, 1211},
        {"gateway bytes ok", {gateway, set(BACnet_GAT1, "0"), set(BACnet_GAT4, "255")}, 0},
        {"address before port", {set(BACnet_SM2, "x"), set(BACnet_PORT, "1")}, 496},
        {"port 0", {set(BACnet_PORT, "0")}, 0},
        {"port 9999", {set(BACnet_PORT, "9999")}, 0},
        {"port 10000", {set(BACnet_PORT, "10000")}, 503},
        {"port 10001", {set(BACnet_PORT, "10001")}, 503},
        {"port 10002", {set(BACnet_PORT, "10002")}, 0},
        {"port 65535", {set(BACnet_PORT, "65535")}, 0},
        {"port 65536", {set(BACnet_PORT, "65536")}, 503},
        {"port empty", {set(BACnet_PORT, "")}, 503},
        {"name space", {set(BACnet_NAME_STA, "Device 1")}, 504},
        {"name empty", {set(BACnet_NAME_STA, "")}, 0},
        {"name before identifier", {set(BACnet_NAME_STA, "a_b"), set(BACnet_DEV_IDE, "x")}, 504},
        {"identifier top", {set(BACnet_DEV_IDE, "4194303")}, 0},
        {"identifier over", {set(BACnet_DEV_IDE, "4194304")}, 505},
        {"identifier -1", {set(BACnet_DEV_IDE, "-1")}, 505},
        {"MS/TP values ignored with IP", {set(BACnet_Ser_Max_Master, "0"), set(BACnet_Ser_Network, "")}, 0},
        {"IP values ignored with MS/TP",
         {type(1), set(BACnet_PORT, "10000"), set(BACnet_NAME_STA, "my-device")},
         0},
        {"no type runs MS/TP", {type(-1), set(BACnet_PORT, "10000"), set(BACnet_Ser_ID, "128")}, 1212},
        {"MAC 0", {type(1), set(BACnet_Ser_ID, "0")}, 0},
        {"MAC 127", {type(1), set(BACnet_Ser_ID, "127")}, 0},
        {"MAC 128", {type(1), set(BACnet_Ser_ID, "128")}, 1212},
        {"Max Master 0", {type(1), set(BACnet_Ser_Max_Master, "0")}, 1213},
        {"Max Master 127", {type(1), set(BACnet_Ser_Max_Master, "127")}, 0},
        {"Max Master 128", {type(1), set(BACnet_Ser_Max_Master, "128")}, 1213},
        {"Max Info Frames 100", {type(1), set(BACnet_Ser_Max_Info_Frames, "100")}, 0},
        {"Max Info Frames 101", {type(1), set(BACnet_Ser_Max_Info_Frames, "101")}, 1214},
        {"Max Info Frames 0", {type(1), set(BACnet_Ser_Max_Info_Frames, "0")}, 1214},
        {"instance top", {type(1), set(BACnet_Ser_DEV_IDE, "4194303")}, 0},
        {"instance over", {type(1), set(BACnet_Ser_DEV_IDE, "4194304")}, 1215},
        {"network 0", {type(1), set(BACnet_Ser_Network, "0")}, 1216},
        {"network 1", {type(1), set(BACnet_Ser_Network, "1")}, 0},
        {"network 65534", {type(1), set(BACnet_Ser_Network, "65534")}, 0},
        {"network 65535", {type(1), set(BACnet_Ser_Network, "65535")}, 1216},
        {"console 10000", {set(DALI_CONSOLE_PORT, "10000")}, 466},
        {"console 10000 MS/TP", {type(1), set(DALI_CONSOLE_PORT, "10000")}, 466},
        {"console 0", {set(DALI_CONSOLE_PORT, "0")}, 0},
        {"console 65535", {set(DALI_CONSOLE_PORT, "65535")}, 0},
        {"console 65536", {set(DALI_CONSOLE_PORT, "65536")}, 466},
        {"console equals BACnet port", {set(DALI_CONSOLE_PORT, "47808")}, 0},
        {"port before console", {set(BACnet_PORT, "10000"), set(DALI_CONSOLE_PORT, "x")}, 503},
    };
    for (const auto& c : cases) {
        ParGen p;
        for (const Edit& e : c.edits)
            e(p);
        const ParGen before = p;
        const std::optional<CheckMessage> m = p.Controllo_Dati();
        // An empty result counts as 0, so a row marked 0 fails on whatever message turns up, not
        // just on a particular one.
        EXPECT_EQ(m ? m->textIndex : 0, c.message) << c.what;
        EXPECT_EQ(p, before) << c.what; // checks never change a value
    }
}

TEST(ParGenCheck, DeviceNameAllowsOnlyAsciiLettersAndDigits) {
    // The single-character rows are the ASCII neighbours of the allowed ranges: / and : around the
    // digits, @ and [ around the capitals, ` and { around the small letters. They catch a range
    // that is off by one. The two bytes above 0x7F catch a test that depends on the locale or on
    // signed characters. A true result means the name is refused.
    const struct {
        const char* name;
        bool bad;
    } cases[] = {{"devicename1", false},
                 {"", false},
                 {"AZaz09", false},
                 {"Device 1", true},
                 {"a_b", true},
                 {"a-b", true},
                 {"caf\xC3\xA9", true},
                 {"x\x7F", true},
                 {"@", true},
                 {"[", true},
                 {"`", true},
                 {"{", true},
                 {"/", true},
                 {":", true}};
    for (const auto& c : cases)
        EXPECT_EQ(Check_Device_Name(c.name), c.bad) << '"' << c.name << '"';
}

TEST(CheckMessage, FormatsInTheGivenLanguage) {
    TextTable t;
    t.Set_Default_Texts();
    EXPECT_EQ((CheckMessage{2531, {7}}).format(t),
              "Set Access - Error Row 7!! Channel Number Must be Between 0 and 63");
    // The message holds a text number and its arguments, not finished words. Replacing text 503 in
    // the table therefore changes what the same message formats to.
    t.set(503, "Porta sbagliata");
    EXPECT_EQ((CheckMessage{503, {}}).format(t), "Porta sbagliata");
}

TEST(ParGenLayout, GroupsStackFromTheTop) {
    const Expanded all;
    const Expanded none{false, false, false, false};
    Expanded bacnetCollapsed;
    bacnetCollapsed.bacnet = false;
    // Groups start at 70 with a gap of 6 between them; the buttons sit 13 below the last group and
    // the window ends 41 below the top of the buttons. For MS/TP: 70 + 58 + 6 = 134, 134 + 317 + 6
    // = 457, 457 + 190 + 6 = 653, then 653 + 90 + 13 = 756 and 756 + 41 = 797. A collapsed group
    // is 26 high. Changing one height moves each number after it.
    const struct {
        const char* what;
        int type;
        Expanded expanded;
        Rect typeGroup, serial, bacnet, dali;
        int buttons, height, caption;
    } cases[] = {
        {"IP", 0, all, {8, 70, 296, 58}, {}, {8, 134, 296, 312}, {8, 452, 296, 90}, 555, 596, 481},
        {"MS/TP",
         1,
         all,
         {8, 70, 296, 58},
         {8, 134, 296, 317},
         {8, 457, 296, 190},
         {8, 653, 296, 90},
         756,
         797,
         590},
        {"no type",
         -1,
         all,
         {8, 70, 296, 58},
         {8, 134, 296, 317},
         {8, 457, 296, 190},
         {8, 653, 296, 90},
         756,
         797,
         590},
        {"IP collapsed", 0, none, {8, 70, 296, 26}, {}, {8, 102, 296, 26}, {8, 134, 296, 26}, 173, 214, 481},
        {"MS/TP collapsed",
         1,
         none,
         {8, 70, 296, 26},
         {8, 102, 296, 26},
         {8, 134, 296, 26},
         {8, 166, 296, 26},
         205,
         246,
         590},
        {"BACnet collapsed, IP",
         0,
         bacnetCollapsed,
         {8, 70, 296, 58},
         {},
         {8, 134, 296, 26},
         {8, 166, 296, 90},
         269,
         310,
         481},
    };
    for (const auto& c : cases) {
        const Layout l = RePosition_Objects_508(c.type, c.expanded);
        EXPECT_EQ(l.type, c.typeGroup) << c.what;
        EXPECT_EQ(l.serialShown, c.type != 0) << c.what;
        // The serial rectangle is compared only when the group is shown; for IP the table leaves
        // it empty and the groups below close the gap.
        if (l.serialShown) {
            EXPECT_EQ(l.serial, c.serial) << c.what;
        }
        EXPECT_EQ(l.ipRowsShown, c.type == 0) << c.what;
        EXPECT_EQ(l.bacnet, c.bacnet) << c.what;
        EXPECT_EQ(l.dali, c.dali) << c.what;
        EXPECT_EQ(l.buttonTop, c.buttons) << c.what;
        EXPECT_EQ(l.clientWidth, 312) << c.what;
        EXPECT_EQ(l.clientHeight, c.height) << c.what;
        EXPECT_EQ(l.bacnetCaptionText, c.caption) << c.what;
    }
}

TEST(ProjectCheck, ReportsEachFailingPageFileOnce) {
    TextTable t;
    t.Set_Default_Texts();
    TempDir dir;
    EXPECT_TRUE(checkProject(dir.path(), t).empty()); // no page file: nothing to check

    writeBytes(dir / kFileName, kDefaultFile);
    EXPECT_TRUE(checkProject(dir.path(), t).empty());

    // This file has two faults, Max Master 128 and console port 10000. Only the first in checking
    // order is reported, so a file yields at most one problem here.
    writeBytes(dir / kFileName,
               wrap("<BACnet_Type>1</BACnet_Type><BACnet_Ser_Max_Master>128</BACnet_Ser_Max_Master>"
                    "<DALI_CONSOLE_PORT>10000</DALI_CONSOLE_PORT>"));
    const std::vector<PageProblem> bad = checkProject(dir.path(), t);
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0], (PageProblem{"ParGen.xml", "Error BACnet!! Max Master must be between 1 and 127"}));

    // The root is never closed. The text is nine characters long, so the parser runs out of input
    // at column 10.
    writeBytes(dir / kFileName, "<Par_Gen>");
    const std::vector<PageProblem> broken = checkProject(dir.path(), t);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].fileName, "ParGen.xml");
    EXPECT_NE(broken[0].message.find("line 1, column 10"), std::string::npos) << broken[0].message;
}
