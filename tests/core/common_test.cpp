/*
 * Checks three shared helpers: integer parsing with a fallback, replacing a file as a whole, and
 * loading XML. The file tests work in a fresh TempDir and count its entries afterwards to see that
 * no temporary stays behind. One of them injects a write fault, which has to be withdrawn before
 * anything else writes.
 */
#include "TempDir.h"
#include "common/AtomicFile.h"
#include "common/IntConv.h"
#include "common/Xml.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace telvari;

TEST(StrToIntDef, AcceptsOnlySignAndDecimalDigits) {
    // No accepted text here has the value -1, so an expected -1 always means the fallback. Both
    // ends of the 32-bit range parse, and one step beyond falls back instead of wrapping. The last
    // text is a superscript one in UTF-8, which is no decimal digit.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"0", 0},          {"42", 42},       {"+7", 7},        {"-12", -12},         {"007", 7},
        {"2147483647", 2147483647},          {"-2147483648", -2147483648},
        {"2147483648", -1}, {"-2147483649", -1}, {"99999999999999999999", -1},
        {"", -1},          {"-", -1},        {"+", -1},        {" 5", -1},           {"5 ", -1},
        {"1.5", -1},       {"0x10", -1},     {"$10", -1},      {"12a", -1},          {"--1", -1},
        {"+-1", -1},       {"\xC2\xB9", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(strToIntDef(c.text, -1), c.expected) << '"' << c.text << '"';
}

TEST(AtomicFile, ReplacesWholeFileAndLeavesNoTemporary) {
    TempDir dir;
    const auto target = dir / "out.xml";
    writeBytes(target, "old content");
    ASSERT_TRUE(writeFileAtomic(target, "new"));
    EXPECT_EQ(readBytes(target), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFile, FailedWriteKeepsOldContentAndReportsWhy) {
    TempDir dir;
    const auto target = dir / "out.xml";
    writeBytes(target, "old content");
    injectWriteFault(WriteFault{WriteStep::Write, ENOSPC, 5});
    const Status s = writeFileAtomic(target, "a much longer new content");
    // Cleared before the first ASSERT: a failing ASSERT leaves the test at once, and a fault still
    // set could reach later tests.
    injectWriteFault(std::nullopt);
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().find("out.xml"), std::string::npos);
    EXPECT_EQ(readBytes(target), "old content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFile, MissingFolderOrFolderAsTargetIsAnError) {
    TempDir dir;
    EXPECT_FALSE(writeFileAtomic(dir / "no-such-folder/x.xml", "x"));
    std::filesystem::create_directory(dir / "sub");
    EXPECT_FALSE(writeFileAtomic(dir / "sub", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
    std::string out;
    EXPECT_FALSE(readWholeFile(dir / "sub", out));
    EXPECT_FALSE(readWholeFile(dir / "missing", out));
}

TEST(Xml, FirstElementIsTheRootWhateverItsName) {
    TempDir dir;
    // The default stands in only for an absent element: <b/> gives an empty text, a root without b
    // gives "def". Blanks inside the element are kept.
    const struct {
        const char* content;
        const char* expected;
    } cases[] = {
        {"<a><b> x </b></a>", " x "},
        {"<other><b>y</b></other>", "y"},
        {"<?xml version=\"1.0\"?><a><b>z</b></a>", "z"},
        {"<!-- c --><a><b>z</b></a>", "z"},
        {"<a><b/></a>", ""},
        {"<a><c>z</c></a>", "def"},
        {"  \n<a><b>w</b></a>", "w"},
    };
    for (const auto& c : cases) {
        writeBytes(dir / "f.xml", c.content);
        pugi::xml_document doc;
        ASSERT_TRUE(xml::load(doc, dir / "f.xml")) << c.content;
        EXPECT_EQ(xml::childText(xml::root(doc), "b", "def"), c.expected) << c.content;
    }
    writeBytes(dir / "f.xml", "<a><b>unclosed</a>");
    pugi::xml_document doc;
    EXPECT_FALSE(xml::load(doc, dir / "f.xml"));
}
