// Inputs far beyond anything the configurator writes: a 100 MB file, a 1 MB line, nesting a
// hundred thousand elements deep. Each reader takes them or refuses them with a reason, in
// bounded time, and never crashes.
#include "TempDir.h"
#include "app/Settings.h"
#include "common/Xml.h"
#include "i18n/TextTable.h"
#include "image/BankCompiler.h"
#include "pages/pargen/ParGen.h"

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
