/*
 * Checks XML handling at several levels: the well-formedness gate, the pugixml document with its
 * value helpers, and the readers built on them, which are the page, the settings and the bank
 * compiler. Most tests write bytes to a temporary ParGen.xml and read them back, so encoding,
 * blanks and error places are tested through real files. The last test covers how a Status turns
 * its message and arguments into text in the chosen language.
 */
#include "MalformedXml.h"
#include "TempDir.h"
#include "app/Settings.h"
#include "common/Xml.h"
#include "i18n/TextTable.h"
#include "image/BankCompiler.h"
#include "pages/pargen/ParGen.h"

#include <gtest/gtest.h>

using namespace telvari;

TEST(XmlGate, MalformedFilesAreRefusedByEveryReaderWithTheirPlace) {
    // The rows must keep the order of malformedXml(), because the loop pairs them by index. The
    // size check keeps that index in range, and the name comparison catches a changed order. Lines
    // and columns count from 1.
    const struct {
        const char* name;
        const char* place;
    } places[] = {
        {"two root elements", "line 3, column 1"},
        {"text after the root", "line 3, column 1"},
        {"text before the root", "line 1, column 1"},
        {"declaration not at the start", "line 2, column 1"},
        {"declaration inside the root", "line 2, column 1"},
        {"undefined entity", "line 2, column 18"},
        {"bare ampersand", "line 2, column 21"},
        {"duplicate attribute", "line 2, column 10"},
        {"control character U+0001", "line 2, column 19"},
        {"character reference to NUL", "line 2, column 18"},
        {"entity declared in the document", "line 1, column 16"},
        {"unclosed element", "line 2, column 20"},
        {"mismatched end tag", "line 2, column 20"},
        {"byte that is not UTF-8", "line 2, column 21"},
        {"NUL byte", "line 2, column 19"},
    };
    const auto cases = malformedXml();
    ASSERT_EQ(cases.size(), std::size(places));

    TempDir dir;
    std::filesystem::create_directory(dir / "project");
    const auto file = dir / "project" / pargen::kFileName;
    // Overwrites the one project file and gives it to all three readers. The page is new in each
    // call, so values from an earlier content cannot leak into the comparison with a default page.
    // readSettings returns no status, so its refusal shows just as default settings.
    const auto readAll = [&](const std::string& content, Status& pageStatus, Status& buildStatus) {
        writeBytes(file, content);
        pargen::ParGen page;
        pageStatus = page.load(file);
        buildStatus = image::BankCompiler().Build_Bank(dir / "project");
        return std::make_pair(page, readSettings(file));
    };

    // Well-formed, every reader takes its values.
    Status pageStatus, buildStatus;
    // This run comes first to prove that the project folder is otherwise complete. Without it, the
    // refusals below could come from something other than the malformed XML.
    auto [page, settings] = readAll(wellFormedKeys(), pageStatus, buildStatus);
    ASSERT_TRUE(pageStatus) << pageStatus.error();
    ASSERT_TRUE(buildStatus) << buildStatus.error();
    EXPECT_EQ(page.text(pargen::BACnet_PORT), "1234");
    EXPECT_EQ(settings.projectName, "P");

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_STREQ(cases[i].name, places[i].name);
        auto [page, settings] = readAll(cases[i].content, pageStatus, buildStatus);
        ASSERT_FALSE(pageStatus);
        EXPECT_NE(pageStatus.error().find("ParGen.xml\" is not well-formed XML: "), std::string::npos)
            << pageStatus.error();
        EXPECT_NE(pageStatus.error().find(std::string(" at ") + places[i].place), std::string::npos)
            << pageStatus.error();
        // A refused file leaves nothing half read: page and settings both equal freshly
        // constructed ones.
        EXPECT_EQ(page, pargen::ParGen{});
        EXPECT_EQ(settings, Settings{});
        ASSERT_FALSE(buildStatus);
        EXPECT_EQ(buildStatus.error(), pageStatus.error());
    }
}

