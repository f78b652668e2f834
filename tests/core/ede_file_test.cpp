/*
 * Tests the import of BACnet objects from EDE text, from the bytes of a file to the rows of the
 * access page. The parser turns each accepted line into a TBACnet_Var and sets its import, read
 * and write ticks; Load_EDE_File first decodes the bytes of a file and then yields the same list.
 * EdeImportTable shows that list in a grid and judges each tick a user makes, and BACnetAccess
 * takes the chosen objects and applies its own check. These stages have to agree on which objects
 * can be written, so several tests compare one with another. Many of the texts are a shared head
 * followed by a few object lines.
 */
#include "TempDir.h"
#include "pages/variants/BACnetAccess.h"
#include "pages/variants/EdeImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace telvari;
using namespace telvari::variants;

namespace {

// The head of an EDE 2.x file: the "#mandatory" line is line 7, the column names line 8.
const std::string kHead =
    "#Engineering-Data-Exchange - B.A.C.n.e.t\n"
    "PROJECT_NAME;Plant\n"
    "VERSION_OF_REFERENCEFILE;1\n"
    "TIMESTAMP_OF_LAST_CHANGE;2026-01-01\n"
    "AUTHOR_OF_LAST_CHANGE;someone\n"
    "VERSION_OF_LAYOUT;2.2\n"
    "#mandatory;mandatory;mandatory;mandatory;mandatory;optional;optional;optional;optional;optional;optional;optional;optional;optional;optional;optional\n"
    "# keyname;device obj.-instance;object-name;object-type;object-instance;description;present-value-default;"
    "min-present-value;max-present-value;settable;supports COV;hi-limit;low-limit;state-text-reference;unit-code;"
    "vendor-specific-address\n";

// The objects of a text; whether it yields any is the business of the tests that ask.
std::vector<TBACnet_Var> parseEde(std::string_view text) {
    // The status is dropped here, so an empty list is all a caller sees of a failure. The call
    // below is qualified to reach the two-argument function that this helper wraps.
    std::vector<TBACnet_Var> objects;
    (void)variants::parseEde(text, objects);
    return objects;
}

// Comparing the names in list order checks in one step which lines were kept, how many, and in
// what order.
std::vector<std::string> names(const std::vector<TBACnet_Var>& objects) {
    std::vector<std::string> out;
    for (const auto& o : objects) out.push_back(o.object_name);
    return out;
}

} // namespace

TEST(EdeFile, ReadsTheSixteenFieldsAndTheChoices) {
    const auto objects = parseEde(kHead +
                                  "k1;1200; Room temp ;0;5;Temperature;21;0;50;n;Y;30;10;;62;v1;\n"
                                  "k2;1200;Setpoint;2;4194303;Set;;;;y;N;;;;62;\n");
    // Guards the two references into the list below.
    ASSERT_EQ(objects.size(), 2u);
    const TBACnet_Var& a = objects[0];
    EXPECT_EQ(a.keyname, "k1");
    EXPECT_EQ(a.device_obj_instance, 1200);
    // The blanks around the name in the file are trimmed off.
    EXPECT_EQ(a.object_name, "Room temp");
    EXPECT_EQ(a.object_type, 0);
    EXPECT_EQ(a.object_instance, 5);
    EXPECT_EQ(a.description, "Temperature");
    EXPECT_EQ(a.present_value_default, "21");
    EXPECT_EQ(a.max_present_value, "50");
    // The settable column holds "n", so the object is not commandable and its write tick stays
    // off, while import and read are on.
    EXPECT_FALSE(a.commandable);
    EXPECT_TRUE(a.support_COV);
    EXPECT_EQ(a.hi_limit, "30");
    EXPECT_EQ(a.stete_text_reference, "");
    EXPECT_EQ(a.unit_code, "62");
    EXPECT_EQ(a.vendor_specific_address, "v1") << "the last field loses one \";\" at its end";
    EXPECT_TRUE(a.import && a.read && !a.write);
    const TBACnet_Var& b = objects[1];
    EXPECT_EQ(b.object_instance, 4194303);
    // A lower-case "y" in the settable column counts as yes.
    EXPECT_TRUE(b.commandable && b.write) << "a commandable object is marked for write";
}

