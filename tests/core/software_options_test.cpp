/*
 * Checks the version comparison and the language folder listing from their public functions alone,
 * with no window and no network. Version texts become plain integers first, and a server's answer
 * is then judged against the program's own number. The language tests build real files in a
 * temporary folder, because type, write permission and links decide what is listed. The sorted
 * list then feeds the paging functions, which count pages and slots from 1.
 */
#include "TempDir.h"
#include "app/LanguageList.h"
#include "app/VersionCheck.h"

#include <gtest/gtest.h>

using namespace telvari;

// The first of the five characters counts thousands and the last three are added: "1.108" gives 1
// * 1000 + 108 = 1108. In "10.05" the skipped character is the 0, so ".05" is left where three
// digits must stand and the result is -1.
TEST(VersionCheck, VersionTextToNumber) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"1.107", 1107},
        {"VER. 1.108", 1108},
        {"VER.    1.108  ", 1108},   // blanks after the first one are trimmed away
        {"VER. 1.108 beta", 1108},   // only the first five characters count
        {"VER. 1,108", 1108},        // the second character is skipped, whatever it is
        {"VER. 2.0", -1},            // too short
        {"VER. 10.05", -1},          // the point lands among the digits
        {"VER. 1.10", -1},
        {"VER. a.bcd", -1},
        {"VER. $.123", -1},          // no hexadecimal or other integer spellings
        {"VER. 1. 07", -1},
        {"VER.\t1.108", -1},         // only a blank separates the word
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Conv_Version(c.text), c.expected) << '"' << c.text << '"';
}

TEST(VersionCheck, ServerAnswerAgainstOwnVersion) {
    const struct {
        const char* answer;
        bool newer;
    } cases[] = {
        {"VER. 1.108", true},
        {"  VER. 9.999\r\n", true},
        {"ver. 2.000", true},        // letter case of the word does not matter
        {"VER. 1.107", false},
        {"VER. 1.106", false},
        {"VER. 0.000", false},
        {"ver. 0.000", false},
        {"", false},
        {" \r\n\t", false},
        {"VER. 2.0", false},
        {"VER. 10.05", false},
        {"<html><body>Not found</body></html>", false},
    };
    // Only a strictly greater number is newer: 1108 beats 1107, 1107 itself does not. An answer
    // that cannot be read counts as not newer, so an error page from the server never announces an
    // update.
    for (const auto& c : cases) EXPECT_EQ(isNewerVersion(c.answer, "1.107"), c.newer) << '"' << c.answer << '"';
    // An own version that cannot be read never reports a newer one.
    EXPECT_FALSE(isNewerVersion("VER. 9.999", "1.1"));
}

// The base address comes without a closing slash, since each path brings its own. The spelling of
// the paths differs in letter case and is compared exactly.
TEST(VersionCheck, Addresses) {
    EXPECT_EQ(versionQueryTarget(), "/home/download/GetversionSW.asp?nomesw=KV41508");
    EXPECT_EQ(downloadPageUrl("http://127.0.0.1:8080"), "http://127.0.0.1:8080/Home/download/download.asp#KH41508");
    EXPECT_EQ(homePageUrl("https://h.example"), "https://h.example/HOME/default.asp?frompg=KV41508");
}

// The extension must be ".lng" in small letters with a name before it, so "Shout.LNG" and the bare
// ".lng" drop out.
TEST(LanguageList, OnlyWritableLngFilesSortedIgnoringCase) {
    TempDir dir;
    for (const char* name : {"Zulu.lng", "alpha.lng", "Beta.lng", "beta.lng", "notes.txt", "Italiano.lng.bak",
                             "Shout.LNG", ".lng", "DefaultFlag.bmp", "Locked.lng"})
        writeBytes(dir / name, "STR0 = x\n");
    // Without any write bit the file can still be read, yet it must not be listed.
    std::filesystem::permissions(dir / "Locked.lng", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read);
    std::filesystem::create_directory(dir / "Folder.lng");
    // A link is judged by its target: this one reaches a writable file and is listed, the next one
    // reaches nothing and is not.
    std::filesystem::create_symlink(dir / "Zulu.lng", dir / "Linked.lng");
    std::filesystem::create_symlink(dir / "gone", dir / "Dangling.lng");

    // "Beta.lng" and "beta.lng" are equal when case is ignored, so the capital goes first to keep
    // the order independent of how the folder is read.
    const std::vector<std::string> expected = {"alpha.lng", "Beta.lng", "beta.lng", "Linked.lng", "Zulu.lng"};
    EXPECT_EQ(listLanguageFiles(dir.path()), expected);
    EXPECT_TRUE(listLanguageFiles(dir / "missing").empty());
}

