/*
 * Checks the DALI page end to end: its field check, the lists behind its cells, loading and saving
 * its two XML files, the warning about rows a save would drop, and the row buttons. page() fills a
 * DaliAccess from short literals and check() runs Controllo_dati on it, so many tests are tables
 * of rows and expected messages. Functions count up to the first empty Function and rules up to
 * the first empty Dev/Sen, for the check, the save and the warning alike. Where a cell must mean
 * the same elsewhere, the image compiler and the BACnet page run beside it.
 */
#include "TempDir.h"
#include "app/Shell.h"
#include "common/RowEditing.h"
#include "image/BankCompiler.h"
#include "image/Codes.h"
#include "pages/dali/DaliAccess.h"
#include "pages/dali/DaliLists.h"
#include "pages/variants/BACnetAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace telvari;
using namespace telvari::dali;

namespace {

// A page with `fns` function rows (Function, Condition, Value, Next) and rules given as
// (Dev/Sen, Type, Ch, Inst, Cmd, TimeSend, TimeOut, Function, Position); rules are enabled.
struct Fn {
    // The defaults pass the check, so a case spells out just the cells it is about: {} is a valid
    // row, and {"Toggle", "", "bad"} sets the first three and leaves Next empty.
    std::string function = "Toggle", condition = "No Condition", value = "1", next = "";
};
struct Rule {
    // These defaults pass the check as well. The members stand in column order from Dev/Sen to
    // Position, which page() and with() repeat in their arrays.
    std::string devSen = "Device", type = "Dimmer", channel = "0", instance = "0", command = "0", timeSend = "0",
                timeOut = "0", function = "0 - None", position = "0";
    bool enabled = true;
};

DaliAccess page(const std::vector<Fn>& fns, const std::vector<Rule>& rules) {
    // Grid rows count from 1, so the first literal lands in row 1 and the row numbers in expected
    // messages match the order of the literals.
    DaliAccess p;
    int r = 1;
    for (const Fn& f : fns) {
        p.functions.setText(r, FunFunction, f.function);
        p.functions.setText(r, FunCondition, f.condition);
        p.functions.setText(r, FunValue, f.value);
        p.functions.setText(r, FunNext, f.next);
        ++r;
    }
    r = 1;
    for (const Rule& x : rules) {
        // The order must follow the columns RuleDevSen to RulePosition, because the loop below
        // turns a column into an index by subtracting RuleDevSen. A column added between them
        // needs an entry here and in with().
        const std::string cells[] = {x.devSen,  x.type,    x.channel,  x.instance, x.command,
                                     x.timeSend, x.timeOut, x.function, x.position};
        for (int c = RuleDevSen; c <= RulePosition; ++c) p.rules.setText(r, c, cells[c - RuleDevSen]);
        p.rules.setChecked(r, RuleEnable, x.enabled);
        ++r;
    }
    return p;
}

std::optional<CheckMessage> check(const std::vector<Fn>& fns, const std::vector<Rule>& rules, char sep = ',') {
    return page(fns, rules).Controllo_dati(sep);
}

// A default rule with one cell changed, so a message can come from that cell alone. `col` must lie
// between RuleDevSen and RulePosition; Enable, NumBytes and Mnemonic have no entry, and passing
// them would index outside the array.
Rule with(int col, std::string text) {
    Rule r;
    std::string* cells[] = {&r.devSen,  &r.type,    &r.channel,  &r.instance, &r.command,
                            &r.timeSend, &r.timeOut, &r.function, &r.position};
    *cells[col - RuleDevSen] = std::move(text);
    return r;
}

// Four default rows, the N = 4 of the cases that test a rule's function number against the
// functions in use.
const std::vector<Fn> kFourFunctions(4);

} // namespace

