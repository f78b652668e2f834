// The points list: what it says of a small project, in CSV, HTML and PDF, and how it refuses
// what it cannot write.
#include "TempDir.h"

#include "analysis/PointsList.h"
#include "analysis/PointsReport.h"
#include "common/AtomicFile.h"
#include "i18n/TextTable.h"
#include "pages/pargen/ParGen.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>

using namespace telvari;
using namespace telvari::analysis;
namespace fs = std::filesystem;

namespace {

// The macro is a plain string, so it is made a path first; the slash operator needs a path on one
// side.
const fs::path kPlant = fs::path(TELVARI_FIXTURES) / "report" / "Plant";

TextTable englishTexts() {
    TextTable t;
    t.Set_Default_Texts();
    return t;
}

// The fixture's rules: 1 runs a plain chain, 2 is off, 3 loops, 4 (Enable blank, so on) names a
// function that is not there, 5 reaches a function whose mnemonic is markup with quotes.
constexpr std::string_view kPlantCsv =
    "\xEF\xBB\xBF"
    "Rule;Dev/Sen;Type;Channel;Instance;Command;TimeSend;TimeOut;Position;Bytes;Chain\r\n"
    "1;Device;Led Lamp;5;0;0;0;0;0;1;1 hall -> 2 stairs\r\n"
    "3;Sensor;Push Button;2;1;3;10;60;10;2;3 up -> 4 down (loop)\r\n"
    "4;Sensor;Light Sensor;3;0;0;5;0;1440;1;5 dangling (missing 9)\r\n"
    "5;Device;Dimmer;7;0;0;0;0;20;1;\"6 a<b & \"\"c\"\">\"\r\n";

// Runs a command and gives what it printed; nothing when it could not run.
std::string output(const std::string& command) {
    // pclose is the deleter, so the pipe is closed on each way out and the child process is waited
    // for. A null pipe is not passed to it. The exit status is dropped: a command that fails gives
    // whatever it had printed by then.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
    return out;
}

// Succeeds only when both tools are found on the PATH. The PDF tests that read text back skip
// themselves otherwise, instead of failing on empty output.
bool havePdfTools() { return std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0; }

// Where the extracted text has blanks and line breaks depends on the layout of the page, so the
// PDF tests compare text without them. The parameter is unsigned char because isspace is undefined
// for negative values, which UTF-8 bytes can be as plain char.
std::string withoutBlanks(std::string s) {
    std::erase_if(s, [](unsigned char c) { return std::isspace(c); });
    return s;
}

// The label "Pages:" is six characters long, and stoi skips the padding after it. Output without
// the label gives 0, which no expected page count matches.
int pdfPages(const fs::path& pdf) {
    const std::string info = output("pdfinfo '" + pdf.string() + "'");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
}

// Page 0 stands for the whole document; another number limits the range to that one page. The
// final dash sends the text to standard output, where output() collects it.
std::string pdfText(const fs::path& pdf, int page = 0) {
    const std::string range = page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return output("pdftotext -raw -enc UTF-8" + range + " '" + pdf.string() + "' -");
}

} // namespace

TEST(PointsList, ReadsTheIdentityAndEveryEnabledRuleOfTheProject) {
    PointsList list;
    ASSERT_TRUE(readPointsList(kPlant, list));
    EXPECT_EQ(list.identity.project, "Plant");
    EXPECT_FALSE(list.identity.mstp);
    EXPECT_EQ(list.identity.deviceInstance, "260001");
    EXPECT_EQ(list.identity.deviceName, "plant-bacnet");
    EXPECT_EQ(list.identity.address, "10.1.2.30");
    EXPECT_EQ(list.identity.port, "47809");
    // Compares the whole file at once: rule 2 is left out, and the last chain is the one field in
    // quotes, with its inner quotes doubled.
    EXPECT_EQ(pointsCsv(list), kPlantCsv);
}

