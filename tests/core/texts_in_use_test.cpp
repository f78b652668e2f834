#include "TempDir.h"
#include "app/Shell.h"
#include "i18n/TextTable.h"
#include "i18n/TextsInUse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace fs = std::filesystem;
using namespace telvari;

namespace {

// Messages the configurator adds of its own; their English texts arrive with the
// features that show them.
bool isAddedMessage(int i) { return i >= 2661 && i <= 2684; }

std::vector<fs::path> shippedLanguageFiles() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(TELVARI_LANGUAGE_DIR))
        if (e.is_regular_file() && e.path().extension() == ".lng") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The printf conversions of a text in order ("%s", "%d", ...): the code fills them in that
// order, so a translation must keep each one and their sequence.
std::string placeholders(std::string_view text) {
    std::string out;
    for (std::size_t at = text.find('%'); at != std::string_view::npos && at + 1 < text.size();
         at = text.find('%', at + 2))
        out += text.substr(at, 2);
    return out;
}

} // namespace

TEST(TextsInUse, RangesNameOnlyTextsThatExist) {
    TextTable defaults;
    defaults.Set_Default_Texts();
    for (const TextRange& r : textRangesInUse()) {
        ASSERT_LE(r.first, r.last) << r.window;
        ASSERT_TRUE(TextTable::isIndex(r.first) && TextTable::isIndex(r.last) &&
                    (r.first >= TextTable::kAddedFirst) == (r.last >= TextTable::kAddedFirst))
            << r.window;
        for (int i = r.first; i <= r.last; ++i)
            if (!isAddedMessage(i)) {
                EXPECT_NE(defaults[i], " ") << r.window << " lists the blank index " << i;
            }
    }

    const std::vector<int> inUse = textIndicesInUse();
    EXPECT_TRUE(std::is_sorted(inUse.begin(), inUse.end()));
    EXPECT_EQ(std::adjacent_find(inUse.begin(), inUse.end()), inUse.end());
    const std::set<int> set(inUse.begin(), inUse.end());
    for (const int shown : {0, 9, 26, 110, 207, 304, 318, 466, 590, 673, 763, 837, 902, 1216, 1293, 2519, 2566})
        EXPECT_TRUE(set.count(shown)) << shown;
    // Step buttons, pages and the scan box of other variants stay hidden in this one.
    for (const int hidden : {27, 38, 1000, 1100, 1290, 1291, 1400, 1905, 2600, 2660}) EXPECT_FALSE(set.count(hidden)) << hidden;
}

TEST(TextsInUse, MissingAreTheIndicesInUseNoLineSets) {
    const std::vector<int> inUse = textIndicesInUse();
    std::string all;
    for (const int i : inUse) all += "STR" + std::to_string(i) + " = x\r\n";
    EXPECT_TRUE(missingTexts(all).empty());
    EXPECT_EQ(missingTexts(""), inUse);

    // Lines the reader ignores set nothing; a later line for an index still counts.
    std::string without = "heading line\n";
    for (const int i : inUse) {
        if (i == 18) without += "STR18 =\n";
        else if (i == 19) without += "STR19 = /#/ to do\n";
        else if (i == 306) without += "STR306 = \xC2\xB6 / \xC2\xB6\n";
        else if (i == 2566) without += "str2566 = x\n";
        else if (i == 600) without += "; STR600 = x\nSTR600 = later\n";
        else without += "STR" + std::to_string(i) + " = x\n";
    }
    EXPECT_EQ(missingTexts(without), (std::vector<int>{18, 19, 2566}));
}

TEST(TextsInUse, FileThatCannotBeReadSaysWhy) {
    TempDir dir;
    std::vector<int> missing{1};
    const Status s = missingTexts(dir / "Absent.lng", missing);
    EXPECT_FALSE(s);
    EXPECT_NE(s.error().find("Absent.lng"), std::string::npos);
}

