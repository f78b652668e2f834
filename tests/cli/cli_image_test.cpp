// Runs telvari-cli build and inspect as a script would and checks exit codes, output and
// the files left behind.
#include "../core/MalformedXml.h"
#include "CliRun.h"
#include "image/BankCompiler.h"

#include <gtest/gtest.h>

#include <string>

namespace fs = std::filesystem;
using telvari::image::BankCompiler;

namespace {

// Builds bank images through the command and reads them back with inspect, each test on fresh
// copies of a good and a broken project. SetUp makes the copies and their bin folders, since build
// puts bank.bin there when no output is named. The build test takes its expected bytes from
// compiledInProcess, which runs BankCompiler directly. The inspect tests start from an image the
// command has just built, and the last test uses check on a folder of its own.
class CliImage : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(TELVARI_FIXTURES) / "image/project", project());
        fs::create_directory(project() / "bin");
        fs::copy(fs::path(TELVARI_FIXTURES) / "image/broken", broken());
        fs::create_directory(broken() / "bin");
    }

    fs::path project() const { return dir_ / "project"; }
    fs::path broken() const { return dir_ / "broken"; }

    CliRun cli(const std::string& args) const { return runCli(dir_.path(), args); }

    static std::string quoted(const fs::path& p) {
        std::string q = "'";
        q += p.string();
        q += '\'';
        return q;
    }

    // Also receives the stdout and stderr files of each run, which the next run overwrites.
    TempDir dir_;
};

std::string compiledInProcess(const fs::path& project) {
    BankCompiler c;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(c.Build_Bank(project));
    // The size is passed along, so zero bytes in the image do not end the string early.
    return {reinterpret_cast<const char*>(c.image().data()), c.image().size()};
}

TEST_F(CliImage, BuildWritesTheImageIntoTheProjectOrTheNamedFile) {
    const std::string expected = compiledInProcess(project());
    ASSERT_EQ(expected.size(), 10496u);

    CliRun r = cli("build " + quoted(project()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readBytes(project() / "bin/bank.bin"), expected);
    EXPECT_NE(r.out.find("bank.bin"), std::string::npos);

    // Without the first image in the way, the check at the end proves that -o writes to the named
    // file only.
    fs::remove(project() / "bin/bank.bin");
    r = cli("build " + quoted(project()) + " -o " + quoted(dir_ / "other.bin"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readBytes(dir_ / "other.bin"), expected);
    EXPECT_FALSE(fs::exists(project() / "bin/bank.bin"));
}

TEST_F(CliImage, BuildFailuresExitOneAndWriteNothing) {
    // Stands for the result of a previous build, which a failed one must leave untouched.
    writeBytes(broken() / "bin/bank.bin", "earlier image");
    // Makes the good project fail as well, this time when the image is written. The build must not
    // create the folder itself, as the last check confirms.
    fs::remove(project() / "bin");
    const struct {
        std::string args;
        const char* error;
    } cases[] = {
        {"build " + quoted(broken()), "access rule 1 has no attribute Function"},
        {"build " + quoted(broken()) + " -o " + quoted(dir_ / "out.bin"), "access rule 1 has no attribute Function"},
        {"build " + quoted(dir_ / "no-such-project"), "not a project folder"},
        {"build " + quoted(project()), "bank.bin"}, // its bin folder is gone
    };
    for (const auto& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
    EXPECT_EQ(readBytes(broken() / "bin/bank.bin"), "earlier image");
    EXPECT_FALSE(fs::exists(dir_ / "out.bin"));
    EXPECT_FALSE(fs::exists(project() / "bin"));
}

TEST_F(CliImage, InspectReadsAnImageBack) {
    ASSERT_EQ(cli("build " + quoted(project())).exitCode, 0);
    CliRun r = cli("inspect " + quoted(project() / "bin/bank.bin"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The fragments are spread over the report, from the device name to the last channel's word
    // and the checksum verdict.
    for (const char* part : {"device_name               \"hall-east\"", "Rules (2 enabled)", "Led Lamp", "Push Button",
                             "DALI Group 3", "12.5", "DALI Channel 63   0x8010", " holds"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;

    r = cli("inspect --json " + quoted(project() / "bin/bank.bin"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The word of channel 63 is a decimal number in JSON: 32784 is the 0x8010 of the text report.
    for (const char* part : {"\"holds\": true", "\"key\": 537150210", "\"gateway\": \"10.1.0.1\"",
                             "{\"channel\": 63, \"word\": 32784"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
}

TEST_F(CliImage, InspectRefusesWhatIsNotAnIntactImage) {
    ASSERT_EQ(cli("build " + quoted(project())).exitCode, 0);
    std::string image = readBytes(project() / "bin/bank.bin");
    // One byte less than the 10496 of an image, and in the next file one byte more, so the size
    // must match exactly.
    writeBytes(dir_ / "short.bin", image.substr(0, 10495));
    writeBytes(dir_ / "long.bin", image + '\0');
    // Flips one bit of byte 8448 and keeps the length, so the size test passes and only the
    // checksum can catch it.
    image[8192 + 0x100] ^= 1;
    writeBytes(dir_ / "corrupt.bin", image);
    const struct {
        std::string args;
        const char* error;
    } cases[] = {
        {"inspect " + quoted(dir_ / "short.bin"), "10496 bytes"},
        {"inspect " + quoted(dir_ / "long.bin"), "10496 bytes"},
        {"inspect " + quoted(project() / "ParGen.xml"), "10496 bytes"},
        {"inspect " + quoted(dir_ / "missing.bin"), "missing.bin"},
        {"inspect " + quoted(dir_ / "corrupt.bin"), "checksum"},
        {"inspect --json " + quoted(dir_ / "corrupt.bin"), "checksum"},
    };
    // The JSON form must refuse a corrupt image too, not just the text report.
    for (const auto& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << ": " << r.err;
    }
}

} // namespace

TEST_F(CliImage, CheckNamesEachMalformedParGenWithItsPlace) {
    const fs::path project = dir_ / "malformed";
    fs::create_directory(project);
    // The same ParGen.xml is rewritten for each sample, so it is the only file in the folder that
    // check can complain about.
    for (const MalformedXml& m : malformedXml()) {
        writeBytes(project / "ParGen.xml", m.content);
        const CliRun r = cli("check " + quoted(project));
        EXPECT_EQ(r.exitCode, 1) << m.name;
        // The line must begin with the file name and a quoted part. The two checks below want the
        // reason and the line number, whatever the parser's own wording between them.
        EXPECT_EQ(r.out.rfind("ParGen.xml: \"", 0), 0u) << m.name << ": " << r.out;
        EXPECT_NE(r.out.find("\" is not well-formed XML: "), std::string::npos) << m.name << ": " << r.out;
        EXPECT_NE(r.out.find(" at line "), std::string::npos) << m.name << ": " << r.out;
    }
}