TEST(PointsList, MstpProjectsNameTheirStationAndBaudRate) {
    TempDir dir;
    const fs::path project = dir / "Lobby";
    fs::create_directories(project);
    pargen::ParGen p;
    p.setSelection(pargen::BACnet_Type, pargen::kTypeMstp);
    // Both sides of the page get a device instance, 77 for MS/TP and 999 for IP, so the rows below
    // prove that the type decides which one is shown. The project name is not stored in the page;
    // "Lobby" can only come from the folder.
    p.setText(pargen::BACnet_Ser_DEV_IDE, "77");
    p.setText(pargen::BACnet_Ser_NAME_STA, "lobby");
    p.setText(pargen::BACnet_Ser_ID, "12");
    p.setSelection(pargen::BACnet_Ser_Baudrate, 5);
    p.setText(pargen::BACnet_DEV_IDE, "999"); // the IP side's, not shown
    ASSERT_TRUE(p.save(project / pargen::kFileName));

    PointsList list;
    ASSERT_TRUE(readPointsList(project, list)); // no rules file: no lines
    EXPECT_TRUE(list.lines.empty());
    const auto rows = identityRows(list.identity, englishTexts());
    const std::vector<std::pair<std::string, std::string>> expected = {{"Project", "Lobby"},
                                                                       {"BACnet device instance", "77"},
                                                                       {"BACnet device name", "lobby"},
                                                                       {"BACnet MS/TP address", "12"},
                                                                       {"Baud rate", "115200"}};
    EXPECT_EQ(rows, expected);
}

TEST(PointsList, HtmlEscapesEveryValue) {
    PointsList list;
    ASSERT_TRUE(readPointsList(kPlant, list));
    // Set after reading, so this value reaches the page through the identity, while rule 5 brings
    // markup in through the table. Both routes have to escape.
    list.identity.deviceName = "<script>alert('x')</script>";
    const std::string html = pointsHtml(list, englishTexts());
    EXPECT_NE(html.find("<td>6 a&lt;b &amp; &quot;c&quot;&gt;</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</td>"), std::string::npos);
    EXPECT_EQ(html.find("a<b"), std::string::npos);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    // A row per enabled rule, nothing fetched from elsewhere.
    std::size_t rows = 0;
    // Counts on the rule rows being the only ones that open with a plain cell; giving the header
    // or identity rows the same opening would break this count.
    for (auto at = html.find("<tr><td>"); at != std::string::npos; at = html.find("<tr><td>", at + 1)) ++rows;
    EXPECT_EQ(rows, list.lines.size());
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_EQ(html.find("href="), std::string::npos);
}

TEST(PointsList, FormatComesFromTheExtensionInAnyCase) {
    const std::pair<const char*, std::optional<ReportFormat>> cases[] = {
        {"a.html", ReportFormat::Html}, {"A.HTM", ReportFormat::Html}, {"b.Csv", ReportFormat::Csv},
        {"c.PDF", ReportFormat::Pdf},   {"d.txt", std::nullopt},       {"pdf", std::nullopt},
        {"e.pdf.bak", std::nullopt},
    };
    // Only the last extension counts, so "e.pdf.bak" has no format, and neither has a bare "pdf",
    // which is a name without an extension.
    for (const auto& [file, format] : cases) EXPECT_EQ(reportFormat(file), format) << file;
}

