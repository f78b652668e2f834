/*
 * Checks the behaviour that table pages share, by means of a small page described entirely by
 * constant tables. Loading resets the page and then fills rows from XML by position, while saving
 * writes rows up to the first blank key. The check walk stops at that same row, and so do the
 * ASCII test and the search for rows that a save would drop. The end of the list therefore has to
 * mean the same thing in all of them. One test repeats the dropped-row search on the real pages.
 */
#include "TablePageTesting.h"
#include "TempDir.h"
#include "i18n/TextTable.h"
#include "pages/variants/BACnetAccess.h"
#include "pages/variants/CanFrames.h"
#include "pages/variants/CanopenPdo.h"
#include "pages/variants/CanopenSdo.h"
#include "pages/variants/KnxAccess.h"
#include "pages/variants/ModbusTcpMaster.h"
#include "pages/variants/SnmpTrap.h"
#include "pages/variants/TablePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace telvari;
using namespace telvari::variants;
using namespace telvari::test;

namespace {

// A small page of two grids: "Items" with a section, a hidden column in the middle, a
// required and a defaulted attribute, and an Enable column; "Extras" without an enable
// column. Texts are plain table indices whose defaults the test reads back.
constexpr CellEditor kCheck = CellEditor::DataCheckBox;
// The position in this array is the column number used throughout: 0 row number, 1 Enable, 2 Key,
// 3 Secret, 4 Value, 5 Note. An attribute without whenMissing, here Key, is required; the others
// take that text when a file lacks them. initial applies on reset and is independent of it, and
// savedAs replaces the cell's text on saving.
constexpr ColumnDef kItemColumns[] = {
    {.header = 1108, .editor = CellEditor::ReadOnly},
    {.header = 1109, .editor = kCheck, .attribute = "Enable", .whenMissing = "Y", .initial = "Y"},
    {.header = 1110, .attribute = "Key"},
    {.header = 1131, .editor = kCheck, .hidden = true, .attribute = "Secret", .whenMissing = "N", .savedAs = "N"},
    {.header = 1111, .attribute = "Value", .whenMissing = "7"},
    {.header = 1121, .attribute = "Note", .whenMissing = ""},
};
constexpr ColumnDef kExtraColumns[] = {
    {.header = 1122, .editor = CellEditor::ReadOnly},
    {.header = 1124, .attribute = "Key"},
};
// Items has 3 rows and its key in column 2; Extras has 2 rows and its key in column 1. An empty
// enable rule leaves every row switched on.
constexpr GridDef kGrids[] = {
    {"Items", "TS_Items", 1106, "Items", 3, kItemColumns, 2, {.column = 1, .trim = true, .ignoreCase = true}, false,
     1161, 1138},
    {"Extras", "TS_Extras", 1107, "Extras", 2, kExtraColumns, 1, {}, true, 1161, 1138},
};
// The fifth entry is written as a comment after the root element on saving.
constexpr PageDef kPageDef{ProjectFile::ModbusTcpMasterSetAccess, 1100, "Root", "row", "SW_VERSION = 9.9", kGrids};

// The check fails a row whose Value is not "ok" with text 1144, bound 42 and suffix 2050.
class SmallPage final : public TablePage {
public:
    SmallPage() : TablePage(kPageDef) {}
    void check(CheckRun& run) const override {
        // checkRows chooses the rows, so the test inside sees only those that are switched on and
        // lie above the first blank key. The last argument of fail is the column at fault.
        checkRows(run, 0, [this](RowCheck& c) {
            if (grid(0).text(c.row(), 4) != "ok") c.fail({1144, 42, 2050}, 4);
        });
    }
};

using Cells = std::vector<std::string>;

// Keeps the page with the outcome of its load and the path that error messages quote.
struct Loaded {
    SmallPage page;
    Status status;
    std::string file;
};

void loadBody(Loaded& l, const TempDir& dir, const std::string& body) {
    const auto file = dir / "page.xml";
    writeBytes(file, body);
    l.file = file.string();
    l.status = l.page.load(file);
}

} // namespace

