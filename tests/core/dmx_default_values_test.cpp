/*
 * Checks the page of DMX default values against real files in a temporary folder: how many
 * channels it shows, what it loads and saves, and which values it accepts. The channel count comes
 * from ParGen.xml in the same folder as the page's own file, and it is taken up on load, so a test
 * writes ParGen.xml first and then loads. That count decides how many rows the grid has and how
 * many are saved. The helpers build both files from small pieces, so that a saved file can be
 * compared byte for byte.
 */
#include "TablePageTesting.h"
#include "TempDir.h"
#include "i18n/TextTable.h"
#include "pages/variants/DmxDefaultValues.h"

#include <gtest/gtest.h>

#include <string>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::test;
using D = DmxDefaultValues;

namespace {

// The element goes in as it stands, so a case can leave it out, leave it empty or give it a bad
// value while the rest of the file stays well-formed.
void writeChannels(const TempDir& dir, const std::string& element) {
    writeBytes(dir / "ParGen.xml", "<Par_Gen><BACnet_IP1>192</BACnet_IP1>" + element + "</Par_Gen><!--SW_VERSION = 1.107-->");
}

// Each row carries its own channel number as value and description, so a shifted row shows up at
// once. The loop stops before first + count: rows(4, 2) gives 2, 3, 4 and 5.
std::string rows(int count, int first = 1) {
    std::string out;
    for (int i = first; i < first + count; ++i)
        out += "<Row Default_Value=\"" + std::to_string(i) + "\" Mnemonic=\"ch" + std::to_string(i) + "\"/>";
    return out;
}

std::string file(const std::string& body) { return "<DMX_Default_Values>" + body + "</DMX_Default_Values>"; }

} // namespace

// 512 is both the upper limit and the fallback: whatever is not a plain whole number from 1 to 512
// gives 512, including " 16" with its leading blank and 99999999999, which does not fit a 32-bit
// int.
TEST(DmxDefaultValues, ChannelCountFromParGen) {
    const std::pair<const char*, int> cases[] = {
        {"<DMX_Num_Channels>16</DMX_Num_Channels>", 16},
        {"<DMX_Num_Channels>1</DMX_Num_Channels>", 1},
        {"<DMX_Num_Channels>512</DMX_Num_Channels>", 512},
        {"", 512},
        {"<DMX_Num_Channels>0</DMX_Num_Channels>", 512},
        {"<DMX_Num_Channels>-3</DMX_Num_Channels>", 512},
        {"<DMX_Num_Channels>513</DMX_Num_Channels>", 512},
        {"<DMX_Num_Channels>99999999999</DMX_Num_Channels>", 512},
        {"<DMX_Num_Channels>sixteen</DMX_Num_Channels>", 512},
        {"<DMX_Num_Channels> 16</DMX_Num_Channels>", 512},
        {"<DMX_Num_Channels/>", 512},
    };
    for (const auto& [element, count] : cases) {
        TempDir dir;
        writeChannels(dir, element);
        EXPECT_EQ(D::channelCount(dir / "ParGen.xml"), count) << element;
    }
    TempDir dir;
    EXPECT_EQ(D::channelCount(dir / "ParGen.xml"), 512) << "no ParGen.xml";
    // The count of 16 is valid, but the root is never closed, so the value must not be used.
    writeBytes(dir / "ParGen.xml", "<Par_Gen><DMX_Num_Channels>16</DMX_Num_Channels>");
    EXPECT_EQ(D::channelCount(dir / "ParGen.xml"), 512) << "not well-formed";
}

TEST(DmxDefaultValues, TheProjectsChannelCountSetsTheRowsAndRowsBeyondItAreLeftOut) {
    TempDir dir;
    const auto dmx = dir / "DMX_Default_Values.xml";

    // No file at all: 512 channels at "0", and OK writes all of them.
    D page;
    ASSERT_TRUE(page.load(dmx));
    EXPECT_EQ(page.channels(), 512);
    EXPECT_EQ(page.grid(0).text(512, D::Channel), "512");
    EXPECT_EQ(page.grid(0).text(512, D::DefaultValue), "0");
    EXPECT_EQ(page.Controllo_dati(), std::nullopt);
    ASSERT_TRUE(page.save(dmx));
    const std::string all = readBytes(dmx);
    EXPECT_TRUE(all.starts_with("<DMX_Default_Values><Row Default_Value=\"0\" Mnemonic=\"\"/>")) << all.substr(0, 80);
    EXPECT_TRUE(all.ends_with("<Row Default_Value=\"0\" Mnemonic=\"\"/></DMX_Default_Values>")) << "no version comment";
    EXPECT_TRUE(D{}.load(dmx)) << "a file of 512 rows reads back without a word";

    // 16 channels and a file of 20 rows: the first 16 are shown, without complaint.
    writeChannels(dir, "<DMX_Num_Channels>16</DMX_Num_Channels>");
    writeBytes(dmx, file(rows(20)));
    // The same page object is loaded again, so this also shows that the count of 512 from the
    // first load does not stick.
    ASSERT_TRUE(page.load(dmx));
    EXPECT_EQ(page.channels(), 16);
    // Row 0 is the heading, so 16 channels make 17 rows, and a row's index equals its channel
    // number.
    EXPECT_EQ(page.grid(0).rowCount(), 17);
    EXPECT_EQ(page.grid(0).text(16, D::DefaultValue), "16");
    EXPECT_EQ(page.grid(0).text(16, D::Mnemonic), "ch16");
    ASSERT_TRUE(page.save(dmx));
    // Saving writes just the rows shown: 17 to 20 are gone from the file afterwards.
    EXPECT_EQ(readBytes(dmx), file(rows(16)));

    // Back at 512 on the same page: the rows the file lacks show "0" and no description.
    writeChannels(dir, "");
    // Only Row elements count as channels; the comment and the loose text between them do not. The
    // first row has no value, and rows(4, 2) fills channels 2 to 5, so channel 6 is the first
    // without a row.
    writeBytes(dmx, file("<Row Mnemonic=\"no value\"/><!-- c -->text" + rows(4, 2)));
    ASSERT_TRUE(page.load(dmx));
    EXPECT_EQ(page.channels(), 512);
    EXPECT_EQ(page.grid(0).text(1, D::DefaultValue), "0");
    EXPECT_EQ(page.grid(0).text(1, D::Mnemonic), "no value");
    EXPECT_EQ(page.grid(0).text(5, D::DefaultValue), "5");
    EXPECT_EQ(page.grid(0).text(6, D::DefaultValue), "0");
    EXPECT_EQ(page.grid(0).text(6, D::Mnemonic), "");
    EXPECT_EQ(page.grid(0).text(512, D::Channel), "512");
    EXPECT_EQ(page.droppedRow(0), std::nullopt);
}

TEST(DmxDefaultValues, EveryChannelIsChecked) {
    const std::pair<const char*, bool> cases[] = {
        {"0", true}, {"255", true}, {"256", false}, {"-1", false}, {"", false}, {" 1", false}, {"x", false},
    };
    for (const auto& [value, passes] : cases) {
        // A page that was never loaded already has 512 channels with acceptable values, so the
        // verdict depends on row 512 alone. An empty text means that the check passed.
        D page;
        page.grid(0).setText(1, D::Mnemonic, "first");
        page.grid(0).setText(512, D::DefaultValue, value);
        EXPECT_EQ(checkText(page), passes ? "" : "Error row 512!! Default Value must be between 0 and 255")
            << "'" << value << "'";
    }
}
