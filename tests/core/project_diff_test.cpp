/*
 * Checks how two versions of a configuration are compared: project folders, single page files with
 * their history copies, and compiled images, in either order. Most tests build a base project
 * through the real page models, copy it, change a few cells and compare the list of differences in
 * full, including its order. A project set against an image is compiled first, so those
 * differences name image blocks and fields instead of page cells. The last tests cover damaged and
 * unsuitable inputs, where a refusal has to come with a message and without differences.
 */
#include "TempDir.h"

#include "history/ProjectDiff.h"
#include "i18n/TextTable.h"
#include "image/BankCompiler.h"
#include "image/ImageLayout.h"
#include "tables/ProjectTables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace telvari::history {
// Must live in the namespace of Difference, because GoogleTest finds PrintTo by argument-dependent
// lookup; otherwise a failed comparison would not print in this readable form.
void PrintTo(const Difference& d, std::ostream* os) {
    *os << d.file << ' ' << d.grid << ' ' << d.row << ' ' << d.column << ": \"" << d.oldValue << "\" -> \"" << d.newValue
        << '"';
}
} // namespace telvari::history

namespace {

namespace fs = std::filesystem;
using telvari::history::Difference;
using telvari::history::diffPaths;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// One cell of a project's grid, set through its page as the window sets it and saved as OK saves.
struct CellEdit {
    // `grid` and `column` are the internal names that the differences report too, not the titles
    // on screen. Rows count from 1, and a check box takes "Y" or "N" as its value.
    std::string file, grid;
    int row;
    std::string column, value;
};

const telvari::TextTable& texts() {
    // Built once on first use and then shared, as every page that edit() opens needs the texts.
    static const telvari::TextTable t = [] {
        telvari::TextTable table;
        table.Set_Default_Texts();
        return table;
    }();
    return t;
}

// Applies the edits one at a time, opening and saving the page for each, so a later edit of the
// same file builds on the earlier ones. The folder may be new: a page whose file is not there yet
// is opened as well, which is how kBase creates a project from nothing.
void edit(const fs::path& project, const std::vector<CellEdit>& edits) {
    fs::create_directories(project);
    for (const CellEdit& e : edits) {
        telvari::Status loaded;
        const auto page = telvari::tables::openPage(project, e.file, texts(), loaded);
        // The page pointer is tested before the load status, so an unknown file name and a file
        // that fails to load both end the helper here.
        ASSERT_TRUE(page && loaded) << e.file << ": " << loaded.error();
        bool found = false;
        for (telvari::tables::PageGrid& g : page->tables()) {
            if (g.name != e.grid) continue;
            for (const telvari::tables::TableColumn& c : g.table.columns) {
                if (c.key != e.column) continue;
                telvari::Grid& grid = *g.table.grid;
                // Check boxes hold a state and not a text, so any value other than "Y" takes the
                // tick away.
                if (grid.editor(c.col) == telvari::CellEditor::CheckBox)
                    grid.setChecked(e.row, c.col, e.value == "Y");
                else
                    grid.setText(e.row, c.col, e.value);
                found = true;
            }
        }
        // A mistyped grid or column would otherwise change nothing, and the test would then
        // compare two equal projects.
        ASSERT_TRUE(found) << e.grid << " " << e.column;
        ASSERT_TRUE(page->save()) << e.file;
    }
}

// Copies subfolders too, so a project's .history folder goes along, and replaces files that the
// target already has.
void copyProject(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

constexpr const char* kRules = "DALI2_Access.xml";
constexpr const char* kRuleGrid = "DALI2_SetAccess_Rules";
constexpr const char* kFunctionGrid = "DALI2_Functions_Rules";
constexpr const char* kModbus = "ModbusTCPM_SetAccess.xml";

// Two rules and a function, and a Modbus read row: the project each change starts from.
const std::vector<CellEdit> kBase = {
    {kRules, kRuleGrid, 1, "DeviceSensor", "Device"}, {kRules, kRuleGrid, 1, "Position", "5"},
    {kRules, kRuleGrid, 2, "DeviceSensor", "Sensor"}, {kRules, kRuleGrid, 2, "Position", "6"},
    {kRules, kFunctionGrid, 1, "Function", "Toggle"},
    {kModbus, "Modbus_Read", 1, "IP_Address", "10.0.0.9"}, {kModbus, "Modbus_Read", 1, "Port", "502"},
    {"DALI_Access.xml", "DALI_Access", 1, "Min_Max_Value", "Y"},
};

// One change to the base project and the differences it must give, in the order they are reported:
// by row, and within a row by column.
struct ChangeCase {
    const char* name;
    std::vector<CellEdit> change;
    std::vector<Difference> expected;
};
// Prints the case by its name when a test fails, in place of a dump of its bytes.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class PageChanges : public testing::TestWithParam<ChangeCase> {};

// Side "b" is a copy of "a" before the change, so whatever differs comes from the change alone.
// The matcher wants exactly the expected entries in that order, and none at all for the case
// "nothing".
TEST_P(PageChanges, ShowCellByCell) {
    TempDir dir;
    edit(dir / "a", kBase);
    copyProject(dir / "a", dir / "b");
    edit(dir / "b", GetParam().change);
    const auto result = diffPaths(dir / "a", dir / "b");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_THAT(result.differences, ElementsAreArray(GetParam().expected));
}

// The last argument turns each case's name into the test's name, so the names must be unique and
// made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    ProjectDiff, PageChanges,
    testing::Values(
        ChangeCase{"nothing", {}, {}},
        ChangeCase{"cell", {{kRules, kRuleGrid, 2, "Position", "9"}}, {{kRules, kRuleGrid, 2, "Position", "6", "9"}}},
        ChangeCase{"rule_switched_off",
                   {{kRules, kRuleGrid, 1, "Enable", "N"}},
                   {{kRules, kRuleGrid, 1, "Enable", "Y", "N"}}},
        // An added row gives its filled cells against nothing; its empty ones are not news.
        ChangeCase{"function_added",
                   {{kRules, kFunctionGrid, 2, "Function", "Dim Up"}, {kRules, kFunctionGrid, 2, "Mnemonic", "up"}},
                   {{kRules, kFunctionGrid, 2, "Function", "", "Dim Up"},
                    {kRules, kFunctionGrid, 2, "Mnemonic", "", "up"}}},
        // A removed rule: its ticked Enable goes with it, though an empty row keeps one.
        ChangeCase{"rule_removed",
                   {{kRules, kRuleGrid, 2, "DeviceSensor", ""}, {kRules, kRuleGrid, 2, "Position", ""}},
                   {{kRules, kRuleGrid, 2, "Enable", "Y", ""},
                    {kRules, kRuleGrid, 2, "DeviceSensor", "Sensor", ""},
                    {kRules, kRuleGrid, 2, "Position", "6", ""}}},
        // Rows are matched by number, as rules and Next Function name them: a moved rule
        // changes both rows.
        ChangeCase{"rules_swapped",
                   {{kRules, kRuleGrid, 1, "DeviceSensor", "Sensor"}, {kRules, kRuleGrid, 1, "Position", "6"},
                    {kRules, kRuleGrid, 2, "DeviceSensor", "Device"}, {kRules, kRuleGrid, 2, "Position", "5"}},
                   {{kRules, kRuleGrid, 1, "DeviceSensor", "Device", "Sensor"},
                    {kRules, kRuleGrid, 1, "Position", "5", "6"},
                    {kRules, kRuleGrid, 2, "DeviceSensor", "Sensor", "Device"},
                    {kRules, kRuleGrid, 2, "Position", "6", "5"}}},
        // The device table has a row per device, whether the file was there or not.
        ChangeCase{"device_enabled",
                   {{"DALI_Access.xml", "DALI_Access", 4, "Enable", "Y"}},
                   {{"DALI_Access.xml", "DALI_Access", 4, "Enable", "N", "Y"}}},
        ChangeCase{"table_page_cell",
                   {{kModbus, "Modbus_Read", 1, "Port", "503"}},
                   {{kModbus, "Modbus_Read", 1, "Port", "502", "503"}}},
        // A new row of a table page: its check boxes as a new row holds them, too.
        ChangeCase{"second_grid_of_a_table_page",
                   {{kModbus, "Modbus_Write", 1, "IP_Address", "10.0.0.8"}},
                   {{kModbus, "Modbus_Write", 1, "Enable", "", "Y"},
                    {kModbus, "Modbus_Write", 1, "IP_Address", "", "10.0.0.8"},
                    {kModbus, "Modbus_Write", 1, "OnChange", "", "N"},
                    {kModbus, "Modbus_Write", 1, "OnCMD", "", "N"}}}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(ProjectDiff, ParGenKeysAndAPageOnOneSideOnly) {
    TempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    // Only two keys are written here, yet 28 differences are expected below: the keys missing from
    // the file count with their defaults once the page exists on one side.
    writeBytes(dir / "b" / "ParGen.xml", "<Par_Gen><BACnet_PORT>47809</BACnet_PORT><BACnet_Type>1</BACnet_Type></Par_Gen>");
    // A page file present on one side only: every key against nothing, the defaults included.
    auto result = diffPaths(dir / "a", dir / "b");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.differences.size(), 28u);
    // These values belong to no grid, so the grid name is empty and the row is 0.
    EXPECT_THAT(result.differences, testing::Contains(Difference{"ParGen.xml", "", 0, "BACnet_PORT", "", "47809"}));

    // Now both sides have the page. Side "a" leaves out BACnet_Type, which is read as its default
    // "0" and so differs from "1"; keys left out on both sides have equal defaults and disappear
    // from the list.
    writeBytes(dir / "a" / "ParGen.xml", "<Par_Gen><BACnet_PORT>47808</BACnet_PORT></Par_Gen>");
    result = diffPaths(dir / "a", dir / "b");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_THAT(result.differences, ElementsAre(Difference{"ParGen.xml", "", 0, "BACnet_PORT", "47808", "47809"},
                                                Difference{"ParGen.xml", "", 0, "BACnet_Type", "0", "1"}));
}

// A history copy is the page's file name followed by a time stamp and, where needed, a counter
// such as "-2".
TEST(ProjectDiff, HistoryCopyAgainstItsFileAndIgnoredInAProject) {
    TempDir dir;
    const fs::path project = dir / "p";
    edit(project, kBase);
    fs::create_directories(project / ".history");
    const fs::path copy = project / ".history" / "DALI2_Access.xml.20261215T093012.250Z-2";
    fs::copy_file(project / kRules, copy);
    // Changed after the copy was taken, so the copy still holds position 5 and the file holds 7.
    edit(project, {{kRules, kRuleGrid, 1, "Position", "7"}});

    auto result = diffPaths(copy, project / kRules);
    ASSERT_TRUE(result.ok()) << result.error;
    // The difference names the page file and not the copy, although the old value was read from
    // the copy.
    EXPECT_THAT(result.differences, ElementsAre(Difference{kRules, kRuleGrid, 1, "Position", "5", "7"}));

    // A project's readers never look into its history.
    copyProject(project, dir / "q");
    // This content would make the comparison fail if anything tried to read it as a page.
    writeBytes(dir / "q" / ".history" / "ParGen.xml.20261215T093012.250Z", "not even XML");
    result = diffPaths(project, dir / "q");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_THAT(result.differences, IsEmpty());
}

TEST(ProjectDiff, PageOfAFileName) {
    // Each entry is a file name and the page it belongs to, empty for none. A stamp needs the dot
    // before it, all six digits of the time and, if a dash follows, at least one digit: "-12" is
    // accepted, a bare "-" is not. The part before the stamp must itself be a known page, and a
    // stamp at the front does not count.
    const std::pair<const char*, const char*> cases[] = {
        {"ParGen.xml", "ParGen.xml"},
        {"DALI2_Access.xml.20261215T093012.250Z", "DALI2_Access.xml"},
        {"DALI2_Access.xml.20261215T093012.250Z-12", "DALI2_Access.xml"},
        {"KNX_SetAccess.xml.20261215T093012.250Z", "KNX_SetAccess.xml"},
        {"DALI2_Access.xml.20261215T093012.250Z-", ""},
        {"DALI2_Access.xml.20261215T0930.250Z", ""},
        {"DALI2_Access.xml20261215T093012.250Z", ""},
        {"Other.xml.20261215T093012.250Z", ""},
        {"20261215T093012.250Z-10.0.0.5.xml", ""},
        {"ModbusM_SetAccess.xml", ""}, // no page reads it
    };
    for (const auto& [name, page] : cases) EXPECT_EQ(telvari::history::pageFileOf(name), page) << name;
}

// Whichever side is the image, the first argument gives the old values and the second the new
// ones.
TEST(ProjectDiff, ProjectAgainstImageInEitherOrder) {
    TempDir dir;
    const fs::path project = dir / "p";
    edit(project, kBase);
    telvari::image::BankCompiler compiler;
    ASSERT_TRUE(compiler.Build_Bank(project));
    const fs::path image = dir / "loaded.bin";
    ASSERT_TRUE(compiler.saveTo(image));

    // The image the project compiles to is the image it was loaded as.
    auto result = diffPaths(project, image);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_THAT(result.differences, IsEmpty());

    // A rule's position: the rule's slot, the general block's count of positions in use
    // and its checksum.
    edit(project, {{kRules, kRuleGrid, 2, "Position", "9"}});
    result = diffPaths(image, project);
    ASSERT_TRUE(result.ok()) << result.error;
    // The count is the highest position in use plus one: 6 gives 7, and 9 gives 10. The checksum
    // grows by the same 3, from 5058 to 5061. The fields come in the order of the blocks, general
    // before rules.
    EXPECT_THAT(result.differences, ElementsAre(Difference{"bank.bin", "general", 0, "position_count", "7", "10"},
                                                Difference{"bank.bin", "general", 0, "checksum", "5058", "5061"},
                                                Difference{"bank.bin", "rules", 2, "position", "6", "9"}));
    result = diffPaths(project, image);
    // With the sides exchanged the same rule field is found with its two values exchanged.
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_THAT(result.differences, testing::Contains(Difference{"bank.bin", "rules", 2, "position", "9", "6"}));

    // A function the device would lose, by its number and decoded names.
    copyProject(project, dir / "q");
    // Only the copy in "q" loses the function, and its image is the second argument, so the name
    // stands as the old value and the new one is empty.
    edit(dir / "q", {{kRules, kFunctionGrid, 1, "Function", ""}});
    ASSERT_TRUE(compiler.Build_Bank(dir / "q"));
    ASSERT_TRUE(compiler.saveTo(dir / "q.bin"));
    result = diffPaths(project, dir / "q.bin");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_THAT(result.differences, testing::Contains(Difference{"bank.bin", "functions", 1, "function", "Toggle", ""}));
}

TEST(ProjectDiff, TwoImagesAndADamagedOne) {
    TempDir dir;
    edit(dir / "p", kBase);
    telvari::image::BankCompiler compiler;
    ASSERT_TRUE(compiler.Build_Bank(dir / "p"));
    ASSERT_TRUE(compiler.saveTo(dir / "a.bin"));
    // An image compared with itself goes through the same reading and must give nothing.
    EXPECT_THAT(diffPaths(dir / "a.bin", dir / "a.bin").differences, IsEmpty());

    // A byte of the device name changed in transit, the checksum left as it was.
    std::string bytes = readBytes(dir / "a.bin");
    // Decodes `bytes` as they are at the moment of the call. The cast is needed because the file
    // was read into a string while the decoder takes unsigned bytes.
    const auto decoded = [&] {
        telvari::image::DecodedImage d;
        EXPECT_TRUE(telvari::image::decodeImage(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, d));
        return d;
    };
    // Kept in a variable because the iterator found next points into its list of fields.
    const telvari::image::DecodedImage before = decoded();
    const auto name = std::find_if(before.general.begin(), before.general.end(),
                                   [](const auto& f) { return f.name == "device_name"; });
    ASSERT_NE(name, before.general.end());
    // A field's offset counts from the start of the general block, so the block's own offset is
    // added to get the place in the file.
    bytes[telvari::image::kGeneralOffset + name->offset] = 'X';
    writeBytes(dir / "damaged.bin", bytes);

    // A wrong checksum is not a reason to refuse the image: it is shown as a difference, so the
    // changed field can be seen beside it. The stored checksum value did not change, hence
    // checksum_holds and no entry for checksum itself. For the name only the column is matched, as
    // its text is of no interest here.
    const auto result = diffPaths(dir / "p", dir / "damaged.bin");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_THAT(result.differences,
                ElementsAre(testing::Field(&Difference::column, "device_name"),
                            Difference{"bank.bin", "general", 0, "checksum_holds", "yes", "no"}));
}

TEST(ProjectDiff, RefusesWhatCannotBeReadOrCompared) {
    TempDir dir;
    // One good project serves all the cases. The broken ones are copies with a single file
    // spoiled, so each refusal can be traced to that file.
    edit(dir / "p", kBase);
    copyProject(dir / "p", dir / "broken");
    writeBytes(dir / "broken" / kModbus, "<ModbusTCPM_SetAccess><Modbus_Read>");
    writeBytes(dir / "short.bin", "too short");
    telvari::image::BankCompiler compiler;
    ASSERT_TRUE(compiler.Build_Bank(dir / "p"));
    ASSERT_TRUE(compiler.saveTo(dir / "p.bin"));
    copyProject(dir / "p", dir / "dali-broken");
    // Spoils the rules in a folder of its own, for the case where a project has to be compiled
    // before it can be set against an image.
    writeBytes(dir / "dali-broken" / kRules, "<DALI2_Access>");
    writeBytes(dir / "notes.txt", "x");
    const fs::path rules = dir / "p" / kRules, modbus = dir / "p" / kModbus;

    // The first group mixes kinds that have no common form, such as a project and a single page
    // file. The rules file against the short image is refused for its kind, before the image's
    // size matters. The later cases have kinds that fit but contents that cannot be read or
    // compiled.
    const struct {
        fs::path a, b;
        const char* says;
    } cases[] = {
        {dir / "p", dir / "missing", "no such file or folder"},
        {dir / "p", rules, "cannot be compared"},
        {rules, dir / "p", "cannot be compared"},
        {rules, dir / "short.bin", "cannot be compared"},
        {rules, modbus, "only two versions of the same project file"},
        {dir / "notes.txt", dir / "notes.txt", "neither a project folder"},
        {dir / "p", dir / "broken", "not well-formed"},
        {dir / "p", dir / "short.bin", "10496 bytes"},
        {dir / "p.bin", dir / "dali-broken", "cannot be compiled into a configuration image:\n"},
    };
    for (const auto& c : cases) {
        const auto result = diffPaths(c.a, c.b);
        // Only a telling part of each message is matched, so the paths and details around it are
        // free to vary.
        EXPECT_THAT(result.error, testing::HasSubstr(c.says)) << c.a << " " << c.b;
        // A refusal must not leave a partial list that could be taken for a result.
        EXPECT_THAT(result.differences, IsEmpty());
    }
}

} // namespace