TEST(XmlText, ElementValueIsItsCharacterDataAsStored) {
    // nullopt means the element holds other elements and so has no value, which differs from an
    // empty value. Comments, processing instructions and CDATA borders split the text, but the
    // pieces are joined: 12<!--x-->34 gives 1234. A carriage return with line feed becomes a
    // single line feed.
    const struct {
        const char* content;
        std::optional<std::string> value;
    } cases[] = {
        {"", ""},
        {"   ", "   "},
        {" \t\n ", " \t\n "},
        {"12<!--x-->34", "1234"},
        {"  <!--x-->  ", "    "},
        {"<![CDATA[<a> ]]>b<![CDATA[]]>", "<a> b"},
        {"a<?pi x?>b", "ab"},
        {"a&amp;&#x20AC;", "a&\xE2\x82\xAC"},
        {"a\r\nb", "a\nb"},
        {"<x/>", std::nullopt},
        {" 1 <x>2</x>", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string document = std::string("<r><v>") + c.content + "</v></r>";
        pugi::xml_document doc;
        ASSERT_TRUE(xml::parse(doc, document)) << document;
        const pugi::xml_node v = xml::root(doc).child("v");
        EXPECT_EQ(xml::value(v), c.value) << document;
        // The default replaces a missing value and not an empty one: the first row gives an empty
        // text here, not def.
        EXPECT_EQ(xml::text(v, "def"), c.value.value_or("def")) << document;
    }
    pugi::xml_document doc;
    ASSERT_TRUE(xml::parse(doc, "<r/>"));
    // A child that does not exist gives a null node, which is read as having no value.
    EXPECT_EQ(xml::value(xml::root(doc).child("v")), std::nullopt);
}

TEST(XmlText, BlankAndSplitValuesRoundTripThroughThePage) {
    TempDir dir;
    const auto file = dir / pargen::kFileName;
    writeBytes(file, "<Par_Gen>\n  <BACnet_Ser_NAME_STA>   </BACnet_Ser_NAME_STA>\n"
                     "  <BACnet_NAME_STA>dev<!-- kept apart -->ice</BACnet_NAME_STA>\n"
                     "  <BACnet_PORT><n>1</n></BACnet_PORT>\n</Par_Gen>");
    pargen::ParGen first;
    ASSERT_TRUE(first.load(file));
    EXPECT_EQ(first.text(pargen::BACnet_Ser_NAME_STA), "   ");
    EXPECT_EQ(first.text(pargen::BACnet_NAME_STA), "device");
    EXPECT_EQ(first.text(pargen::BACnet_PORT), "47808"); // holds elements: no value, the default
    ASSERT_TRUE(first.save(file));
    // Looks at the raw bytes, since an element of blanks could otherwise be written empty or
    // indented without the load above noticing.
    EXPECT_NE(readBytes(file).find("<BACnet_Ser_NAME_STA>   </BACnet_Ser_NAME_STA>"), std::string::npos);
    pargen::ParGen second;
    ASSERT_TRUE(second.load(file));
    EXPECT_EQ(second, first);
}

TEST(XmlText, ControlCharactersInValuesStillSaveAReadableFile) {
    TempDir dir;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("r");
    root.append_attribute("a").set_value("x\x01y\tz\x1f");
    // The text &#1; is meant literally. Its ampersand has to be escaped on saving, or the file
    // would hold a reference to a character that XML forbids and could not be loaded again.
    root.append_child("e").text().set("p\x02q\t&#1;");
    ASSERT_TRUE(xml::save(doc, dir / "f.xml"));
    pugi::xml_document back;
    ASSERT_TRUE(xml::load(back, dir / "f.xml")) << readBytes(dir / "f.xml");
    // XML 1.0 has no place for U+0001 or U+001F, so each comes back as the replacement character
    // U+FFFD, the bytes EF BF BD. The tab is allowed and survives.
    EXPECT_EQ(xml::attribute(xml::root(back), "a", ""), "x\xEF\xBF\xBDy\tz\xEF\xBF\xBD");
    EXPECT_EQ(xml::childText(xml::root(back), "e", ""), "p\xEF\xBF\xBDq\t&#1;");
}

TEST(XmlText, OtherEncodingsAreReadWhenTheFileSaysWhichOneItIs) {
    TempDir dir;
    const auto file = dir / pargen::kFileName;
    const std::string ascii = "<Par_Gen><BACnet_NAME_STA>caf\xE9</BACnet_NAME_STA></Par_Gen>";
    std::string utf16 = "\xFF\xFE"; // byte-order mark, then UTF-16 LE
    // Adding a zero byte after each character is enough for UTF-16 LE, as all code points here are
    // below 256: E9 becomes E9 00. The braces append both bytes, where a C string would end at the
    // zero.
    for (const char c : ascii) utf16 += {c, '\0'};
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-16 with its mark", utf16},
        {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!--x-->" + ascii},
    };
    for (const auto& c : cases) {
        writeBytes(file, c.bytes);
        pugi::xml_document doc;
        ASSERT_TRUE(xml::load(doc, file)) << c.name;
        EXPECT_EQ(xml::childText(doc.child("Par_Gen"), "BACnet_NAME_STA", ""), "caf\xC3\xA9") << c.name;
    }
}

TEST(XmlText, WindowsCodePageIsReadByTheGateTheModelAndThePage) {
    TempDir dir;
    const auto file = dir / pargen::kFileName;
    // "€", "Ä" and "™" (0x99) in Windows-1252, in an attribute and in an element.
    const auto document = [](const std::string& encoding, const std::string& text) {
        return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<Par_Gen a=\"" + text +
               "\"><BACnet_NAME_STA>" + text + "</BACnet_NAME_STA></Par_Gen>";
    };
    const std::string utf8 = "\xE2\x82\xAC\xC3\x84\xE2\x84\xA2";
    for (const char* name : {"windows-1252", "Windows-1252", "WINDOWS-1252", "cp1252", "CP1252"}) {
        SCOPED_TRACE(name);
        const std::string bytes = document(name, "\x80\xC4\x99");
        std::string reason;
        long long line = 0, column = 0;
        EXPECT_TRUE(xml::wellFormed(bytes, reason, line, column)) << reason;
        writeBytes(file, bytes);
        pugi::xml_document doc;
        ASSERT_TRUE(xml::load(doc, file));
        EXPECT_EQ(xml::attribute(xml::root(doc), "a", ""), utf8);
        EXPECT_EQ(xml::childText(xml::root(doc), "BACnet_NAME_STA", ""), utf8);
        pargen::ParGen page;
        ASSERT_TRUE(page.load(file));
        EXPECT_EQ(page.text(pargen::BACnet_NAME_STA), utf8);
    }

    // The five bytes without a character are refused with their place, as a byte that is
    // not UTF-8 is; another code page stays unknown.
    const struct {
        // The attribute text starts at column 13, after the 12 characters up to its opening quote,
        // so x followed by 81 fails at column 14. An unknown encoding is reported where its name
        // starts in the declaration, at column 31.
        std::string bytes;
        const char* reason;
        long long column;
    } refused[] = {
        {document("windows-1252", "x\x81"), "not well-formed (invalid token)", 14},
        {document("cp1252", "\x8D"), "not well-formed (invalid token)", 13},
        {document("cp1252", "\x8F"), "not well-formed (invalid token)", 13},
        {document("cp1252", "\x90"), "not well-formed (invalid token)", 13},
        {document("cp1252", "\x9D"), "not well-formed (invalid token)", 13},
        {document("windows-1250", "\x80"), "unknown encoding", 31},
        {document("cp-1252", "\x80"), "unknown encoding", 31},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.bytes);
        std::string reason;
        long long line = 0, column = 0;
        EXPECT_FALSE(xml::wellFormed(c.bytes, reason, line, column));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(std::make_pair(line, column), std::make_pair(c.reason[0] == 'u' ? 1LL : 2LL, c.column));
        writeBytes(file, c.bytes);
        pargen::ParGen page;
        EXPECT_FALSE(page.load(file));
    }
}

TEST(StatusText, ReasonsFollowTheLanguage) {
    const Status s = Status::failure(msg::kCannotWrite, {"/p/ParGen.xml", "No space left on device"});
    EXPECT_EQ(s.error(), "Cannot write \"/p/ParGen.xml\": No space left on device");
    TextTable texts;
    texts.Set_Default_Texts();
    texts.set(msg::kCannotWrite, "Impossibile scrivere %s (%s)");
    // The arguments fill the placeholders in order, the path and then the reason. Quotes and
    // brackets belong to the message text, so a translation can change them, while the reason
    // itself is inserted as it is.
    EXPECT_EQ(s.text(texts), "Impossibile scrivere /p/ParGen.xml (No space left on device)");
    // Words with no text of their own stay as they are.
    EXPECT_EQ(Status::failure("plain words").text(texts), "plain words");
}
