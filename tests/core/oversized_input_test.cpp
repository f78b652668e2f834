// Inputs far beyond anything the configurator writes: a 100 MB file, a 1 MB line, nesting a
// hundred thousand elements deep. Each reader takes them or refuses them with a reason, in
// bounded time, and never crashes.
#include "TablePageTesting.h"
#include "TempDir.h"
#include "app/Settings.h"
#include "common/Xml.h"
#include "i18n/TextTable.h"
#include "image/BankCompiler.h"
#include "pages/dali/DaliAccess.h"
#include "pages/pargen/ParGen.h"
#include "pages/variants/KnxAccess.h"

#include <gtest/gtest.h>

using namespace telvari;

namespace {

std::string deeplyNested(int depth) {
    std::string s = "<Par_Gen><BACnet_PORT>1234</BACnet_PORT>";
    for (int i = 0; i < depth; ++i) s += "<n>";
    for (int i = 0; i < depth; ++i) s += "</n>";
    return s + "</Par_Gen>";
}

} // namespace

TEST(OversizedInput, HundredMegabyteFilesAreReadWhole) {
    TempDir dir;
    std::filesystem::create_directory(dir / "project");
    const std::string filler(100u << 20, ' ');

    // A valid Set Communication file padded to 100 MB with blanks between its elements.
    writeBytes(dir / "project/ParGen.xml", "<Par_Gen><BACnet_PORT>1234</BACnet_PORT>" + filler + "</Par_Gen>");
    pargen::ParGen page;
    ASSERT_TRUE(page.load(dir / "project/ParGen.xml"));
    EXPECT_EQ(page.text(pargen::BACnet_PORT), "1234");
    EXPECT_TRUE(image::BankCompiler().Build_Bank(dir / "project"));

    // A settings file whose project name is 100 MB long.
    writeBytes(dir / "Telvari.xml", "<r><lastproj><projectname>" + filler + "x</projectname></lastproj></r>");
    EXPECT_EQ(readSettings(dir / "Telvari.xml").projectName.size(), filler.size() + 1);

    // A 100 MB language file: comment lines and one real entry at the end.
    std::string language;
    language.reserve(filler.size() + 64);
    while (language.size() < filler.size()) language += "just a comment line of a translator\r\n";
    language += "STR1 = Schritt 1\r\n";
    TextTable table;
    table.Set_Default_Texts();
    applyLanguageText(table, decodeText(language));
    EXPECT_EQ(table[1], "Schritt 1");
}

TEST(OversizedInput, LongLinesAndDeepNesting) {
    TempDir dir;
    // One 1 MB line: the whole file on a single line, its value a megabyte long.
    const std::string longValue(1u << 20, 'v');
    writeBytes(dir / "ParGen.xml", "<Par_Gen><BACnet_NAME_STA>" + longValue + "</BACnet_NAME_STA></Par_Gen>");
    pargen::ParGen page;
    ASSERT_TRUE(page.load(dir / "ParGen.xml"));
    EXPECT_EQ(page.text(pargen::BACnet_NAME_STA), longValue);

    // A hundred thousand levels: well-formed, read without recursion; the keys still count.
    writeBytes(dir / "ParGen.xml", deeplyNested(100000));
    ASSERT_TRUE(page.load(dir / "ParGen.xml"));
    EXPECT_EQ(page.text(pargen::BACnet_PORT), "1234");
    ASSERT_TRUE(page.save(dir / "copy.xml"));

    // The same nesting left open is refused with its place.
    std::string open = deeplyNested(100000);
    open.resize(open.size() / 2);
    writeBytes(dir / "ParGen.xml", open);
    const Status s = page.load(dir / "ParGen.xml");
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().find("at line 1, column "), std::string::npos) << s.error();
}