// The check reports a single message, the first failure it meets: function rows before rule rows,
// and within a function row the empty condition before the event's demand. The last case has a
// fault in both grids and expects the one of the function.
TEST(DaliCheck, FirstFailureInOrder) {
    using M = std::optional<CheckMessage>;
    // The numbers are the ones the message text is filled with, the row first. Where a limit is
    // part of the message it follows: {2, 4} is rule row 2 with 4 functions in use, {1, 1440} is
    // row 1 with the highest Position.
    const auto msg = [](int text, std::vector<long long> n) { return M(CheckMessage{text, std::move(n)}); };
    const struct {
        const char* name;
        std::vector<Fn> fns;
        std::vector<Rule> rules;
        M expected;
    } cases[] = {
        {"empty page", {}, {}, std::nullopt},
        {"empty condition before the event", {{"Toggle", " ", "Vacant"}}, {}, msg(2550, {1})},
        {"vacant needs NAND", {{}, {"Toggle", "AND Logic with Value", "Vacant"}}, {}, msg(2565, {2})},
        {"letters are no value", {{"Toggle", "No Condition", "abc"}}, {}, msg(2551, {1})},
        {"empty value", {{"Toggle", "No Condition", ""}}, {}, msg(2551, {1})},
        {"value 1,5", {{"Toggle", "No Condition", "1,5"}}, {}, std::nullopt},
        {"value 1.5 with blanks", {{"Toggle", "No Condition", " 1.5 "}}, {}, std::nullopt},
        {"next = N passes", {{}, {}, {}, {"Toggle", "No Condition", "1", "4"}}, {}, std::nullopt},
        {"next = N + 1", {{}, {}, {}, {"Toggle", "No Condition", "1", "5"}}, {}, msg(2552, {4, 4})},
        {"next not a number", {{"Toggle", "No Condition", "1", "x"}}, {}, msg(2552, {1, 1})},
        {"next with blanks", {{"Toggle", "No Condition", "1", " 1"}}, {}, msg(2552, {1, 1})},
        {"rows below an empty Function are not checked",
         {{}, {"", "", ""}, {"Toggle", "", "bad"}}, {}, std::nullopt},
        {"0 - None without functions", {}, {with(RuleFunction, "0 - None")}, std::nullopt},
        {"function 4 of 4", kFourFunctions, {with(RuleFunction, "4 - x")}, std::nullopt},
        {"function 5 of 4", kFourFunctions, {{}, with(RuleFunction, "5 - x")}, msg(2553, {2, 4})},
        {"function not a number", {}, {with(RuleFunction, "x - y")}, msg(2553, {1, 0})},
        {"sensor with a device type", {}, {with(RuleDevSen, "Sensor")}, msg(2530, {1})},
        {"device with a sensor type", {}, {with(RuleType, "Push Button")}, msg(2529, {1})},
        {"device type in lower case", {}, {with(RuleType, " led lamp ")}, std::nullopt},
        {"lower-case sensor is a sensor", {}, {with(RuleDevSen, "sensor")}, msg(2530, {1})},
        {"empty type", {}, {with(RuleType, "")}, msg(2529, {1})},
        {"type with a character outside Latin-1", {}, {with(RuleType, "Dimmer\xE2\x82\xAC")}, msg(2529, {1})},
        {"channel 63", {}, {with(RuleChannel, "63")}, std::nullopt},
        {"channel 64", {}, {with(RuleChannel, "64")}, msg(2531, {1})},
        {"empty channel", {}, {with(RuleChannel, "")}, msg(2531, {1})},
        {"channel with a blank", {}, {with(RuleChannel, "1 ")}, msg(2531, {1})},
        {"empty instance", {}, {with(RuleInstance, "")}, msg(2532, {1})},
        {"instance -1", {}, {with(RuleInstance, "-1")}, msg(2532, {1})},
        {"command 255", {}, {with(RuleCommand, "255")}, std::nullopt},
        {"command 256", {}, {with(RuleCommand, "256")}, msg(2536, {1})},
        {"time send limit", {}, {with(RuleTimeSend, "100000000")}, std::nullopt},
        {"time send beyond", {}, {with(RuleTimeSend, "100000001")}, msg(2533, {1})},
        {"time-out 1.5", {}, {with(RuleTimeOut, "1.5")}, msg(2534, {1})},
        {"position 1440", {}, {with(RulePosition, "1440")}, std::nullopt},
        {"position 1441", {}, {with(RulePosition, "1441")}, msg(2535, {1, 1440})},
        {"position +12", {}, {with(RulePosition, "+12")}, std::nullopt},
        {"switched-off rule is not checked", {}, {[] { Rule r = with(RuleChannel, "99"); r.enabled = false; return r; }()},
         std::nullopt},
        {"rules below an empty Dev/Sen are not checked", {}, {{}, with(RuleDevSen, " "), with(RuleChannel, "99")},
         std::nullopt},
        {"function row first", {{"Toggle", "", "1"}}, {with(RuleChannel, "99")}, msg(2550, {1})},
    };
    // For "next = N + 1", four rows are in use and row 4 names 5, which gives 2552 with {4, 4}. In
    // the case with an empty second Function, row 3 would fail with 2550, but the check has
    // already stopped at row 2.
    for (const auto& c : cases) EXPECT_EQ(check(c.fns, c.rules), c.expected) << c.name;
}

TEST(DaliCheck, ValuesReadWithEitherSeparator) {
    // The separator handed to the check does not restrict what may be typed: "1,5" and "1.5" pass
    // under both settings, as do a negative and a whole number.
    for (char sep : {',', '.'})
        for (const char* value : {"1,5", "1.5", "-3", "12"})
            EXPECT_EQ(check({{"Toggle", "No Condition", value}}, {}, sep), std::nullopt) << value << " with " << sep;
}

