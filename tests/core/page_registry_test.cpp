#include "TablePageTesting.h"
#include "TempDir.h"
#include "pages/ProjectCheck.h"
#include "pages/variants/PageRegistry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::test;

namespace {

const VariantStep& step(std::string_view button) {
    for (const VariantStep& s : variantSteps())
        if (s.button.name == button) return s;
    throw std::out_of_range(std::string(button));
}

} // namespace

// The project check takes its pages from the registry: a broken file of every registered page
// is reported under that file, in the order of the steps, and no two steps share a button
// or a file.
TEST(PageRegistry, CheckWalksEveryRegisteredPageUnderItsOwnFile) {
    TempDir dir;
    std::set<std::string> buttons;
    std::vector<std::string> expected;
    for (const VariantStep& s : variantSteps()) {
        EXPECT_TRUE(buttons.insert(s.button.name).second) << s.button.name;
        if (!s.page) continue;
        const std::string file = s.page()->definition().fileName();
        EXPECT_FALSE(std::filesystem::exists(dir / file)) << "two pages keep " << file;
        std::ofstream(dir / file) << "<unclosed";
        expected.push_back(file);
    }
    std::vector<std::string> reported;
    for (const PageProblem& p : checkProject(dir.path(), englishTexts())) reported.push_back(p.fileName);
    EXPECT_EQ(reported, expected);
}

// The BACnet client page is 1305 wide only where its window, frame included, fits in the
// screen's available width, and 1000 elsewhere; a page without a narrow width keeps its own.
TEST(PageRegistry, NarrowWidthWhereTheFramedWindowDoesNotFit) {
    const PageWindow& bacnet = step("Btn_Set_BACnet_Access").window;
    const struct {
        int frame, available, width;
    } cases[] = {
        {0, 1280, 1000}, {10, 1280, 1000}, // the 1280-pixel screen, which cut the wide page
        {0, 1305, 1305}, {1, 1305, 1000},  {10, 1315, 1305}, {10, 1314, 1000},
        {8, 1366, 1305}, {8, 1920, 1305},  {0, 1024, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bacnet.clientWidth(c.frame, c.available), c.width) << c.frame << " " << c.available;
    const PageWindow& pdo = step("Btn_PDO_CANopen").window;
    EXPECT_EQ(pdo.clientWidth(10, 640), 798);
}
