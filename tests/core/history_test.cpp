// The project's history: the version each save replaces, kept and pruned by name; a save that
// goes on whatever becomes of its copy; restore; the record of each load; and the project's
// readers, which never look into the history.
#include "TempDir.h"
#include "WriteFaultTable.h"
#include "analysis/Problem.h"
#include "history/History.h"
#include "i18n/TextTable.h"
#include "pages/pargen/ParGen.h"
#include "tables/ProjectTables.h"
#include "update/BootProtocol.h"
#include "update/UpdaterJob.h"
#include "update/UpdaterParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <span>

namespace fs = std::filesystem;
using namespace telvari;
using history::Clock;

namespace {

constexpr long long kMoment = 1797327012250; // 2026-12-15 09:30:12.250 UTC
const std::string kStamp = "20261215T093012.250Z";

Clock::time_point at(long long ms) { return Clock::time_point(std::chrono::milliseconds(ms)); }

std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.insert(it->path().filename().string());
    return out;
}

// A project file saved the way its page saves it, holding `port` as its BACnet port.
Status saveParGen(const fs::path& file, const std::string& port) {
    pargen::ParGen page;
    page.setText(pargen::BACnet_PORT, port);
    return page.save(file);
}

} // namespace

TEST(HistoryNames, StampsAndCopyNames) {
    EXPECT_EQ(history::stampOf(at(kMoment)), kStamp);
    EXPECT_EQ(history::stampOf(at(0)), "19700101T000000.000Z");
    EXPECT_EQ(history::readableStamp(kStamp), "2026-12-15 09:30:12 UTC");

    const struct {
        const char* name;
        const char* file; // nullptr: no copy's name
        int clash;
    } cases[] = {
        {"DALI2_Access.xml.20261215T093012.250Z", "DALI2_Access.xml", 1},
        {"ParGen.xml.20261215T093012.250Z-3", "ParGen.xml", 3},
        {"ParGen.xml.20261215T093012.250Z-12", "ParGen.xml", 12},
        {"a.b.xml.20261215T093012.250Z", "a.b.xml", 1},
        {"ParGen.xml", nullptr, 0},
        {"ParGen.xml.20261215T093012.250Z-1", nullptr, 0},
        {"ParGen.xml.20261215T093012.250Z-02", nullptr, 0},
        {"ParGen.xml.20261215T093012.250Z-", nullptr, 0},
        {"ParGen.xml.20261215T093012.250Zx", nullptr, 0},
        {"ParGen.xml.20261215T093012.250Z.0123456789abcdef.tmp", nullptr, 0}, // the atomic writer's
        {"ParGen.xml.20261215T093012250Z", nullptr, 0},
        {"ParGen.xml-20261215T093012.250Z", nullptr, 0},
        {".20261215T093012.250Z", nullptr, 0},
        {"20261215T093012.250Z", nullptr, 0},
    };
    for (const auto& c : cases) {
        const std::optional<history::CopyName> n = history::parseCopyName(c.name);
        ASSERT_EQ(n.has_value(), c.file != nullptr) << c.name;
        if (!n) continue;
        EXPECT_EQ(n->file, c.file) << c.name;
        EXPECT_EQ(n->stamp, kStamp) << c.name;
        EXPECT_EQ(n->clash, c.clash) << c.name;
    }
}

TEST(SaveHistory, KeepsWhatEachSaveReplacesAndPrunesToTheNewest) {
    TempDir dir;
    const fs::path file = dir / "ParGen.xml";
    const fs::path h = dir / ".history";
    // A first save replaces nothing: nothing is kept, no folder is made.
    ASSERT_TRUE(history::keepCopy(file, 3, at(kMoment)));
    EXPECT_FALSE(fs::exists(h));

    // Names that are no copy of this file, and copies of another: never pruned.
    fs::create_directory(h);
    const std::set<std::string> others = {"ParGen.xml", "ParGen.xml.old", "notes.txt",
                                          "ParGen.xml.20000101T000000.000Z-1", "DALI_Access.xml.20000101T000000.000Z",
                                          "DALI_Access.xml.20000101T000000.001Z"};
    for (const std::string& n : others) writeBytes(h / n, "other");

    // Three saves in one millisecond, then two later ones.
    const long long moments[] = {kMoment, kMoment, kMoment, kMoment + 1, kMoment + 2};
    for (int i = 0; i < 5; ++i) {
        writeBytes(file, "v" + std::to_string(i + 1));
        ASSERT_TRUE(history::keepCopy(file, 3, at(moments[i]))) << i;
        EXPECT_EQ(names(h).size(), others.size() + static_cast<std::size_t>(std::min(i + 1, 3))) << i;
    }
    std::set<std::string> expected = others;
    expected.insert({"ParGen.xml." + kStamp + "-3", "ParGen.xml.20261215T093012.251Z",
                     "ParGen.xml.20261215T093012.252Z"});
    EXPECT_EQ(names(h), expected);
    EXPECT_EQ(readBytes(h / ("ParGen.xml." + kStamp + "-3")), "v3");
    EXPECT_EQ(readBytes(h / "ParGen.xml.20261215T093012.252Z"), "v5");

    // 0 keeps nothing and prunes nothing.
    ASSERT_TRUE(history::keepCopy(file, 0, at(kMoment + 3)));
    EXPECT_EQ(names(h), expected);
}