TEST(LanguageList, PagesOfSix) {
    std::vector<std::string> seven;
    for (const char* n : {"A", "B", "C", "D", "E", "F", "G"}) seven.push_back(std::string(n) + ".lng");

    const LanguagePage first = languagePage(seven, 1);
    EXPECT_EQ(first.pageCount, 2);
    EXPECT_FALSE(first.prevVisible);
    EXPECT_TRUE(first.nextVisible);
    EXPECT_EQ(first.names, (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));

    const LanguagePage second = languagePage(seven, 2);
    EXPECT_EQ(second.pageCount, 2);
    EXPECT_TRUE(second.prevVisible);
    EXPECT_FALSE(second.nextVisible);
    EXPECT_EQ(second.names, std::vector<std::string>{"G"});

    // Exactly six names fill one page; a count of size / 6 + 1 would wrongly offer an empty second
    // page.
    const std::vector<std::string> six(seven.begin(), seven.end() - 1);
    EXPECT_EQ(languagePage(six, 1).pageCount, 1);
    EXPECT_FALSE(languagePage(six, 1).nextVisible);
    EXPECT_EQ(languagePage(six, 1).names.size(), 6u);

    // No language file at all: page 1 of 0, Next stays visible and leads nowhere.
    const LanguagePage none = languagePage({}, 1);
    EXPECT_EQ(none.pageCount, 0);
    EXPECT_TRUE(none.nextVisible);
    EXPECT_FALSE(none.prevVisible);
    EXPECT_TRUE(none.names.empty());
    EXPECT_EQ(nextLanguagePage(1, 0), 1);

    EXPECT_EQ(nextLanguagePage(1, 2), 2);
    EXPECT_EQ(nextLanguagePage(2, 2), 2);
    EXPECT_EQ(previousLanguagePage(2), 1);
    EXPECT_EQ(previousLanguagePage(1), 1);

    // Page 2, slot 1 is index (2 - 1) * 6 + 0 = 6, the seventh file.
    EXPECT_EQ(languageInSlot(seven, 2, 1), "G");
    EXPECT_EQ(languageInSlot(seven, 1, 6), "F");
    EXPECT_EQ(languageInSlot(seven, 2, 2), "");
    // Slot 7 of page 1 would also compute index 6 and find "G", so the slot must be held to six
    // and not only to the length of the list.
    EXPECT_EQ(languageInSlot(seven, 1, 7), "");
    EXPECT_EQ(languageInSlot(seven, 0, 1), "");
}

TEST(LanguageList, FlagPictures) {
    TempDir dir;
    // The folder fills up step by step, and only pictures that exist are returned: none, then the
    // default, then the language's own ahead of the default.
    EXPECT_TRUE(flagPictures(dir.path(), "Italiano").empty());
    writeBytes(dir / "DefaultFlag.bmp", "BM");
    EXPECT_EQ(flagPictures(dir.path(), "Italiano"), std::vector{dir / "DefaultFlag.bmp"});
    writeBytes(dir / "Italiano.bmp", "BM");
    EXPECT_EQ(flagPictures(dir.path(), "Italiano"), (std::vector{dir / "Italiano.bmp", dir / "DefaultFlag.bmp"}));
    // A folder of the flag's name is no picture.
    std::filesystem::create_directory(dir / "Deutsch.bmp");
    EXPECT_EQ(flagPictures(dir.path(), "Deutsch"), std::vector{dir / "DefaultFlag.bmp"});
}