TEST(EdeFile, LineEndsShortLinesUnknownTypesAndNonIntegers) {
    // CR LF and lone CR line ends; a blank line; an unknown type (8, a device); a line that
    // stops after the object type, whose missing fields read as empty and its instance -1.
    std::string text = kHead;
    // The step of 2 passes over the "\r\n" just inserted. With a step of 1, the search would find
    // the same "\n" again and never end.
    for (std::size_t p = 0; (p = text.find('\n', p)) != std::string::npos; p += 2) text.replace(p, 1, "\r\n");
    // A field counts only once its ";" has been read. k3 ends in "5;" and so has an object type,
    // whereas k4 ends in a bare "3", has none and is dropped.
    text += "k1;1;ai;0;1;d\r\n   \r\nk2;1;dev;8;1;d\rk3;x;bv;5;\rk4;1;short;3\r\nk5;1;msv;19;abc;d;\r\n";
    const auto objects = parseEde(text);
    EXPECT_EQ(names(objects), (std::vector<std::string>{"ai", "bv", "msv"}));
    EXPECT_EQ(objects[0].object_instance, 1);
    EXPECT_EQ(objects[0].description, "") << "the sixth field lacks its \";\"";
    EXPECT_EQ(objects[0].vendor_specific_address, "d") << "so the rest is the last field";
    // The device instance "x" is not a number, and such text reads as -1.
    EXPECT_EQ(objects[1].device_obj_instance, -1);
    EXPECT_EQ(objects[1].object_instance, -1) << "k3 stops before the instance";
    EXPECT_EQ(objects[2].object_instance, -1);
    EXPECT_EQ(objects[2].description, "d");
}

TEST(EdeFile, HeaderSearchedWhenNotOnLineSeven) {
    // Data start two lines after the last "#mandatory" line.
    const auto objects = parseEde("# mandatory\nnames\nk1;1;first;0;1;d;\n#mandatory;x\nnames\nk2;1;second;0;2;d;\n");
    EXPECT_EQ(names(objects), std::vector<std::string>{"second"});
}