// Every event against every condition: only the demanded one passes, and picking the event
// sets exactly that one.
TEST(DaliCheck, EventAndConditionTable) {
    // States the expected pairing apart from the page's own code. The three NAND names are
    // compared first, so one that also stands in kOccupancyEvents still gets NAND; the remaining
    // occupancy events get AND, and what is left, the button events, gets "When Equal".
    const auto demanded = [](std::string_view event) -> std::string_view {
        for (std::string_view e : {"No Movement", "Vacant", "Presence Sensor"})
            if (event == e) return kNandLogic;
        for (std::string_view e : kOccupancyEvents)
            if (event == e) return kAndLogic;
        return kWhenEqual;
    };
    std::vector<std::string_view> events(kButtonEvents.begin(), kButtonEvents.end());
    events.insert(events.end(), kOccupancyEvents.begin(), kOccupancyEvents.end());
    // Pins the size of the two lists together, so an event added to or removed from either has to
    // be looked at here too.
    ASSERT_EQ(events.size(), 17u);
    for (std::string_view event : events) {
        const std::string_view want = demanded(event);
        // Each demanded condition has its own message: 2564 for equal, 2565 for NAND, 2566 for
        // AND.
        const int text = want == kWhenEqual ? 2564 : want == kNandLogic ? 2565 : 2566;
        for (std::string_view condition : kConditions) {
            // A wrong condition must be refused even where the pair looks harmless, such as "No
            // Condition" with a button event, because the event is a name and not a number to
            // compare.
            const auto got = check({{"Toggle", std::string(condition), std::string(event)}}, {});
            if (condition == want) EXPECT_EQ(got, std::nullopt) << event << " / " << condition;
            else EXPECT_EQ(got, (CheckMessage{text, {1}})) << event << " / " << condition;
        }
        // The page starts with "No Condition" and must end with the very condition the check above
        // accepted, so picking an event cannot leave a row that the check then refuses.
        DaliAccess p;
        p.functions.setText(1, FunCondition, "No Condition");
        p.functions.setText(1, FunValue, std::string(event));
        p.SetConditionOnEvent(1);
        EXPECT_EQ(p.functions.text(1, FunCondition), want) << event;
    }
    // Names are compared exactly: an event in other letter case is a value, and no number.
    EXPECT_EQ(check({{"Toggle", "No Condition", "vacant"}}, {}), (CheckMessage{2551, {1}}));
    // A number in Value is no event, so the condition the user chose stays as it is.
    DaliAccess p;
    p.functions.setText(1, FunCondition, "OR Logic with Value");
    p.functions.setText(1, FunValue, "12.5");
    p.SetConditionOnEvent(1);
    EXPECT_EQ(p.functions.text(1, FunCondition), "OR Logic with Value");
}