// Thousands of copies and stray names: one save prunes them all down to the number kept.
TEST(SaveHistory, AHugeHistoryIsPrunedInOneSave) {
    TempDir dir;
    const fs::path file = dir / "DALI2_Access.xml";
    const fs::path h = dir / ".history";
    fs::create_directory(h);
    for (int i = 0; i < 3000; ++i) {
        writeBytes(h / ("DALI2_Access.xml." + history::stampOf(at(kMoment - 1000LL * i))), "old");
        writeBytes(h / ("junk-" + std::to_string(i)), "");
    }
    writeBytes(file, "now");
    ASSERT_TRUE(history::keepCopy(file, 50, at(kMoment + 1)));
    const std::set<std::string> left = names(h);
    EXPECT_EQ(left.size(), 3000u + 50u);
    EXPECT_TRUE(left.count("DALI2_Access.xml.20261215T093012.251Z"));
    EXPECT_TRUE(left.count("DALI2_Access.xml." + history::stampOf(at(kMoment - 1000LL * 48))));
    EXPECT_FALSE(left.count("DALI2_Access.xml." + history::stampOf(at(kMoment - 1000LL * 49))));
}

// Whatever becomes of the copy, the save happens or fails exactly as it would without a
// history, and the reason the copy was not kept comes back for the window to show.
TEST(SaveHistory, TheSaveGoesOnAsWithoutAHistory) {
    // The history's place taken by a file.
    {
        TempDir dir;
        const fs::path file = dir / "ParGen.xml";
        ASSERT_TRUE(saveParGen(file, "1000"));
        writeBytes(dir / ".history", "a file");
        const history::SaveOutcome out = history::saveKeeping(file, 50, [&] { return saveParGen(file, "2000"); });
        EXPECT_TRUE(out.saved);
        ASSERT_FALSE(out.kept);
        EXPECT_NE(out.kept.error().find("ParGen.xml"), std::string::npos) << out.kept.error();
        EXPECT_NE(out.kept.error().find("not a folder"), std::string::npos) << out.kept.error();
        EXPECT_NE(readBytes(file).find("2000"), std::string::npos);
        EXPECT_EQ(readBytes(dir / ".history"), "a file");
    }
    // Every write fault: the copy and the save both meet it.
    for (const NamedWriteFault& f : kWriteFaults) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        const fs::path file = dir / "ParGen.xml";
        ASSERT_TRUE(saveParGen(file, "1000"));
        const std::string before = readBytes(file);
        Status plain;
        history::SaveOutcome out;
        {
            FaultGuard guard(f.fault);
            plain = saveParGen(file, "2000");
            out = history::saveKeeping(file, 50, [&] { return saveParGen(file, "2000"); });
        }
        ASSERT_FALSE(out.saved);
        EXPECT_EQ(out.saved.error(), plain.error());
        EXPECT_EQ(readBytes(file), before);
        ASSERT_FALSE(out.kept);
        EXPECT_NE(out.kept.error().find(std::strerror(f.fault.error)), std::string::npos) << out.kept.error();
        EXPECT_TRUE(names(dir / ".history").empty()); // no copy, no part of one
        // Once the disk has room again, the next save keeps its copy.
        out = history::saveKeeping(file, 50, [&] { return saveParGen(file, "2000"); });
        EXPECT_TRUE(out.saved && out.kept);
        EXPECT_EQ(names(dir / ".history").size(), 1u);
    }
}

TEST(SaveHistory, ListedNewestFirstAndRestored) {
    TempDir dir;
    const fs::path project = dir.path();
    const fs::path h = project / ".history";
    const fs::path file = project / "ParGen.xml";
    ASSERT_TRUE(saveParGen(file, "1000"));
    ASSERT_TRUE(history::keepCopy(file, 50, at(kMoment)));
    ASSERT_TRUE(saveParGen(file, "2000"));
    writeBytes(project / "DALI_Access.xml", "<DALI_Access/>");
    ASSERT_TRUE(history::keepCopy(project / "DALI_Access.xml", 50, at(kMoment + 2000)));
    ASSERT_TRUE(history::keepLoad(project, {at(kMoment + 1000), "127.0.0.1", update::FirmwareOnly, false, 3}));
    writeBytes(h / "Telvari.xml.20261215T093012.250Z", "not a project file's copy");
    writeBytes(h / "junk", "");

    const std::vector<history::Entry> list = history::listHistory(project);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].file, "DALI_Access.xml");
    EXPECT_EQ(list[1].kind, history::Entry::Kind::Load);
    EXPECT_EQ(list[1].address, "127.0.0.1");
    EXPECT_EQ(list[1].exitCode, std::optional<int>(3));
    EXPECT_TRUE(list[1].image.empty());
    EXPECT_EQ(list[2].file, "ParGen.xml");
    EXPECT_EQ(list[2].stamp, kStamp);

    // Restore is a save: the version in force goes into the history first.
    const history::SaveOutcome out = history::restore(project, list[2], 50);
    ASSERT_TRUE(out.saved && out.kept);
    EXPECT_NE(readBytes(file).find("1000"), std::string::npos);
    const std::vector<history::Entry> after = history::listHistory(project);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0].file, "ParGen.xml");
    EXPECT_NE(readBytes(after[0].path).find("2000"), std::string::npos);

    // Only a project file's own copy goes back, and only into its own project.
    history::Entry outside = list[2];
    outside.path = project / "elsewhere" / outside.path.filename();
    history::Entry settings = list[2];
    settings.file = "../Telvari.xml";
    for (const history::Entry& e : {outside, settings, list[1]}) {
        const std::string held = readBytes(file);
        EXPECT_FALSE(history::restore(project, e, 50).saved) << e.path;
        EXPECT_EQ(readBytes(file), held);
    }
}