// Every shipped language sets every text in use, and nothing the code joins or fills
// in is lost on the way: the %s and %d placeholders in their order, and the blanks at
// either end.
TEST(ShippedLanguages, CompleteAndKeepPlaceholdersAndBlanks) {
    const std::vector<fs::path> files = shippedLanguageFiles();
    ASSERT_GE(files.size(), 3u);
    TextTable english;
    english.Set_Default_Texts();
    const std::vector<int> inUse = textIndicesInUse();
    const std::set<int> inUseSet(inUse.begin(), inUse.end());

    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::string bytes = readBytes(file);
        const std::string text = decodeText(bytes);
        EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << "undecodable bytes";

        std::vector<int> missing;
        ASSERT_TRUE(missingTexts(file, missing));
        EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first " << missing.front();

        std::set<int> seen;
        for (const int i : languageTextIndices(text)) {
            EXPECT_TRUE(inUseSet.count(i)) << "sets " << i << ", which no window of this variant shows";
            EXPECT_TRUE(seen.insert(i).second) << i << " set twice";
        }

        TextTable t;
        t.Set_Default_Texts();
        applyLanguageText(t, text);
        for (const int i : inUse) {
            const std::string& en = english[i];
            const std::string& tr = t[i];
            if (en == " " || tr.empty()) {
                ADD_FAILURE() << i << " is empty";
                continue;
            }
            EXPECT_EQ(placeholders(tr), placeholders(en)) << i << ": " << tr;
            // A blank the English text has at an end is where the code joins another text;
            // a translation may add one (" umstellen?"), never drop one.
            if (en.front() == ' ') {
                EXPECT_EQ(tr.front(), ' ') << i << ": [" << tr << "]";
            }
            if (en.back() == ' ') {
                EXPECT_EQ(tr.back(), ' ') << i << ": [" << tr << "]";
            }
        }
    }
}

// A language whose name is not ASCII is found, loaded and remembered like any other.
TEST(ShippedLanguages, NonAsciiNameLoadsAndIsRemembered) {
    TempDir dir;
    Shell shell(dir.path());
    ASSERT_TRUE(shell.startUp());
    for (const fs::path& file : shippedLanguageFiles()) fs::copy_file(file, shell.languageFolder / file.filename());
    shell.settings.language = "Fran\xC3\xA7" "ais";
    ASSERT_TRUE(shell.saveSettings());

    Shell next(dir.path());
    ASSERT_TRUE(next.startUp());
    EXPECT_EQ(next.settings.language, "Fran\xC3\xA7" "ais");
    EXPECT_EQ(next.texts[0], "D\xC3\xA9" "but");
    EXPECT_EQ(next.texts[317], " \xC3\xA0 la langue ");
}

// Each shipped language has its flag, and the neutral picture is there for any other;
// all are plain Windows bitmaps of the slot's flag size.
TEST(ShippedLanguages, EveryLanguageHasItsFlag) {
    std::vector<fs::path> pictures{fs::path(TELVARI_LANGUAGE_DIR) / "DefaultFlag.bmp"};
    for (fs::path file : shippedLanguageFiles()) pictures.push_back(file.replace_extension(".bmp"));
    for (const fs::path& picture : pictures) {
        SCOPED_TRACE(picture.filename().string());
        const std::string bmp = readBytes(picture);
        ASSERT_GE(bmp.size(), 54u);
        const auto u32 = [&](std::size_t at) {
            return static_cast<unsigned char>(bmp[at]) | static_cast<unsigned char>(bmp[at + 1]) << 8 |
                   static_cast<unsigned char>(bmp[at + 2]) << 16 | static_cast<unsigned>(static_cast<unsigned char>(bmp[at + 3])) << 24;
        };
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_EQ(u32(2), bmp.size());
        EXPECT_EQ(u32(18), 48u);
        EXPECT_EQ(u32(22), 32u);
    }
}