TEST(DaliLists, RuleFunctionNumberAndDevSen) {
    // The number is what stands before the separating dash, with blanks and tabs around it
    // ignored. A blank cell counts as 0, like "0 - None". Letters or a number too large for int
    // give no value, while "-1 - y" does give -1: the range is not judged here but by the callers.
    const struct {
        const char* cell;
        std::optional<int> number;
    } cases[] = {{"", 0},          {"   ", 0},        {"0 - None", 0}, {"12 - Lights", 12}, {" 7\t- x", 7},
                 {"250 - ", 250},  {"3", 3},          {"+3 - x", 3},   {"x - y", std::nullopt},
                 {"3x - y", std::nullopt}, {"-1 - y", -1}, {"99999999999 - y", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ruleFunctionNumber(c.cell), c.number) << '"' << c.cell << '"';
    // Whatever is neither blank nor exactly "Device" after trimming counts as a sensor, so unknown
    // words such as "Input" do too. Letter case matters for "Device": in the next test "device"
    // gets the sensor types.
    for (const char* s : {"Sensor", "sensor", " Sensor ", "Input"}) EXPECT_TRUE(isSensor(s)) << s;
    for (const char* s : {"Device", " Device ", "", "  "}) EXPECT_FALSE(isSensor(s)) << s;
}

// The Type cell offers exactly the types the check accepts and the compiler codes for the
// row's Dev/Sen, also for one typed by hand; a blank Dev/Sen offers nothing.
TEST(DaliAccessPage, TypeListIsWhatTheCheckAndTheCompilerAccept) {
    // Ten types for a device, seven for a sensor. The texts with blanks or other letter case hold
    // the list to the same reading of Dev/Sen that the check uses.
    const struct {
        const char* devSen;
        std::size_t types;
    } cases[] = {{"", 0},           {"  ", 0},      {"Device", 10}, {" Device ", 10},
                 {"Sensor", 7},     {"Sensor ", 7}, {"device", 7},  {"Input", 7}};
    for (const auto& c : cases) {
        DaliAccess p;
        p.rules.setText(1, RuleDevSen, c.devSen);
        const std::span<const std::string_view> list = p.typeItems(1);
        // An assert, because a list of the wrong length would make the comparison by index below
        // meaningless. For a blank Dev/Sen the list is empty and the loop does nothing.
        ASSERT_EQ(list.size(), c.types) << '"' << c.devSen << '"';
        for (std::size_t i = 0; i < list.size(); ++i) {
            Rule rule = with(RuleDevSen, c.devSen);
            rule.type = list[i];
            EXPECT_EQ(check({}, {rule}), std::nullopt) << c.devSen << " / " << list[i];
            // The position in the list is the code written to the image: the first device type is
            // 0, the tenth 9. Reordering the list or adding a type in the middle without changing
            // Code_Type the same way breaks this.
            EXPECT_EQ(image::Code_Type(image::Code_DevSen(c.devSen), list[i]), static_cast<int>(i))
                << c.devSen << " / " << list[i];
        }
    }
}

// One reading of a rule's Enable: the page ticks, the image compiles (slot, rule count at
// 0x628, position count at 0x078) and the BACnet client lists the Position of the same rules.
TEST(DaliRuleEnable, PageImageAndBACnetPositionListAgree) {
    const struct {
        const char* enable; // null: no Enable attribute
        // Exactly "N" switches a rule off. "n", " N", an empty text and an absent attribute all
        // leave it on.
        bool on;
    } cases[] = {{"Y", true}, {"N", false}, {"y", true}, {" Y", true}, {"", true}, {nullptr, true}, {"n", true}, {" N", true}};
    for (const auto& c : cases) {
        // Null is tested before the text is built, since making a std::string from a null pointer
        // is undefined. An empty text and null stay different cases: the first writes Enable="",
        // the second writes no attribute.
        const std::string label = c.enable ? '"' + std::string(c.enable) + '"' : "missing";
        const std::string enable = c.enable ? " Enable=\"" + std::string(c.enable) + "\"" : "";
        TempDir dir;
        // Command 7 and Position 41 serve as marks: they are what the image bytes and the BACnet
        // list are searched for below. The folder holds nothing but this file, and Build_Bank must
        // still succeed.
        writeBytes(dir / kRulesFile, "<DALI2_Access><DALI2_Functions_Rules/><DALI2_SetAccess_Rules><row" + enable +
                                         " DeviceSensor=\"Device\" Type=\"Dimmer\" ChannelNumber=\"5\" Instance=\"0\""
                                         " Command=\"7\" TimeSend=\"0\" TimeOut=\"0\" Function=\"0 - None\""
                                         " Position=\"41\" NumBytes=\"\" Mnemonic=\"\"/>"
                                         "</DALI2_SetAccess_Rules></DALI2_Access>");
        DaliAccess p;
        ASSERT_TRUE(p.loadRules(dir / kRulesFile)) << label;
        EXPECT_EQ(p.rules.checked(1, RuleEnable), c.on) << label;

        image::BankCompiler compiler;
        ASSERT_TRUE(compiler.Build_Bank(dir.path())) << label;
        // The span does not own the bytes, so the compiler stays in scope while they are read.
        const std::span<const std::uint8_t> img = compiler.image();
        EXPECT_EQ(img[14], c.on ? 7 : 0) << label << ": the Command of rule slot 0";
        EXPECT_EQ(image::getU32(img, image::kGeneralOffset + 0x628), c.on ? 1u : 0u) << label;
        // Positions count from 0, so a highest Position of 41 makes a count of 42. With the rule
        // switched off the count is 0.
        EXPECT_EQ(image::getU32(img, image::kGeneralOffset + 0x078), c.on ? 42u : 0u) << label;

        variants::BACnetAccess bacnet;
        bacnet.Prepare_Devices_Position_Columns(dir / kRulesFile);
        const std::vector<std::string>& sources = bacnet.grid(variants::BACnetAccess::Write).items(variants::BACnetAccess::WrPosition);
        // The list has 64 entries before the rules add theirs. The enabled rule appends its
        // Position at the end as the 65th, a switched-off one adds nothing.
        ASSERT_EQ(sources.size(), c.on ? 65u : 64u) << label;
        if (c.on) EXPECT_EQ(sources.back(), "41") << label;
    }
}

TEST(DaliAccessPage, FunctionList) {
    DaliAccess p;
    // "0 - None" plus one entry for each of the 250 function rows, so an entry's index is its
    // function number. Empty rows are listed too, with nothing after the dash.
    std::vector<std::string> list = p.Compile_Function();
    ASSERT_EQ(list.size(), 251u);
    EXPECT_EQ(list[0], "0 - None");
    EXPECT_EQ(list[1], "1 - ");
    EXPECT_EQ(list[250], "250 - ");
    p.functions.setText(2, FunMnemonic, "Hall");
    // The list is built anew on each call; a Mnemonic typed after the first call shows up in the
    // second.
    EXPECT_EQ(p.Compile_Function()[2], "2 - Hall");
    EXPECT_EQ(p.functions.items(FunChannel).size(), 81u);
    // One more entry follows the last group, as the list holds 81.
    EXPECT_EQ(p.functions.items(FunChannel)[79], "DALI Group 16");
}

TEST(DaliAccessFile, DevicesLoadOnlyExactValues) {
    TempDir dir;
    // Element numbers count from 0 and grid rows from 1, so device 4 is row 5. For a switch only
    // the exact text "1" means on: "Y", "true" and " 1" do not. A recall level in other letter
    // case is not recognised and falls back to "None".
    writeBytes(dir / kDevicesFile,
               "<DALI_Access>"
               "<DALI_ID_DEVICE_0>1</DALI_ID_DEVICE_0>"
               "<DALI_ID_DEVICE_1>Y</DALI_ID_DEVICE_1><DALI_ID_DEVICE_2>true</DALI_ID_DEVICE_2>"
               "<DALI_ID_DEVICE_3> 1</DALI_ID_DEVICE_3>"
               "<DALI_ID_DEVICE_4_MIN_MAN_VALUE>1</DALI_ID_DEVICE_4_MIN_MAN_VALUE>"
               "<DALI_ID_DEVICE_5_RECALL_LEVEL>recall min-max level for switch</DALI_ID_DEVICE_5_RECALL_LEVEL>"
               "<DALI_ID_DEVICE_6_RECALL_LEVEL>Recall Old Value Level for Switch</DALI_ID_DEVICE_6_RECALL_LEVEL>"
               "<DALI_ID_DEVICE_63>1</DALI_ID_DEVICE_63><Other>1</Other>"
               "</DALI_Access><!--SW_VERSION = 1.107-->");
    DaliAccess p;
    // Fills the column with Y first, so that a value left over from before the reset would show in
    // the strings compared below.
    p.setAllDevices(DevMinMax, "Y"); // an earlier showing's values are reset first
    p.resetDevices();
    ASSERT_TRUE(p.loadDevices(dir / kDevicesFile));
    // One letter per device, gathered in a string, checks all 64 rows at once, and a failure shows
    // which row differs. Devices 0 and 63 give Y, 62 times N, Y; the single Y of the other column
    // is at row 5.
    std::string enabled, minMax;
    for (int r = 1; r <= 64; ++r) {
        enabled += p.devices.text(r, DevEnable);
        minMax += p.devices.text(r, DevMinMax);
    }
    EXPECT_EQ(enabled, "Y" + std::string(62, 'N') + "Y");
    EXPECT_EQ(minMax, "NNNNYNN" + std::string(57, 'N'));
    EXPECT_EQ(p.devices.text(6, DevRecall), "None");
    EXPECT_EQ(p.devices.text(7, DevRecall), "Recall Old Value Level for Switch");
    EXPECT_EQ(p.devices.text(8, DevRecall), "None");
}

TEST(DaliAccessFile, RulesLoadByPositionWithDefaults) {
    TempDir dir;
    // Rows are taken by position whatever the element is called, so <other> and <third> are rows 2
    // and 3, while the comment between them takes no row. The two sections may come in either
    // order.
    writeBytes(dir / kRulesFile,
               "<?xml version=\"1.0\"?><!--x--><DALI2_Access>\n"
               "<DALI2_SetAccess_Rules>\n"
               "  <row Enable=\"n\" DeviceSensor=\"Sensor\" Mnemonic=\" a &amp; b \"/>\n"
               "  <other Enable=\"N\" Type=\"Dimmer\"/><!-- not a row -->\n"
               "  <third Function=\"2 - x\"/>\n"
               "</DALI2_SetAccess_Rules>\n"
               "<DALI2_Functions_Rules/>\n"
               "</DALI2_Access>");
    DaliAccess p;
    ASSERT_TRUE(p.loadRules(dir / kRulesFile));
    EXPECT_TRUE(p.rules.checked(1, RuleEnable));
    EXPECT_EQ(p.rules.text(1, RuleDevSen), "Sensor");
    EXPECT_EQ(p.rules.text(1, RuleMnemonic), " a & b ");
    // An absent attribute loads as an empty text, not as a default type.
    EXPECT_EQ(p.rules.text(1, RuleType), "");
    EXPECT_FALSE(p.rules.checked(2, RuleEnable));
    EXPECT_EQ(p.rules.text(2, RuleType), "Dimmer");
    EXPECT_TRUE(p.rules.checked(3, RuleEnable));
    EXPECT_EQ(p.rules.text(3, RuleFunction), "2 - x");
    // Row 4 has no element in the file and still is ticked: an empty row is enabled, so a rule
    // typed there later counts at once.
    EXPECT_TRUE(p.rules.checked(4, RuleEnable));
    EXPECT_EQ(p.rules.text(4, RuleDevSen), "");
    EXPECT_EQ(p.functionsInUse(), 0);
}

TEST(DaliAccessFile, UnreadableFilesShowWhatCouldBeRead) {
    // Writes numbered rows, F1, F2 and D1, D2 and so on, so a cell tells which row of the file it
    // came from. withFunctions = false leaves the whole functions section out.
    const auto rulesXml = [](int functionRows, int ruleRows, bool withFunctions = true) {
        std::string s = "<DALI2_Access>";
        if (withFunctions) {
            s += "<DALI2_Functions_Rules>";
            for (int i = 1; i <= functionRows; ++i) s += "<row Function=\"F" + std::to_string(i) + "\"/>";
            s += "</DALI2_Functions_Rules>";
        }
        s += "<DALI2_SetAccess_Rules>";
        for (int i = 1; i <= ruleRows; ++i) s += "<row DeviceSensor=\"D" + std::to_string(i) + "\"/>";
        return s + "</DALI2_SetAccess_Rules></DALI2_Access>";
    };
    TempDir dir;
    DaliAccess p;

    // One row more than each grid holds, 250 functions and 256 rules. The load reports an error,
    // yet both grids are filled up to their last row, so the surplus functions do not stop the
    // rules from being read.
    writeBytes(dir / kRulesFile, rulesXml(251, 257));
    Status s = p.loadRules(dir / kRulesFile);
    EXPECT_FALSE(s);
    EXPECT_NE(s.error().find("holds 251 rows in DALI2_Functions_Rules, more than the 250"), std::string::npos) << s.error();
    EXPECT_EQ(p.functions.text(250, FunFunction), "F250");
    EXPECT_EQ(p.rules.text(256, RuleDevSen), "D256");

    // Without this reset "D2" would still stand in row 2 from the load before, and the check below
    // would pass even if nothing had been read.
    p.resetRulesAndFunctions();
    writeBytes(dir / kRulesFile, rulesXml(0, 2, false));
    s = p.loadRules(dir / kRulesFile);
    EXPECT_NE(s.error().find("has no element DALI2_Functions_Rules"), std::string::npos) << s.error();
    EXPECT_EQ(p.rules.text(2, RuleDevSen), "D2");

    writeBytes(dir / kRulesFile, "<Other/>");
    EXPECT_NE(p.loadRules(dir / kRulesFile).error().find("has no element DALI2_Access"), std::string::npos);

    writeBytes(dir / kRulesFile, "<DALI2_Access>\n<DALI2_SetAccess_Rules>\n<row Enable=\"Y\">\n</DALI2_Access>");
    s = p.loadRules(dir / kRulesFile);
    EXPECT_NE(s.error().find("is not well-formed XML"), std::string::npos) << s.error();
    EXPECT_NE(s.error().find("line 4"), std::string::npos) << s.error();

    writeBytes(dir / kDevicesFile, "<DALI_Access><DALI_ID_DEVICE_0>1</DALI_Access>");
    p.resetDevices();
    EXPECT_FALSE(p.loadDevices(dir / kDevicesFile));
    // Device 0 has its 1 before the broken place, but nothing of a malformed file is taken over:
    // the row keeps the "N" of the reset.
    EXPECT_EQ(p.devices.text(1, DevEnable), "N");
}

TEST(DaliAccessFile, SaveWritesExactlyThisAndReadsBack) {
    TempDir dir;
    // Both grids have a blank key row with a filled row below it: "Dim Up" is function 4 and the
    // last rule is row 4. Neither may reach the file. The switched-off rule comes before the gap
    // and is saved, although its channel 99 would fail the check if it were on.
    DaliAccess p = page({{"Toggle", "When Equal to Value", "Short Press", "2"}, {"Set Out", "No Condition", "1,5"},
                         {"", "", ""}, {"Dim Up", "", ""}},
                        {{}, [] { Rule r = with(RuleChannel, "99"); r.enabled = false; return r; }(),
                         with(RuleDevSen, ""), {}});
    p.functions.setText(1, FunMnemonic, "a\"<&>");
    p.rules.setText(1, RuleNumBytes, "2");
    // Sets the whole column before the single rows, otherwise it would overwrite row 1.
    p.setAllDevices(DevEnable, "N");
    // Saving trims the cell and ignores its letter case, so " y " is written as 1 for device 0 and
    // comes back as "Y".
    p.devices.setText(1, DevEnable, " y ");
    p.devices.setText(64, DevMinMax, "Y");
    p.devices.setText(2, DevRecall, "Recall Old Value Level for Switch");
    ASSERT_TRUE(p.saveDevices(dir / kDevicesFile));
    ASSERT_TRUE(p.saveRules(dir / kRulesFile));

    // Compared byte by byte: the order of the attributes, no XML declaration, no line breaks and
    // the version comment after the root all belong to the format. In attributes the quote, < and
    // & are escaped, > is not.
    EXPECT_EQ(readBytes(dir / kRulesFile),
              "<DALI2_Access><DALI2_Functions_Rules>"
              "<row Function=\"Toggle\" Condition=\"When Equal to Value\" Value=\"Short Press\" Channel=\"\" Val=\"\" "
              "Next_Function=\"2\" Mnemonic=\"a&quot;&lt;&amp;>\"/>"
              "<row Function=\"Set Out\" Condition=\"No Condition\" Value=\"1,5\" Channel=\"\" Val=\"\" "
              "Next_Function=\"\" Mnemonic=\"\"/>"
              "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>"
              "<row Enable=\"Y\" DeviceSensor=\"Device\" Type=\"Dimmer\" ChannelNumber=\"0\" Instance=\"0\" "
              "Command=\"0\" TimeSend=\"0\" TimeOut=\"0\" Function=\"0 - None\" Position=\"0\" NumBytes=\"2\" "
              "Mnemonic=\"\"/>"
              "<row Enable=\"N\" DeviceSensor=\"Device\" Type=\"Dimmer\" ChannelNumber=\"99\" Instance=\"0\" "
              "Command=\"0\" TimeSend=\"0\" TimeOut=\"0\" Function=\"0 - None\" Position=\"0\" NumBytes=\"\" "
              "Mnemonic=\"\"/>"
              "</DALI2_SetAccess_Rules></DALI2_Access><!--SW_VERSION = 1.107-->");

    const std::string devices = readBytes(dir / kDevicesFile);
    // The start of the file is enough to fix the order of the three elements per device; it ends
    // inside the tag of device 1. The search below covers device 63, the one in row 64, and the
    // end of the file.
    const std::string head = "<DALI_Access><DALI_ID_DEVICE_0>1</DALI_ID_DEVICE_0>"
                             "<DALI_ID_DEVICE_0_MIN_MAN_VALUE>0</DALI_ID_DEVICE_0_MIN_MAN_VALUE>"
                             "<DALI_ID_DEVICE_0_RECALL_LEVEL>None</DALI_ID_DEVICE_0_RECALL_LEVEL>"
                             "<DALI_ID_DEVICE_1>0</DALI";
    EXPECT_EQ(devices.substr(0, head.size()), head);
    EXPECT_NE(devices.find("<DALI_ID_DEVICE_63_MIN_MAN_VALUE>1</DALI_ID_DEVICE_63_MIN_MAN_VALUE>"
                           "<DALI_ID_DEVICE_63_RECALL_LEVEL>None</DALI_ID_DEVICE_63_RECALL_LEVEL>"
                           "</DALI_Access><!--SW_VERSION = 1.107-->"),
              std::string::npos);

    // A fresh page, so what is checked below can only come from the files. Two functions are in
    // use, because the one below the gap was not written.
    DaliAccess back;
    ASSERT_TRUE(back.loadDevices(dir / kDevicesFile));
    ASSERT_TRUE(back.loadRules(dir / kRulesFile));
    EXPECT_EQ(back.devices.text(1, DevEnable), "Y");
    EXPECT_EQ(back.devices.text(2, DevRecall), "Recall Old Value Level for Switch");
    EXPECT_EQ(back.functions.text(1, FunMnemonic), "a\"<&>");
    EXPECT_EQ(back.functionsInUse(), 2);
    EXPECT_FALSE(back.rules.checked(2, RuleEnable));

    // Texts outside Latin-1 and long ones come back as typed.
    const std::string typed = "Flur S\xC3\xBC" "d \xE2\x98\x80 " + std::string(100000, 'x');
    // Row 2 lies before the first empty Dev/Sen and is therefore saved. The save goes over the
    // existing file, and the text must survive both its length and its characters.
    back.rules.setText(2, RuleMnemonic, typed);
    ASSERT_TRUE(back.saveRules(dir / kRulesFile));
    DaliAccess again;
    ASSERT_TRUE(again.loadRules(dir / kRulesFile));
    EXPECT_EQ(again.rules.text(2, RuleMnemonic), typed);
    // The rule that stood below the gap is not in the file, so row 3 is empty after loading.
    EXPECT_EQ(back.rules.text(3, RuleDevSen), "");
}

TEST(DaliAccessPage, RowsThatSavingWouldDrop) {
    DaliAccess p = page({{}, {"", "", ""}, {"", "", "", "3"}}, {{}, {}});
    // The pair is the first row with content that would be lost and the blank key row that ends
    // the save. Function 2 is blank and row 3 holds only a Next, which is enough to count as
    // content: {3, 2}.
    EXPECT_EQ(p.droppedFunction(), (DroppedRow{3, 2}));
    EXPECT_EQ(p.droppedRule(), std::nullopt);
    p.rules.setText(5, RuleMnemonic, "typed");
    // Rules 1 and 2 are filled and row 3 is the first blank one, so the Mnemonic in row 5 gives
    // {5, 3}. The rows of the message add the lost row once more, as the text names it twice.
    EXPECT_EQ(p.droppedRule(), (DroppedRow{5, 3}));
    // OK asks about the functions first; the check reports the same words.
    EXPECT_EQ(p.droppedRows(), (std::vector<CheckMessage>{{2673, {3, 2, 3}}, {2672, {5, 3, 5}}}));
    // A switched-off empty row is no content.
    p.rules.setText(5, RuleMnemonic, " ");
    p.rules.setChecked(6, RuleEnable, false);
    EXPECT_EQ(p.droppedRule(), std::nullopt);
}

TEST(DaliAccessPage, TheBlankKeyRowItselfIsNamedWhenItHoldsTypedCells) {
    // The messages below are compared as words, which need the default texts loaded first.
    TextTable t;
    t.Set_Default_Texts();
    DaliAccess p = page({{}, {"", "", ""}}, {{}, {}});
    EXPECT_TRUE(p.droppedRows().empty());
    // A Mnemonic typed into a function without a Function comes before the row below it.
    p.functions.setText(2, FunMnemonic, "hall");
    p.functions.setText(4, FunMnemonic, "later");
    // A cell with just a blank is no content, so row 3 is passed over and row 5 is still the one
    // reported, until row 3 gets a Position further down.
    p.rules.setText(3, RuleType, " ");
    p.rules.setText(5, RuleMnemonic, "typed");
    // Both numbers are the same when the blank key row itself holds the content. That case has a
    // wording of its own, because "row 2 below row 2" would make no sense. Row 4 is not reported,
    // as row 2 comes first.
    EXPECT_EQ(p.droppedFunction(), (DroppedRow{2, 2}));
    // An assert, since the entries are reached by index below: functions first, rules second.
    ASSERT_EQ(p.droppedRows().size(), 2u);
    EXPECT_EQ(p.droppedRows()[0].format(t),
              "Functions - Row 2 has filled cells but its Function is empty. Functions are saved only up to the first "
              "empty Function, so row 2 and the rows after it would be lost. Save without them?");
    EXPECT_EQ(p.droppedRows()[1], (CheckMessage{2672, {5, 3, 5}}));
    p.rules.setText(3, RulePosition, "12");
    EXPECT_EQ(p.droppedRule(), (DroppedRow{3, 3}));
    EXPECT_EQ(p.droppedRows()[1].format(t),
              "Set Access - Row 3 has filled cells but its Dev/Sen is empty. Rules are saved only up to the first "
              "empty Dev/Sen, so row 3 and the rows after it would be lost. Save without them?");
}

TEST(DaliAccessPage, RowButtonsOnTheTwoGrids) {
    Shell shell{"/nonexistent-program-folder"};
    shell.texts.Set_Default_Texts();
    // The base is written with its namespace because the local struct has the same name, and a
    // bare Asker would mean the struct itself. Errors and questions go to one list in the order
    // they come, and each question is answered yes.
    struct Asker final : telvari::Asker {
        void error(const std::string& text) override { said.push_back(text); }
        bool confirm(const std::string& text) override {
            said.push_back(text);
            return true;
        }
        std::vector<std::string> said;
    } asker;

    DaliAccess p;
    // Fills the whole grid, so the shift can be seen at both ends.
    for (int r = 1; r <= kRuleRows; ++r) p.rules.setText(r, RuleMnemonic, "rule " + std::to_string(r));
    // Inserting at row 1 leaves an empty, ticked row there and moves the others down by one. The
    // grid keeps its 256 rows, so "rule 256" falls off the end. The number column does not move
    // with the cells.
    Insert_Row_Check(1, p.rules, true);
    EXPECT_TRUE(p.rules.checked(1, RuleEnable));
    EXPECT_EQ(p.rules.text(1, RuleMnemonic), "");
    EXPECT_EQ(p.rules.text(2, RuleMnemonic), "rule 1");
    EXPECT_EQ(p.rules.text(256, RuleMnemonic), "rule 255");
    EXPECT_EQ(p.rules.text(256, RuleNumber), "256");

    // A function row copied; the rules grid has no copy of its own yet, then one of another width.
    Copy_Row(shell, p.functions, 1);
    EXPECT_FALSE(Paste_Row_Check(shell, asker, p.rules, 1, false));
    Copy_Row_Check(shell, p.rules, 2);
    Copy_Row(shell, p.functions, 1);
    EXPECT_FALSE(Paste_Row_Check(shell, asker, p.rules, 1, true));
    // One message per refused paste, in order: 902 when the rules grid has no copy of its own,
    // then 901 when the copied row has another width.
    EXPECT_EQ(asker.said, (std::vector<std::string>{shell.texts[902], shell.texts[901]}));
}