TEST(LoadHistory, RecordsWhatWentWhereAndHowItEnded) {
    TempDir dir;
    const fs::path project = dir.path();
    fs::create_directories(project / "bin");
    std::string image(2048, '\0');
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7);
    writeBytes(project / "bin" / "bank.bin", image);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
    const std::string crc = update::hexText(update::boot::crc32(std::span(bytes, image.size())));

    const struct {
        const char* address;
        const char* nameAddress; // as the file name holds it
        int option;
        std::optional<int> exit;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", update::FirmwareAndConfiguration, 0},
        {"127.0.0.1", "127.0.0.1", update::ConfigurationOnly, 4},
        {"127.0.0.1", "127.0.0.1", update::FirmwareOnly, std::nullopt},
        {"../../etc/x", ".._.._etc_x", update::ConfigurationOnly, 0},
        {"..", "_", update::FirmwareOnly, 0},
        {"a\\b c", "a_b_c", update::FirmwareOnly, 0},
    };
    long long moment = kMoment;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        fs::path record;
        ASSERT_TRUE(history::keepLoad(project, {at(moment), c.address, c.option, true, c.exit}, &record));
        EXPECT_EQ(record.parent_path(), project / ".history" / "loads");
        EXPECT_EQ(record.filename().string(), history::stampOf(at(moment++)) + "-" + c.nameAddress + ".xml");
        const std::string xml = readBytes(record);
        EXPECT_NE(xml.find("<Address>" + std::string(c.address) + "</Address>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<Option>" + std::to_string(c.option) + "</Option>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<Read_Back>1</Read_Back>"), std::string::npos) << xml;
        EXPECT_NE(xml.find(c.exit ? "<Exit_Code>" + std::to_string(*c.exit) + "</Exit_Code>" : "<Exit_Code/>"),
                  std::string::npos)
            << xml;
        fs::path bin = record;
        bin.replace_extension(".bin");
        const bool sent = c.option != update::FirmwareOnly;
        EXPECT_EQ(fs::exists(bin), sent);
        EXPECT_EQ(xml.find("<Checksum>" + crc + "</Checksum><Size>2048</Size>") != std::string::npos, sent) << xml;
        if (sent) EXPECT_EQ(readBytes(bin), image);
    }
    // Two loads to one address in one millisecond keep both.
    fs::path first, second;
    ASSERT_TRUE(history::keepLoad(project, {at(kMoment), "127.0.0.1", update::FirmwareOnly, false, 0}, &first));
    ASSERT_TRUE(history::keepLoad(project, {at(kMoment), "127.0.0.1", update::FirmwareOnly, false, 0}, &second));
    EXPECT_NE(first, second);
    EXPECT_EQ(history::listHistory(project).size(), std::size(cases) + 2);

    // A history that cannot be made: the reason comes back.
    TempDir other;
    writeBytes(other / ".history", "");
    EXPECT_FALSE(history::keepLoad(other.path(), {at(kMoment), "127.0.0.1", update::FirmwareOnly, false, 0}));
}

// The readers of a project folder look for their own files by name: copies in the history,
// broken or not, are neither listed nor checked.
TEST(HistoryFolder, ReadersOfTheProjectIgnoreIt) {
    TempDir dir;
    const fs::path project = dir / "p";
    fs::copy(fs::path(TELVARI_FIXTURES) / "check" / "good", project);
    fs::remove(project / "KNX_SetAccess.xml");
    TextTable texts;
    texts.Set_Default_Texts();
    const std::vector<tables::ProjectGrid> grids = tables::projectGrids(project);
    const std::size_t problems = analysis::collectProblems(project, texts).size();

    fs::create_directories(project / ".history" / "loads");
    for (const char* n : {"KNX_SetAccess.xml", "KNX_SetAccess.xml.20261215T093012.250Z", "ParGen.xml.20261215T093012.250Z",
                          "DALI2_Access.xml.20261215T093012.250Z"})
        writeBytes(project / ".history" / n, "<not well-formed");
    EXPECT_EQ(tables::projectGrids(project), grids);
    EXPECT_EQ(analysis::collectProblems(project, texts).size(), problems);
}