TEST(TablePage, ResetNumbersRowsAndSetsInitialValues) {
    SmallPage p;
    EXPECT_EQ(p.grid(0).text(3, 0), "3");
    // cells leaves out the row number, so five texts stand for columns 1 to 5. Secret is empty
    // here and not "N", since its "N" is only for a file that lacks the attribute.
    EXPECT_EQ(cells(p.grid(0), 2), (Cells{"Y", "", "", "", ""}));
    EXPECT_TRUE(p.grid(0).hidden(3));
    EXPECT_FALSE(p.grid(0).hidden(4));
    EXPECT_EQ(cells(p.grid(1), 1), (Cells{""}));
}

TEST(TablePage, LoadsRowsByPositionWithTheDefaultsOfMissingAttributes) {
    TempDir dir;
    Loaded l;
    // Any element is a row, whatever its name; comments and text between rows are not. The
    // root is the first node whatever its name.
    loadBody(l, dir, R"(<Other><Items>
  <row Key="a" Note="n1" Enable="N" Secret="Y" Value="1"/>
  <!-- a comment -->
  <entry Key="b"/>
  text
  <row Key="" Value="" Enable=" y "/>
</Items><Extras><x Key="k"/></Extras></Other>)");
    ASSERT_TRUE(l.status) << l.status.error();
    const Grid& g = l.page.grid(0);
    EXPECT_EQ(cells(g, 1), (Cells{"N", "a", "Y", "1", "n1"}));
    EXPECT_EQ(cells(g, 2), (Cells{"Y", "b", "N", "7", ""})) << "defaults of Enable, Secret and Value; Note is empty";
    // Value is present but empty, so it stays empty and does not become 7. The blanks around "y"
    // are kept too, as trimming is left to the enable rule.
    EXPECT_EQ(cells(g, 3), (Cells{" y ", "", "N", "", ""})) << "stored texts are taken as they stand";
    EXPECT_EQ(cells(l.page.grid(1), 1), (Cells{"k"}));
}

TEST(TablePage, UnreadableFilesLoadWhatTheyCanAndSayWhere) {
    const TextTable t = englishTexts();
    // items1 and items2 are the first two rows of Items and extras1 the first row of Extras, which
    // together show how far the reading got.
    struct Case {
        const char* name;
        std::string body;
        std::string message; // "%f" stands for the file's path
        Cells items1, items2, extras1;
    };
    const Case cases[] = {
        // A required attribute missing: reading stops at that row, which is left as reset.
        {"required attribute missing",
         R"(<Root><Items><row Key="a" Note="1"/><row Note="2"/><row Key="c" Note="3"/></Items><Extras><row Key="k"/></Extras></Root>)",
         "\"%f\": row 2 of Items has no attribute Key", {"Y", "a", "N", "7", "1"}, {"Y", "", "", "", ""}, {""}},
        // More rows than the grid: the first ones are shown, the other grid still loads.
        {"too many rows",
         R"(<Root><Items><row Key="a" Note=""/><row Key="b" Note=""/><row Key="c" Note=""/><row Key="d" Note=""/></Items><Extras><row Key="k"/></Extras></Root>)",
         "\"%f\" holds 4 rows in Items, more than the 3 this page can hold; the rows beyond are not shown",
         {"Y", "a", "N", "7", ""}, {"Y", "b", "N", "7", ""}, {"k"}},
        {"section missing", R"(<Root><Extras><row Key="k"/></Extras></Root>)", "\"%f\" has no element Items",
         {"Y", "", "", "", ""}, {"Y", "", "", "", ""}, {"k"}},
        {"comment ahead of an empty root", "<!-- a comment --><Root/>", "\"%f\" has no element Items", {"Y", "", "", "", ""},
         {"Y", "", "", "", ""}, {""}},
    };
    // A missing key ends the whole load, so Extras stays at its reset even though the file has a
    // row for it. Too many rows or a missing section do not stop it, and Extras is still read.
    // When both sections are missing, the first one is reported.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Loaded l;
        loadBody(l, dir, c.body);
        // The status is false although part of the file is already in the grids, so a false status
        // does not mean an unchanged page.
        ASSERT_FALSE(l.status);
        std::string expected = c.message;
        expected.replace(expected.find("%f"), 2, l.file);
        EXPECT_EQ(l.status.text(t), expected);
        EXPECT_EQ(cells(l.page.grid(0), 1), c.items1);
        EXPECT_EQ(cells(l.page.grid(0), 2), c.items2);
        EXPECT_EQ(cells(l.page.grid(1), 1), c.extras1);
    }
}

