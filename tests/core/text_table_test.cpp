/*
 * Checks the table of interface texts: its English defaults, how the lines and encodings of a
 * language file become entries, and which language a Shell ends up with. Most tests take a fresh
 * table from defaults(), run text through applyLanguageText and compare one entry or the whole
 * table. Raw bytes pass through decodeText first, which turns them into the UTF-8 that the line
 * reader works on. The LoadLanguage tests go the whole way through a Shell in a temporary folder,
 * started before language files are put into its languageFolder.
 */
#include "TempDir.h"
#include "app/Shell.h"
#include "i18n/TextTable.h"

#include <gtest/gtest.h>

#include <span>

using namespace telvari;

namespace {

// The whole literal, NUL bytes included.
template <std::size_t N> std::string raw(const char (&bytes)[N]) { return std::string(bytes, N - 1); }

// Returned by value, so a test can spoil its own table and still compare it with a second,
// untouched one.
TextTable defaults() {
    TextTable t;
    t.Set_Default_Texts();
    return t;
}

} // namespace

TEST(TextTableDefaults, SizeBlanksAndTextsWhoseBlanksMatter) {
    const TextTable t = defaults();
    // size() counts the main range 0 to 2699 only. The added entries, such as 10000, can be read
    // by index but are not part of this number.
    ASSERT_EQ(t.size(), 2700);
    EXPECT_EQ(t[18], "Error! Project not Valid");
    EXPECT_EQ(t[9], "None Configuration Opened ");
    EXPECT_EQ(t[11], "Opened Configuration of the Converter : ");
    EXPECT_EQ(t[304], "Selected Language : ");
    EXPECT_EQ(t[305], "Page ");
    EXPECT_EQ(t[306], " / ");
    EXPECT_EQ(t[317], " to ");
    EXPECT_EQ(t[481], " BACnet ");
    EXPECT_EQ(t[2], "Step 2");
    EXPECT_EQ(t[673], "DALI ID Device 63");
    EXPECT_EQ(t[1500], " ");
    EXPECT_EQ(t[2699], " ");
    // -1 and 2700 lie just outside the main range, 9999 just below the added one and 10700 just
    // past it, so an index in the gap between the ranges must throw as well.
    for (const int none : {-1, 2700, 9999, 10700}) EXPECT_THROW((void)t[none], std::out_of_range) << none;
    // A blank entry still holds one space, as 1500 and 2699 do above; an empty string would mean
    // an index without a default.
    for (const int i : TextTable::indices()) EXPECT_FALSE(t[i].empty()) << i;
}

// Both default lists are ascending (the lookup of one default searches them), each within
// its range, and the table and the lookup agree on every index.
TEST(TextTableDefaults, BothRangesAscendingAndLookedUpAlike) {
    const TextTable t = defaults();
    // Ranges are half-open: end is the first index that no longer belongs to the list.
    const struct {
        std::span<const std::pair<int, const char*>> list;
        int first, end;
    } lists[] = {{englishDefaults(), 0, TextTable::kSize}, {addedDefaults(), TextTable::kAddedFirst, TextTable::kAddedEnd}};
    for (const auto& l : lists) {
        // Starts one below the range, so that its first index passes the strictly-greater check.
        int previous = l.first - 1;
        for (const auto& [index, text] : l.list) {
            EXPECT_GT(index, previous) << "out of order or listed twice";
            EXPECT_TRUE(index >= l.first && index < l.end) << index;
            previous = index;
        }
    }
    const std::vector<int> all = TextTable::indices();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(TextTable::kSize + TextTable::kAddedCount));
    // indices() gives the main range first and the added one straight after it, so position kSize
    // already holds the first added index.
    EXPECT_EQ(all[TextTable::kSize], TextTable::kAddedFirst);
    EXPECT_EQ(all.back(), TextTable::kAddedEnd - 1);
    for (const int i : all) EXPECT_EQ(t[i], englishDefault(i)) << i;
}