TEST(OversizedInput, RowsBeyondWhatAnyGridHoldsAreCountedNotRead) {
    TempDir dir;
    const auto file = dir / "f.xml";
    // Rows at the second level, a row with children of its own and a comment among the
    // skipped ones; the root's other children are not rows and stay whatever their number.
    writeBytes(file, "<?xml version=\"1.0\"?><r><a/><a/><a/><s><x n=\"1\"/><x n=\"2\"><y/><y/><y/></x>"
                     "<x n=\"3\"/><!-- c --><x n=\"4\"><y/></x></s><s><x/></s><a/></r>");
    pugi::xml_document doc;
    xml::RowLimit limit{2, 2, {}};
    ASSERT_TRUE(xml::load(doc, file, &limit));
    const pugi::xml_node root = xml::root(doc);
    EXPECT_EQ(xml::forEachElement(root, [](pugi::xml_node) {}), 6);
    const pugi::xml_node first = root.child("s");
    EXPECT_EQ(xml::forEachElement(first, [](pugi::xml_node) {}), 2);
    EXPECT_EQ(xml::attribute(first.last_child(), "n", ""), "2");
    EXPECT_EQ(xml::forEachElement(first.last_child(), [](pugi::xml_node) {}), 3) << "only rows are limited";
    EXPECT_EQ(limit.beyond(first), 2);
    EXPECT_EQ(limit.beyond(first.next_sibling("s")), 0);
    EXPECT_EQ(limit.beyond(root), 0);
    EXPECT_EQ(limit.notRead.size(), 1u);
}

TEST(OversizedInput, HugeTablePageFileShowsItsFirstRowsAndTheReasonAtOnce) {
    TempDir dir;
    const auto file = dir / "KNX_SetAccess.xml";
    constexpr int kRows = 50000;
    std::string rows;
    for (int i = 1; i <= kRows; ++i)
        rows += "<row Source_Address=\"1.1." + std::to_string(i % 200) +
                "\" Destination_Address=\"1/1/1\" APCI=\"Write\" Extended=\"N\" ReTest=\"N\" On_Change=\"Y\""
                " Poll_Time=\"\" Position=\"" + std::to_string(i) + "\" Bit_Mode=\"No\" Length=\"1\" Mnemonic=\"\"/>\n";
    writeBytes(file, "<BACnet_to_KNX><KNX_in_Write>" + rows + "</KNX_in_Write></BACnet_to_KNX>");
    variants::KnxAccess page;
    const Status s = page.load(file);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.text(test::englishTexts()), "\"" + file.string() + "\" holds 50000 rows in KNX_in_Write, more than "
                                            "the 1024 this page can hold; the rows beyond are not shown");
    EXPECT_EQ(page.grid(0).text(1, variants::KnxAccess::Position), "1");
    EXPECT_EQ(page.grid(0).text(1024, variants::KnxAccess::Position), "1024");

    // The gate still reads to the end: a fault after the last row refuses the file.
    writeBytes(file, "<BACnet_to_KNX><KNX_in_Write>" + rows + "</KNX_in_Writ></BACnet_to_KNX>");
    const Status broken = page.load(file);
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("at line " + std::to_string(kRows + 1) + ", column "), std::string::npos)
        << broken.error();

    // The DALI rules file: each section is counted on its own.
    dali::DaliAccess dali;
    std::string many;
    for (int i = 0; i < 300; ++i) many += "<row Function=\"Toggle\"/>";
    writeBytes(dir / "DALI2_Access.xml", "<DALI2_Access><DALI2_Functions_Rules>" + many +
                                             "</DALI2_Functions_Rules><DALI2_SetAccess_Rules><row DeviceSensor=\"Device\"/>"
                                             "</DALI2_SetAccess_Rules></DALI2_Access>");
    const Status d = dali.loadRules(dir / "DALI2_Access.xml");
    ASSERT_FALSE(d);
    EXPECT_NE(d.error().find("holds 300 rows in DALI2_Functions_Rules, more than the 250"), std::string::npos) << d.error();
    EXPECT_EQ(dali.functions.text(250, dali::FunFunction), "Toggle");
    EXPECT_EQ(dali.rules.text(1, dali::RuleDevSen), "Device");
}