TEST(TablePage, LoadingStartsFromTheResetEveryTime) {
    TempDir dir;
    SmallPage p;
    // Typed cells in both grids prove that the reset comes before the file is looked at, since
    // here there is no file to overwrite them.
    p.grid(0).setText(1, 2, "typed");
    p.grid(1).setText(2, 1, "typed");
    EXPECT_TRUE(p.load(dir / "missing.xml")) << "a missing file is no error";
    EXPECT_EQ(cells(p.grid(0), 1), (Cells{"Y", "", "", "", ""}));
    EXPECT_EQ(cells(p.grid(1), 2), (Cells{""}));
}

TEST(TablePage, SavesUpToTheFirstBlankKeyAndReadsBackTheSame) {
    TempDir dir;
    SmallPage p;
    Grid& g = p.grid(0);
    // The third key is a single blank, which counts as empty and ends the list, so the 9 and
    // "lost" must not reach the file. Secret is "Y" in the first row to show that its fixed "N" is
    // written instead.
    const Cells rows[] = {{"N", "a", "Y", "1", "x & y"}, {"Y", "b", "", "", ""}, {"Y", " ", "", "9", "lost"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) g.setText(r + 1, c + 1, rows[r][static_cast<std::size_t>(c)]);
    p.grid(1).setText(1, 1, "k");
    const auto file = dir / "page.xml";
    ASSERT_TRUE(p.save(file));
    // Switched-off rows are written; the hidden column is written as its fixed value.
    EXPECT_EQ(readBytes(file),
              "<Root><Items>"
              "<row Enable=\"N\" Key=\"a\" Secret=\"N\" Value=\"1\" Note=\"x &amp; y\"/>"
              "<row Enable=\"Y\" Key=\"b\" Secret=\"N\" Value=\"\" Note=\"\"/>"
              "</Items><Extras><row Key=\"k\"/></Extras></Root><!--SW_VERSION = 9.9-->");

    // A fresh page makes sure the cells come from the file and are not left over.
    SmallPage back;
    ASSERT_TRUE(back.load(file));
    EXPECT_EQ(cells(back.grid(0), 1), (Cells{"N", "a", "N", "1", "x & y"}));
    // Value was written as an empty attribute and not left out; otherwise it would come back as
    // its default 7.
    EXPECT_EQ(cells(back.grid(0), 2), (Cells{"Y", "b", "N", "", ""}));
    // The row that was not saved comes back at its initial values, with Enable at "Y".
    EXPECT_EQ(cells(back.grid(0), 3), (Cells{"Y", "", "", "", ""}));
}

TEST(TablePage, EnableRules) {
    struct Case {
        EnableRule rule;
        const char* text;
        bool on;
    };
    const Case cases[] = {
        {{.column = 1}, "Y", true},
        {{.column = 1}, " Y", false},
        {{.column = 1}, "y", false},
        {{.column = 1, .trim = true}, " Y\t", true},
        {{.column = 1, .trim = true}, "y", false},
        {{.column = 1, .ignoreCase = true}, "y", true},
        {{.column = 1, .ignoreCase = true}, "y ", false},
        {{.column = 1, .trim = true, .ignoreCase = true}, " y ", true},
        {{.column = 1, .trim = true, .ignoreCase = true}, "N", false},
        {{.column = 1, .trim = true, .ignoreCase = true}, "", false},
        {{}, "N", true},
    };
    for (const Case& c : cases) {
        // One row is enough, and its only text column serves as key and enable column at once.
        const GridDef grids[] = {{"G", nullptr, -1, nullptr, 1, kExtraColumns, 1, c.rule, false, 1161, 1138}};
        const PageDef def{ProjectFile::ModbusTcpMasterSetAccess, 1100, "Root", "row", nullptr, grids};
        // grids and def are declared ahead of the page in the same block, so they outlive it.
        struct Page final : TablePage {
            using TablePage::TablePage;
            void check(CheckRun&) const override {}
        } page(def);
        page.grid(0).setText(1, 1, c.text);
        // Without trim, a blank on either side switches the row off, and without ignoreCase only a
        // capital "Y" counts. A rule that names no column ignores the text, so even "N" is on.
        EXPECT_EQ(page.switchedOn(0, 1), c.on) << "rule trim=" << c.rule.trim << " case=" << c.rule.ignoreCase
                                               << " column=" << c.rule.column << " text '" << c.text << "'";
    }
}

TEST(TablePage, CheckWalkerSkipsSwitchedOffRowsAndStopsAtTheFirstBlankKey) {
    const TextTable t = englishTexts();
    SmallPage p;
    Grid& g = p.grid(0);
    g.setText(1, 2, "a");
    g.setText(1, 4, "ok");
    g.setText(2, 2, "b");
    g.setText(2, 1, "n"); // switched off: not tested
    // Row 2 has an empty Value that would fail the check, so no message proves that the row was
    // skipped.
    EXPECT_EQ(p.Controllo_dati(), std::nullopt);
    // Trimmed and with case ignored this is a yes, so the same empty Value is now reported.
    g.setText(2, 1, " y");
    const std::optional<CheckMessage> m = p.Controllo_dati();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->row, 2);
    EXPECT_EQ(m->format(t), "Error row 2!! [Modbus Read] NPoint must be between 1 and 42 or None");
    // Without its key row 2 ends the walk, though it is still switched on, and row 3 is not
    // reached despite its key and its failing Value.
    g.setText(2, 2, "");
    g.setText(3, 2, "c"); // below the end of the list: neither tested nor saved
    EXPECT_EQ(p.Controllo_dati(), std::nullopt);
}

