#include "pages/variants/DmxDefaultValues.h"

#include "common/IntConv.h"
#include "common/Xml.h"
#include "pages/pargen/ParGen.h"

namespace telvari::variants {

namespace {

using D = DmxDefaultValues;

// clang-format off
constexpr ColumnDef kColumns[D::kColumns] = {
    {.header = 1304, .width = 100, .editor = editor::kNumbers},
    {.header = 1305, .width = 100, .attribute = "Default_Value", .whenMissing = "0", .initial = "0"},
    {.header = 1306, .width = 250, .attribute = "Mnemonic", .whenMissing = ""},
};

// Every channel is in the list and tested; there is no Enable, no row button and no cell
// helper.
constexpr GridDef kGrids[] = {
    {.name = "ACG_DMX_Def_Val", .rows = D::kMaxChannels, .columns = kColumns, .errorPrefix = 1307},
};
constexpr PageDef kPage{.file = ProjectFile::DmxDefaultValues, .captionText = 1300, .root = "DMX_Default_Values",
                        .rowElement = "Row", .grids = kGrids};
// clang-format on

} // namespace

DmxDefaultValues::DmxDefaultValues() : TablePage(kPage) {}

int DmxDefaultValues::channelCount(const std::filesystem::path& parGenFile) {
    // A ParGen.xml that cannot be read gives the most channels: the page then shows every
    // row of its own file rather than hiding some. The Set Communication page names the fault.
    pugi::xml_document doc;
    bool present = false;
    if (!xml::loadIfPresent(doc, parGenFile, present) || !present) return kMaxChannels;
    const std::optional<int> n = strToInt(xml::childText(xml::root(doc), "DMX_Num_Channels", ""));
    return n && *n >= 1 && *n <= kMaxChannels ? *n : kMaxChannels;
}

std::optional<int> DmxDefaultValues::rowsChosenAtLoad(std::size_t, const std::filesystem::path& file) const {
    return channelCount(file.parent_path() / pargen::kFileName);
}

void DmxDefaultValues::check(CheckRun& run) const {
    checkRows(run, 0, [this](RowCheck& c) {
        if (!intInRange(grid(0).text(c.row(), DefaultValue), 0, 255)) c.fail({1308}, DefaultValue);
    });
}

} // namespace telvari::variants
