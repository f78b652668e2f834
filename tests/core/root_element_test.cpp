// Other tools write a declaration, comments, processing instructions or a document type
// ahead of the root. Every reader takes the root's values as if they were not there, and the
// image built from such files is the same byte for byte.
#include "TempDir.h"
#include "app/Settings.h"
#include "image/BankCompiler.h"
#include "pages/dali/DaliAccess.h"
#include "pages/pargen/ParGen.h"
#include "pages/variants/KnxAccess.h"
#include "update/UpdaterJob.h"
#include "update/UpdaterParameters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace telvari;
namespace fs = std::filesystem;

namespace {

// Source of the ParGen and DALI files; the KNX file comes from a different fixture folder.
const fs::path kImageProject = fs::path(TELVARI_FIXTURES) / "image/project";
const fs::path kKnxFile = fs::path(TELVARI_FIXTURES) / "check/good/KNX_SetAccess.xml";

// Flattens a grid row by row so that two grids compare as plain vectors. The check mark is added
// to the text, so a checked cell "7" becomes "7+" and differs from an unchecked "7-".
std::vector<std::string> cells(const Grid& g) {
    std::vector<std::string> out;
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c) out.push_back(g.text(r, c) + (g.checked(r, c) ? "+" : "-"));
    return out;
}

// What every reader makes of the files of one project folder.
struct Read {
    std::vector<std::uint8_t> image;
    pargen::ParGen parGen;
    std::vector<std::string> devices, rules, functions, knx;
    Settings settings;
    // A digest of the updater job rather than the whole of it; a difference in a part that readAll
    // does not put in here goes unnoticed.
    std::string job;
};

// Runs the readers over one folder and collects their results for comparison. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value; after a failure the
// remaining readers still run.
Read readAll(const fs::path& folder) {
    Read r;
    image::BankCompiler compiler;
    EXPECT_TRUE(compiler.Build_Bank(folder));
    // Copied into the result because the compiler is local and is gone when the function returns.
    r.image.assign(compiler.image().begin(), compiler.image().end());
    EXPECT_TRUE(r.parGen.load(folder / pargen::kFileName));
    dali::DaliAccess dali;
    EXPECT_TRUE(dali.loadDevices(folder / "DALI_Access.xml"));
    EXPECT_TRUE(dali.loadRules(folder / "DALI2_Access.xml"));
    r.devices = cells(dali.devices);
    r.rules = cells(dali.rules);
    r.functions = cells(dali.functions);
    variants::KnxAccess knx;
    EXPECT_TRUE(knx.load(folder / "KNX_SetAccess.xml"));
    r.knx = cells(knx.grid(0));
    r.settings = readSettings(folder / "Telvari.xml");
    update::UpdaterJob job;
    const Status s = update::readUpdaterJob(folder / update::kParameterFileName, job);
    EXPECT_TRUE(s) << s.error();
    // The dot and the spaces keep neighbouring values apart, so that different jobs do not run
    // together into the same text.
    r.job = std::to_string(job.device[0]) + "." + std::to_string(job.device[3]) + " " + job.protection + " " +
            std::to_string(job.operations.size());
    return r;
}

} // namespace

TEST(RootElement, EveryReaderSkipsWhatOtherToolsWriteAroundTheRoot) {
    TempDir dir;
    // The reference folder: three fixture files, the KNX file, and settings and updater parameters
    // written by the program's own writers. The cases below are copies of it with extra text
    // around the content.
    const fs::path plain = dir / "plain";
    fs::create_directory(plain);
    for (const char* name : {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml"})
        fs::copy_file(kImageProject / name, plain / name);
    fs::copy_file(kKnxFile, plain / "KNX_SetAccess.xml");
    Settings settings;
    settings.projectName = "Hall";
    settings.language = "Deutsch";
    ASSERT_TRUE(writeSettings(plain / "Telvari.xml", settings));
    update::UpdaterParameters parameters;
    parameters.ipAddress = "127.0.0.9";
    parameters.masterFolder = dir / "MASTER";
    parameters.projectFolder = plain;
    ASSERT_TRUE(update::writeParameterFile(plain / update::kParameterFileName, parameters));

    // The reference is tested for real content before it is compared with anything. If the readers
    // fell back to defaults both here and in the cases, the results would be equal and prove
    // nothing; this is why the KNX cells must differ from those of a fresh KnxAccess.
    const Read expected = readAll(plain);
    ASSERT_EQ(expected.image.size(), image::kImageSize);
    ASSERT_EQ(expected.settings, settings);
    ASSERT_EQ(expected.parGen.text(pargen::BACnet_NAME_STA), "hall-east");
    ASSERT_NE(expected.knx, cells(variants::KnxAccess().grid(0))) << "the KNX file holds rows";

    const struct {
        const char* name;
        // Text placed directly in front of and behind the unchanged bytes of each file.
        std::string before, after;
    } cases[] = {
        {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", ""},
        {"comment", "<!-- saved by another tool -->", ""},
        {"processing instruction", "<?xml-stylesheet type=\"text/xsl\" href=\"view.xsl\"?>\n", ""},
        {"document type", "<!DOCTYPE Root SYSTEM \"root.dtd\">\n", ""},
        {"several", "<?xml version=\"1.0\" standalone=\"no\"?>\n<!-- a -->\n<?tool x?>\n<!DOCTYPE Root>\n<!-- b -->\n", ""},
        {"comment after the root", "", "\n<!-- saved -->\n"},
    };
    for (const auto& c : cases) {
        // Names the case in failures raised inside readAll too, which does not know which case it
        // is reading.
        SCOPED_TRACE(c.name);
        // The case name is also the folder name, so names must be unique, valid as folder names
        // and different from "plain".
        const fs::path folder = dir / c.name;
        fs::create_directory(folder);
        // Wraps all files of the reference folder in the same way, so one pass covers the settings
        // and updater files as well as the project files. Working on raw bytes leaves the content
        // itself untouched.
        for (const fs::directory_entry& e : fs::directory_iterator(plain))
            writeBytes(folder / e.path().filename(), c.before + readBytes(e.path()) + c.after);
        const Read got = readAll(folder);
        // The strictest comparison: a reader that took a comment or declaration for the root could
        // change the compiled bytes even where the build reports success.
        EXPECT_EQ(got.image, expected.image);
        EXPECT_EQ(got.parGen, expected.parGen);
        EXPECT_EQ(got.devices, expected.devices);
        EXPECT_EQ(got.rules, expected.rules);
        EXPECT_EQ(got.functions, expected.functions);
        EXPECT_EQ(got.knx, expected.knx);
        EXPECT_EQ(got.settings, expected.settings);
        EXPECT_EQ(got.job, expected.job);
    }
}