TEST(EdeFile, QuotedFieldsAsSpreadsheetsWriteThem) {
    struct Case {
        const char* what;
        std::string lines; // after the head
        std::vector<std::string> names;
        const char* description; // of the first object
        const char* last;        // its sixteenth field
        bool commandable;
    };
    const Case cases[] = {
        {"\";\" and doubled quotes inside quotes", "k;1;\"Room; north\";0;5;\"Temp \"\"day\"\"\";;;;Y;N;;;;62;v1;\n",
         {"Room; north"}, "Temp \"day\"", "v1", true},
        {"a quote inside an unquoted field is a character", "k;1;Set \"day\";0;5;a \"b\" c;;;;Y;N;;;;62;v1;\n",
         {"Set \"day\""}, "a \"b\" c", "v1", true},
        {"blanks around the quotes, text after the closing one", "k;1; \"a;b\" ;0;5;\"x\"y;;;;Y;N;;;;62;v1;\n",
         {"a;b"}, "xy", "v1", true},
        {"every field quoted, numbers too",
         "\"k\";\"1\";\"n\";\"0\";\"5\";\"\";\"\";\"\";\"\";\"Y\";\"N\";\"\";\"\";\"\";\"62\";\"v;1\";\n", {"n"}, "", "v;1",
         true},
        {"a line break inside quotes, LF and CR LF",
         "k;1;\"two\nlines\";0;5;\"a\r\nb\";;;;Y;N;;;;62;v1;\r\nk;1;next;0;6;d;;;;N;N;;;;;;\n", {"two\nlines", "next"},
         "a\r\nb", "v1", true},
        {"the rest beyond sixteen fields is kept as written", "k;1;n;0;5;d;;;;Y;N;;;;62;v1;\"x;y\";z;\n", {"n"}, "d",
         "v1;\"x;y\";z", true},
        // A quote left open to the end is a mistake of its line: it runs to that line's end,
        // which leaves the line without an object type; the next lines read as usual.
        {"a quote that never closes", "k;1;\"open;0;5;d;;;;Y;N;;;;62;;\nk;1;after;0;6;d;;;;N;N;;;;;;\n", {"after"}, "d",
         "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TBACnet_Var> objects;
        // Success is asserted before objects[0] is used, as a text that yields no object is
        // reported as a failure.
        ASSERT_TRUE(variants::parseEde(kHead + c.lines, objects));
        // Cases with a second object line are checked through its name: it appears only if the
        // reader finds the right line end after a break inside quotes or after a quote left open.
        EXPECT_EQ(names(objects), c.names);
        EXPECT_EQ(objects[0].description, c.description);
        // The last field takes all that is left of the line, less one closing ";". Alone in quotes
        // it is unquoted, so "v;1" in quotes gives v;1; with more fields behind it, the rest keeps
        // its quotes, as in v1;"x;y";z.
        EXPECT_EQ(objects[0].vendor_specific_address, c.last);
        EXPECT_EQ(objects[0].object_type, 0);
        EXPECT_EQ(objects[0].commandable, c.commandable);
    }
}

TEST(EdeFile, AFileWithoutObjectsSaysWhy) {
    std::string commas = kHead, tabs = kHead;
    // Only the separators change. The "#mandatory" line still starts with that word, so the head
    // is found and the reason given is the separator, not a lacking head.
    for (char& ch : commas) ch = ch == ';' ? ',' : ch;
    for (char& ch : tabs) ch = ch == ';' ? '\t' : ch;
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // The reasons are told apart by how far the reader gets: no head, a head with nothing but
    // blank lines after it, another separator, or object lines without a usable type. In the last
    // case both type 8 and the text "abc" count towards the 2 lines.
    const Case cases[] = {
        {"empty", "", "it has no \"#mandatory\" line"},
        {"objects without a head", "k1;1;ai;0;1;d;\nk2;1;ai;0;2;d;\n", "it has no \"#mandatory\" line"},
        {"a head only", kHead + "\n  \n", "no line of objects follows"},
        // A ";" in a description does not make the file ";"-separated.
        {"commas", commas + "k1,1,ai,0,1,\"a;b\",,,,N,N,,,,,\n", "separated by \",\", not by \";\""},
        {"tabs", tabs + "k1\t1\tai\t0\t1\td\t\t\t\tN\tN\t\t\t\t\t\n", "separated by tabs"},
        {"no type the page takes", kHead + "dev;1;d;8;1;d;\nx;1;x;abc;1;d;\n",
         "none of its 2 lines of objects names an object type the page takes (BACnet object types 0, 1, 2, 3, 4, "
         "5, 13, 14, 19, 21, 22, 23, 45, 46, 48)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list starts with one object in it, so finding it empty afterwards shows that a
        // failed parse clears what the caller passed in.
        std::vector<TBACnet_Var> objects{TBACnet_Var{}};
        const Status s = variants::parseEde(c.text, objects);
        EXPECT_FALSE(s);
        EXPECT_TRUE(objects.empty());
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // opening of the message. The reason may stand anywhere in it.
        EXPECT_EQ(s.error().rfind("The EDE file holds no object to import: ", 0), 0u) << s.error();
        EXPECT_NE(s.error().find(c.reason), std::string::npos) << s.error();
    }
}

TEST(EdeFile, InstancesThePageCannotTakeAreMarkedAndNotOffered) {
    struct Case {
        const char* instance;
        bool taken;
        const char* shown;
    };
    // A BACnet instance number has 22 bits, so 4194303 is the highest. An accepted instance is
    // shown as a number, "007" as "7"; a refused one is shown as the file has it, even if it is no
    // number or too large for an int.
    const Case cases[] = {
        {"0", true, "0"},           {"4194303", true, "4194303"}, {"007", true, "7"},
        {"4194304", false, "4194304"}, {"-1", false, "-1"},        {"abc", false, "abc"},
        {"", false, ""},            {"99999999999", false, "99999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instance);
        // The line is settable and its type 2 can be written, so the instance alone decides all
        // three ticks.
        const auto objects = parseEde(kHead + "k;1;sp;2;" + c.instance + ";d;;;;Y;N;;;;;;\n");
        // A refused object stays in the list, so that the user can see it and the reason.
        ASSERT_EQ(objects.size(), 1u) << "listed either way";
        const TBACnet_Var& v = objects[0];
        EXPECT_EQ(edeInstanceAccepted(v), c.taken);
        EXPECT_EQ(edeInstanceShown(v), c.shown);
        EXPECT_EQ(v.import, c.taken);
        EXPECT_EQ(v.read, c.taken);
        EXPECT_EQ(v.write, c.taken);
    }
}

// The import offers to write exactly the objects whose write row the page's own check takes:
// each commandable object, imported with write ticked, must pass the check or be refused,
// as the decision says.
TEST(EdeImport, WriteIsOfferedWhereThePageCheckTakesTheWriteRow) {
    // Used only to put a refusal into words if the comparison below fails.
    TextTable texts;
    texts.Set_Default_Texts();
    // Not offered: the inputs and the accumulator (no write type), life safety (no data type).
    const std::pair<int, bool> cases[] = {{0, false},  {1, true},   {2, true},   {3, false},  {4, true},
                                          {5, true},   {13, false}, {14, true},  {19, true},  {21, false},
                                          {22, false}, {23, false}, {45, true},  {46, true},  {48, true}};
    for (const auto& [type, offered] : cases) {
        SCOPED_TRACE(type);
        // The line stops after the ninth field, so the "Y" or "N" added below lands in the tenth,
        // the settable column.
        const std::string line = "k;1;obj;" + std::to_string(type) + ";9;d;;;;";
        const auto commandable = parseEde(kHead + line + "Y;N;;;;;;\n");
        const auto readOnly = parseEde(kHead + line + "N;N;;;;;;\n");
        ASSERT_EQ(commandable.size(), 1u);
        // The tick set by the parser and the answer of edeWriteAccepted must both match the table,
        // and the page's own check must do so further down. A type added in one place only makes
        // this test fail.
        EXPECT_EQ(commandable[0].write, offered);
        EXPECT_EQ(edeWriteAccepted(type), offered);
        EXPECT_FALSE(readOnly[0].write);

        // Write is forced on because the parser has already cleared it for the types not offered.
        // Without this, those objects would reach the page without a write row, and its check
        // would have nothing to refuse.
        TBACnet_Var forced = commandable[0];
        forced.write = true;
        BACnetAccess page;
        page.importObjects({forced}, "10.0.0.1");
        const std::optional<CheckMessage> verdict = page.Controllo_dati();
        // An empty verdict means that the page accepts the object, so it must be empty exactly
        // where writing is offered.
        EXPECT_EQ(!verdict, offered) << (verdict ? verdict->format(texts) : "");
        if (verdict) {
            EXPECT_EQ(verdict->prefixText, 1446) << "only the write row is refused";
        }
    }
}

TEST(EdeImport, TicksTheObjectCannotTakeAreRefusedWithTheirReason) {
    EdeImportTable table;
    ASSERT_TRUE(variants::parseEde(kHead + "k;1;ai;0;1;d;;;;Y;N;;;;;;\n"  // input: commandable, yet not written
                                           "k;1;ao;1;2;d;;;;N;N;;;;;;\n"  // not commandable
                                           "k;1;lsp;21;3;d;;;;Y;N;;;;;;\n" // no data type the check takes
                                           "k;1;bad;2;x4;d;;;;Y;N;;;;;;\n" // instance the page cannot take
                                           "k;1;av;2;5;d;;;;Y;N;;;;;;\n",
                                   table.List_EDE_Var));
    // The grid is filled from List_EDE_Var, so the parse has to come first. Grid row n shows
    // objects[n - 1], since row 0 is the heading.
    table.Show_Data_in_Grid();
    EXPECT_EQ(table.grid.text(4, EdeImportTable::Instance), "x4");
    EXPECT_TRUE(table.instanceRefused(4));
    EXPECT_FALSE(table.instanceRefused(5));
    EXPECT_EQ(table.grid.text(4, EdeImportTable::Import), "N");

    TextTable texts;
    texts.Set_Default_Texts();
    // Plays a user's click: the cell is set to "Y" first, then the handler judges it. On a refusal
    // the handler itself must put the cell back to "N" and return the message; otherwise the "Y"
    // stays.
    const auto tick = [&](int row, int col) {
        table.grid.setText(row, col, "Y");
        const std::optional<CheckMessage> refused = table.ACGCheckBoxClick(row, col);
        EXPECT_EQ(table.grid.text(row, col), refused ? "N" : "Y");
        return refused ? refused->format(texts) : std::string("taken");
    };
    using E = EdeImportTable;
    // Rows 1 and 2 are refused for different reasons. Row 1 is settable in the file, but its type
    // cannot be written; row 2 has a type that can be written, but is not settable.
    EXPECT_EQ(tick(1, E::Write), "Error line 1!! The BACnet Write table takes no objects of type Analog Input");
    EXPECT_EQ(tick(2, E::Write), "Error line 2!! The Variable is only in read");
    EXPECT_EQ(tick(3, E::Write), "Error line 3!! The BACnet Write table takes no objects of type Life Safety Point");
    for (const int col : {E::Import, E::Read, E::Write})
        EXPECT_EQ(tick(4, col), "Error line 4!! The object cannot be imported, as its instance is not between 0 and "
                                "4194303: x4");
    EXPECT_EQ(tick(5, E::Write), "taken");
    const auto& objects = table.List_EDE_Var;
    // The ticks must also reach the list behind the grid, as the import works on objects and not
    // on cells. The reference above sees each change made by the clicks.
    EXPECT_TRUE(!objects[0].write && !objects[1].write && !objects[2].write && objects[4].write);
    EXPECT_TRUE(!objects[3].import && !objects[3].read && !objects[3].write);

    // Select All leaves out the object the page cannot take.
    table.selectAll(false);
    table.selectAll(true);
    EXPECT_EQ(table.grid.text(4, E::Import), "N");
    EXPECT_FALSE(objects[3].import);
    EXPECT_TRUE(objects[0].import && objects[4].import);
}

TEST(EdeFile, DecodesUtf8WithOrWithoutMarkElseWindows1252) {
    TempDir dir;
    const auto file = dir / "dev.csv";
    std::vector<TBACnet_Var> objects;
    // Each call overwrites the same file, loads it and gives back the first name. The placeholder
    // keeps an empty list from being indexed and makes a failed load visible in the comparison.
    const auto nameOf = [&](const std::string& bytes) {
        writeBytes(file, bytes);
        EXPECT_TRUE(Load_EDE_File(file, objects));
        return objects.empty() ? std::string("<none>") : objects[0].object_name;
    };
    // The literals are split because a hex escape takes every hex digit that follows: without the
    // break, "\xB0C" would be read as one escape. The "e" after \x9F needs the same split.
    EXPECT_EQ(nameOf(kHead + "k;1;Temp\xC2\xB0" "C;0;1;d;\n"), "Temp\xC2\xB0" "C");
    EXPECT_EQ(nameOf("\xEF\xBB\xBF" + kHead + "k;1;Stra\xC3\x9F" "e;0;1;d;\n"), "Stra\xC3\x9F" "e")
        << "the mark is skipped, so the header is still on line 7";
    // Not UTF-8: Windows-1252, whose 0x80 is the euro sign and 0xB0 the degree sign.
    EXPECT_EQ(nameOf(kHead + "k;1;\x80 Temp\xB0;0;1;d;\n"), "\xE2\x82\xAC Temp\xC2\xB0");

    // The list still holds the object from the last load, so this also checks that a file that
    // cannot be read leaves it empty.
    const Status missing = Load_EDE_File(dir / "none.csv", objects);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(objects.empty());
}

TEST(EdeFile, ObjectTypeMaps) {
    struct Case {
        int number;
        const char* name;
        const char* dataType;
        int bytes;
    };
    // The size belongs to the object type and not to the data type: both Binary Value and Life
    // Safety Point are Enumerated, yet they take 1 and 2 bytes. An unknown number gives no name
    // and "Null", but still 4 bytes, so the size alone does not reveal an unknown type.
    const Case cases[] = {
        {0, "Analog Input", "Real", 4},          {5, "Binary Value", "Enumerated", 1},
        {14, "Multi-State Output", "Unsigned Int", 4}, {21, "Life Safety Point", "Enumerated", 2},
        {45, "Integer Value", "Signed Int", 4},  {46, "Large Analog Value", "Double", 8},
        {48, "Positive Integer Value", "Unsigned Int", 4}, {8, "", "Null", 4},
        {-1, "", "Null", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Get_ObjType_EDE(c.number), c.name) << c.number;
        EXPECT_EQ(Get_DataType_EDE(c.number), c.dataType) << c.number;
        EXPECT_EQ(Get_NumByte_EDE(c.number), c.bytes) << c.number;
    }
}