TEST(PointsList, PdfHoldsTheIdentityAndEveryRule) {
    if (!havePdfTools()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed; scripts/setup installs them";
    TempDir dir;
    const fs::path pdf = dir / "plant.pdf";
    ASSERT_EQ(saveReport(kPlant, pdf, englishTexts()).fault, ReportFault::None);
    EXPECT_EQ(readBytes(pdf).substr(0, 5), "%PDF-");
    EXPECT_EQ(pdfPages(pdf), 1);
    const std::string text = withoutBlanks(pdfText(pdf));
    for (const char* expected : {"Pointslist-Plant", "BACnetdeviceinstance260001", "BACnetdevicenameplant-bacnet",
                                 "BACnet/IPaddress10.1.2.30", "UDPport47809", "RuleDev/SenTypeChannel",
                                 "1hall->2stairs", "3up->4down(loop)", "5dangling(missing9)", "6a<b&\"c\">"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    EXPECT_EQ(text.find("spare"), std::string::npos); // rule 2 is off
}

TEST(PointsList, PdfTableBreaksAcrossPagesWithItsHeaderOnEach) {
    if (!havePdfTools()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed; scripts/setup installs them";
    PointsList list;
    list.identity.project = "Tower";
    // A chain of all 250 functions: taller than a page, it goes on over the next.
    std::string longChain;
    for (int f = 1; f <= 250; ++f) longChain += (f > 1 ? " -> " : "") + std::to_string(f) + " step" + std::to_string(f);
    for (int r = 1; r <= 120; ++r) {
        PointLine l;
        l.rule = r;
        l.devSen = "Device";
        l.type = "Led Lamp";
        l.position = std::to_string(r);
        // The tall row sits in the middle, so ordinary rows come both before it and after it, and
        // the table has to resume properly once it ends.
        l.chain = r == 60 ? longChain + " (loop)" : "1 first";
        list.lines.push_back(l);
    }
    TempDir dir;
    const fs::path pdf = dir / "tower.pdf";
    ASSERT_TRUE(writeFileAtomic(pdf, pointsPdf(list, englishTexts())));
    const int pages = pdfPages(pdf);
    ASSERT_GE(pages, 4);
    // The pages' text without their header rows and feet, one after the other.
    const std::string header = "RuleDev/SenTypeChannelInstanceCommandTimeSendTimeOutPositionBytesChain";
    std::string all;
    for (int p = 1; p <= pages; ++p) {
        std::string text = withoutBlanks(pdfText(pdf, p));
        const std::string foot = "Pointslist-Tower" + std::to_string(p) + "/" + std::to_string(pages);
        // The first header and the last foot bound the table on this page; what stands before the
        // header is cut away. The two ASSERTs must come before the substr, whose length would be
        // meaningless with a position that was not found.
        const auto h = text.find(header), f = text.rfind(foot);
        ASSERT_NE(h, std::string::npos) << "header on page " << p;
        ASSERT_NE(f, std::string::npos) << "foot on page " << p;
        all += text.substr(h + header.size(), f - h - header.size());
    }
    // Every rule and the whole long chain, in order, nothing dropped at a page break.
    std::size_t rows = 0;
    // One hit per rule also shows that the tall row does not repeat its first columns on the page
    // where it continues.
    for (auto at = all.find("DeviceLedLamp"); at != std::string::npos; at = all.find("DeviceLedLamp", at + 1)) ++rows;
    EXPECT_EQ(rows, 120u);
    // Rule 120 has position 120 and the fields between type and position are unset, so the
    // position follows the type directly, and then the 1 that comes next in the row.
    EXPECT_NE(all.find("120DeviceLedLamp1201"), std::string::npos);
    // The chain can be found in one piece only because the headers and feet between its parts were
    // removed above.
    EXPECT_NE(all.find(withoutBlanks(longChain) + "(loop)"), std::string::npos);
}

TEST(PointsList, RefusesWhatItCannotWriteAndLeavesTheTarget) {
    const TextTable texts = englishTexts();
    TempDir dir;
    fs::create_directories(dir / "broken");
    writeBytes(dir / "broken" / "DALI2_Access.xml", "<DALI2_Access><DALI2_SetAccess_Rules>");
    writeBytes(dir / "old.csv", "old");
    // Each row has a single thing wrong, so the fault it returns can be put down to that. The last
    // two aim at a file that already exists, which the check at the end expects unchanged.
    struct Case {
        const char* what;
        fs::path project, target;
        ReportFault fault;
    } cases[] = {
        {"extension", kPlant, dir / "old.txt", ReportFault::Format},
        {"no folder", dir / "none", dir / "old.csv", ReportFault::Project},
        {"rules not well-formed", dir / "broken", dir / "old.csv", ReportFault::Project},
    };
    for (const Case& c : cases) {
        const ReportSave saved = saveReport(c.project, c.target, texts);
        EXPECT_EQ(saved.fault, c.fault) << c.what;
        EXPECT_FALSE(saved.status.error().empty()) << c.what;
    }
    EXPECT_FALSE(fs::exists(dir / "old.txt"));
    // Makes the write step fail as on a full disk, with a project and a target that are otherwise
    // good. The fault is global state and is cleared right after the save, or later writes in this
    // process could meet it too.
    injectWriteFault(WriteFault{WriteStep::Write, ENOSPC, 10});
    const ReportSave full = saveReport(kPlant, dir / "old.csv", texts);
    injectWriteFault(std::nullopt);
    EXPECT_EQ(full.fault, ReportFault::Write);
    EXPECT_EQ(readBytes(dir / "old.csv"), "old");
}