TEST(TablePage, RowsBelowTheEndOfTheListAreNamedBeforeTheyAreDropped) {
    const TextTable t = englishTexts();
    SmallPage p;
    Grid& g = p.grid(0);
    // Row 1 is the whole list: row 2 has no key and ends it, so whatever is typed from there on
    // would be dropped.
    g.setText(1, 2, "a");
    g.setText(3, 1, "N"); // a check box only: nothing to lose
    EXPECT_EQ(p.droppedRow(0), std::nullopt);
    g.setText(3, 3, "Y"); // a hidden check box neither
    EXPECT_EQ(p.droppedRow(0), std::nullopt);
    g.setText(3, 5, "note");
    // The first number is the filled row that would be lost, the second the row whose blank key
    // ends the list.
    ASSERT_EQ(p.droppedRow(0), (DroppedRow{3, 2}));
    EXPECT_EQ(p.droppedQuestion(0, *p.droppedRow(0), t),
              "Modbus Read - Row 3 is filled but lies below row 2, whose Slave IP Address is empty. Rows are saved only "
              "up to the first empty Slave IP Address, so row 3 and the rows after it would be lost. Save without them?");
    // The row that ends the list is lost as well when it holds more than its check boxes,
    // and it comes first.
    g.setText(2, 4, "7");
    // Both numbers are equal when the ending row itself holds the cells, and this selects the
    // other wording of the question.
    ASSERT_EQ(p.droppedRow(0), (DroppedRow{2, 2}));
    EXPECT_EQ(p.droppedQuestion(0, *p.droppedRow(0), t),
              "Modbus Read - Row 2 has filled cells but its Slave IP Address is empty. Rows are saved only up to the "
              "first empty Slave IP Address, so row 2 and the rows after it would be lost. Save without them?");
}