TEST(LanguageFile, LinesToEntries) {
    // The number ends one character before the '=': "STR18=Error" loses its 8 and sets entry 1,
    // and "STR5=Error" has no digit left and sets nothing. That character may be a blank, a tab or
    // a two-byte pilcrow (C2 B6). In the value, a pilcrow protects the blanks next to it and ends
    // the text, so a lone one sets an empty text, while a value with nothing in it keeps the
    // default.
    const struct {
        const char* line;
        int index;
        const char* expected; // nullptr: the entry keeps its default
    } cases[] = {
        {"STR18 = Error! Project not Valid!", 18, "Error! Project not Valid!"},
        {"STR18 =Changed", 18, "Changed"},
        {" \t STR18 = Changed", 18, "Changed"},
        {"STR18\t= Changed", 18, "Changed"},
        {"STR18=Error", 1, "Error"},
        {"STR5=Error", 5, nullptr},
        {"STR18\xC2\xB6= Changed", 18, "Changed"},
        {"str18 = x", 18, nullptr},
        {"STR18 x", 18, nullptr},
        {"STR2700 = x", 2699, nullptr},
        {"STR9999 = x", 2699, nullptr},
        {"STR10000 = added", 10000, "added"},
        {"STR10699 = \xC2\xB6 last added \xC2\xB6", 10699, " last added "},
        {"STR10700 = x", 10699, nullptr},
        {"STR2699 = last", 2699, "last"},
        {"STR0 = first", 0, "first"},
        {"STR-1 = x", 1, nullptr},
        {"STR+3 = plus", 3, "plus"},
        {"STRx9 = x", 9, nullptr},
        {"STR18 =", 18, nullptr},
        {"STR18 =    ", 18, nullptr},
        {"STR18 = Close /#/ old text", 18, "Close"},
        {"STR18 = /#/ note", 18, nullptr},
        {"STR9 = None Configuration Opened \xC2\xB6", 9, "None Configuration Opened "},
        {"STR306 = \xC2\xB6 / \xC2\xB6", 306, " / "},
        {"STR12 = \xC2\xB6", 12, ""},
        {"STR12 = \xC2\xB6\xC2\xB6 tail", 12, ""},
        {"STR12 = a\xC2\xB6 b", 12, "a"},
        {"STR20 = a=b", 20, "a=b"},
        {"STR20 = x\xC2\xB6 /#/ y", 20, "x"},
        {"STR99999999999999999999 = x", 0, nullptr},
        {"; STR18 = x", 18, nullptr},
        {"STR 18 = spaced", 18, "spaced"},
        {"STR18 = \xC3\xA9t\xC3\xA9", 18, "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases) {
        TextTable t = defaults();
        const std::string before = t[c.index];
        applyLanguageText(t, c.line);
        EXPECT_EQ(t[c.index], c.expected ? std::string(c.expected) : before) << c.line;
        // An ignored line must leave the whole table alone. Comparing only c.index would miss a
        // text that landed elsewhere, and for a line such as STR2700 that index is just a
        // neighbour, since 2700 itself cannot be read.
        if (!c.expected) {
            EXPECT_EQ(t.all(), defaults().all()) << c.line;
        }
    }
}

TEST(LanguageFile, LineEndsAndLaterLinesWin) {
    for (const char* sep : {"\r\n", "\n", "\r"}) {
        TextTable t = defaults();
        // The doubled separator makes an empty line, which must neither set anything nor stop the
        // reading before the second STR1.
        applyLanguageText(t, std::string("STR1 = a") + sep + "STR2 = b" + sep + sep + "STR1 = c" + sep);
        EXPECT_EQ(t[1], "c");
        EXPECT_EQ(t[2], "b");
    }
}

TEST(LanguageFile, EncodingsAreDecodedToUtf8) {
    const std::string e_acute = "\xC3\xA9"; // U+00E9
    // Without a mark, bytes that are valid UTF-8 are taken as such and others as Windows-1252,
    // where E9 is an e acute and 80 the euro sign. The UTF-16 rows need raw(), because a plain
    // conversion would stop at the first NUL, and their literals are split before the 1 because
    // "\01" would be read as a single octal escape.
    const struct {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"utf8", "STR1 = caf\xC3\xA9", "caf" + e_acute},
        {"utf8 bom", "\xEF\xBB\xBFSTR1 = caf\xC3\xA9", "caf" + e_acute},
        {"cp1252", "STR1 = caf\xE9 \x80", "caf" + e_acute + " \xE2\x82\xAC"},
        {"cp1252 undefined byte", "STR1 = a\x81z", "a\xEF\xBF\xBDz"},
        {"utf16le", raw("\xFF\xFES\0T\0R\0" "1\0 \0=\0 \0\xE9\0\r\0\n\0"), e_acute},
        {"utf16be", raw("\xFE\xFF\0S\0T\0R\0" "1\0 \0=\0 \0\xE9"), e_acute},
        {"utf16le odd tail", raw("\xFF\xFES\0T\0R\0" "1\0 \0=\0 \0x\0y"), "x"},
        {"utf16le lone surrogate", raw("\xFF\xFES\0T\0R\0" "1\0 \0=\0 \0\x00\xD8x\0"), "\xEF\xBF\xBDx"},
        {"nul bytes", raw("STR1 = a\0b\0"), raw("a\0b")},
        // After a UTF-8 mark, whatever is not UTF-8 becomes U+FFFD, byte by byte.
        {"utf8 bom, beyond U+10FFFF", "\xEF\xBB\xBFSTR1 = a\xF4\x90\x80\x80z",
         "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},
        {"utf8 bom, 5-byte form", "\xEF\xBB\xBFSTR1 = \xF8\x88\x80\x80\x80",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"utf8 bom, overlong and surrogate", "\xEF\xBB\xBFSTR1 = \xC0\xAF\xED\xA0\x80\xC3\xA9",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" + e_acute},
    };
    for (const auto& c : cases) {
        TextTable t = defaults();
        applyLanguageText(t, decodeText(c.bytes));
        EXPECT_EQ(t[1], c.expected) << c.name;
    }
}

TEST(LanguageFile, GarbageNeverCrashesAndLongLinesWork) {
    std::string garbage;
    // 7919 is odd, so each run of 256 steps yields every byte value once, in the same sequence on
    // each run. The largest product, about 1.58 thousand million, still fits an int.
    for (int i = 0; i < 200000; ++i) garbage += static_cast<char>((i * 7919) % 256);
    TextTable t = defaults();
    applyLanguageText(t, decodeText(garbage));
    EXPECT_EQ(t.size(), 2700);

    const std::string longText(1 << 20, 'x');
    applyLanguageText(t, "STR7 = " + longText);
    EXPECT_EQ(t[7], longText);
}

TEST(LanguageFile, UnreadableFileLeavesTableAndSaysWhy) {
    TempDir dir;
    TextTable t = defaults();
    // A folder with the file's name exists but cannot be read as a file, which gives a read
    // failure without relying on access rights.
    std::filesystem::create_directory(dir / "Folder.lng");
    const Status s = Read_Language_File(t, dir / "Folder.lng");
    EXPECT_FALSE(s);
    EXPECT_NE(s.error().find("Folder.lng"), std::string::npos);
    EXPECT_EQ(t.all(), defaults().all());
}

TEST(LanguageFile, TemplateReadsBackExactlyTheDefaults) {
    TextTable t;
    t.Set_Default_Texts();
    // Without this, an index the template leaves out would still hold its default and the
    // comparison would pass. Single-blank entries have to survive the round trip too.
    for (const int i : TextTable::indices()) t.set(i, "overwritten");
    applyLanguageText(t, decodeText(languageTemplate()));
    EXPECT_EQ(t.all(), defaults().all());
}

TEST(LoadLanguage, ChoosesFileThenEnglishThenDefaults) {
    TempDir dir;
    Shell shell(dir.path());
    ASSERT_TRUE(shell.startUp());
    writeBytes(shell.languageFolder / "Italiano.lng", "STR18 = Errore\n");
    const struct {
        const char* language;
        bool englishFile;
        const char* text18;
        const char* languageAfter;
    } cases[] = {
        {"Italiano", false, "Errore", "Italiano"},
        {"Deutsch", false, "Error! Project not Valid", "English"},
        {"Deutsch", true, "Custom English", "English"},
        {"../LANGUAGE/Italiano", false, "Error! Project not Valid", "English"},
        {"..", true, "Custom English", "English"},
        {"", false, "Error! Project not Valid", "English"},
    };
    for (const auto& c : cases) {
        // The English file of an earlier case would otherwise still be found. Removing a file that
        // is not there is no error.
        std::filesystem::remove(shell.languageFolder / "English.lng");
        if (c.englishFile) writeBytes(shell.languageFolder / "English.lng", "STR18 = Custom English\n");
        shell.settings.language = c.language;
        // Falling back counts as success; only the stored language name, changed to English, shows
        // that the wanted file was not used. A name with path parts falls back as well, even
        // though Italiano.lng is in the folder.
        EXPECT_TRUE(shell.Load_Language()) << c.language;
        EXPECT_EQ(shell.texts[18], c.text18) << c.language;
        EXPECT_EQ(shell.settings.language, c.languageAfter) << c.language;
    }
}

TEST(LoadLanguage, LanguageOverDefaultsNeverOverAnotherLanguage) {
    TempDir dir;
    Shell shell(dir.path());
    ASSERT_TRUE(shell.startUp());
    writeBytes(shell.languageFolder / "A.lng", "STR18 = A18\nSTR19 = A19\n");
    writeBytes(shell.languageFolder / "B.lng", "STR18 = B18\n");
    shell.settings.language = "A";
    shell.Load_Language();
    shell.settings.language = "B";
    shell.Load_Language();
    EXPECT_EQ(shell.texts[18], "B18");
    // B.lng has no line for 19, so the text left by A must have gone back to its default before B
    // was applied.
    EXPECT_EQ(shell.texts[19], "New Version Available. Click Here for more Details");
}

TEST(FormatText, ReplacesPercentDInOrder) {
    EXPECT_EQ(formatText("Row %d, column %d", {3, -4}), "Row 3, column -4");
    // Surplus numbers are dropped, and in the next case a %d without a number stays in the text as
    // it is.
    EXPECT_EQ(formatText("%d and %d", {1, 2, 3}), "1 and 2");
    EXPECT_EQ(formatText("no numbers %d", {}), "no numbers %d");
}