// Every table page with a key: a blank key row that holds typed cells is named itself, a row at
// its initial values is not, and a filled row below the end is named as before.
template <typename Page>
void expectDroppedRowsNamed(const char* name) {
    const TextTable t = englishTexts();
    // Each grid gets a new page, so that cells typed for one grid cannot affect the next.
    for (std::size_t g = 0; g < Page().gridCount(); ++g) {
        Page page;
        page.setTexts(t);
        const int key = page.keyColumn(g);
        // A grid without a key column has no end of list, so nothing in it can be dropped this
        // way.
        if (key < 0) continue;
        const Grid& cells = page.grid(g);
        SCOPED_TRACE(std::string(name) + " grid " + page.gridDef(g).name);
        EXPECT_EQ(page.droppedRow(g), std::nullopt) << "a page at its initial values has nothing to lose";

        // The first column a user types into, other than the key; hidden ones count as well.
        int typed = 1;
        // Check boxes do not count as filled cells and nobody types into a read-only column, so
        // neither could trigger the question.
        while (typed == key || cells.editor(typed) == CellEditor::DataCheckBox ||
               cells.editor(typed) == CellEditor::ReadOnly)
            ++typed;
        // A column with a list of items gets one of those items, a free one gets "1".
        const std::string value = cells.items(typed).empty() ? "1" : cells.items(typed).back();
        page.grid(g).setText(1, typed, value);
        ASSERT_EQ(page.droppedRow(g), (DroppedRow{1, 1}));
        const std::string question = page.droppedQuestion(g, *page.droppedRow(g), t);
        // Row 0 holds the column headers, which is why the texts had to be set on the page
        // beforehand.
        EXPECT_NE(question.find(" - Row 1 has filled cells but its " + cells.text(0, key) + " is empty."),
                  std::string::npos)
            << question;

        // With its key filled row 1 belongs to the list and the end moves to row 2, so the cell
        // typed in row 3 is the one reported, as {3, 2}.
        page.grid(g).setText(1, key, cells.items(key).empty() ? "1" : cells.items(key).back());
        page.grid(g).setText(3, typed, value);
        EXPECT_EQ(page.droppedRow(g), (DroppedRow{3, 2}));
    }
}

// The names passed along serve only to tell the pages apart in a failure's trace.
TEST(TablePage, TheBlankKeyRowIsNamedWhenItHoldsTypedCellsOnEveryPage) {
    expectDroppedRowsNamed<ModbusTcpMaster>("Modbus");
    expectDroppedRowsNamed<ReceiveCanFrames>("CAN receive");
    expectDroppedRowsNamed<TransmitCanFrames>("CAN transmit");
    expectDroppedRowsNamed<KnxAccess>("KNX");
    expectDroppedRowsNamed<SnmpTrap>("SNMP");
    expectDroppedRowsNamed<CanopenPdo>("PDO");
    expectDroppedRowsNamed<SdoClientCanopen>("SDO client");
    expectDroppedRowsNamed<SdoServerCanopen>("SDO server");
    expectDroppedRowsNamed<BACnetAccess>("BACnet");
}

TEST(TablePage, RequireAsciiNamesTheRowAndTheColumn) {
    const TextTable t = englishTexts();
    SmallPage p;
    Grid& g = p.grid(0);
    g.setText(1, 2, "a");
    // The tilde is 7E, the last printable ASCII character, so it must still pass.
    g.setText(1, 5, "plain ~");
    g.setText(2, 2, "b");
    g.setText(2, 5, "caf\xC3\xA9");
    // Row 3 has no key, so it would not be saved and must not block the others.
    g.setText(3, 5, "\xC3\xA9 beyond the list");
    const int columns[] = {2, 5};
    const Status s = p.requireAscii(0, columns, t);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.text(t), "Modbus Read - Row 2, Mnemonic: \"caf\xC3\xA9\" holds characters other than ASCII, which this "
                         "file cannot carry");
    g.setText(2, 5, "cafe");
    // This passes with the accented text still in row 3, which shows that the test ends with the
    // list.
    EXPECT_TRUE(p.requireAscii(0, columns, t));
}
