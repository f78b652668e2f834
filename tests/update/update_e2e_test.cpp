// The update path end to end on loopback: the programs themselves, the updater run against
// the simulated converter. Each simulator takes free ports of its own, so runs in parallel
// never meet.
#include "../core/TempDir.h"
#include "BuildFirmwareKey.h"
#include "UdpSender.h"
#include "LoopbackParameters.h"
#include "Child.h"
#include "image/BankCompiler.h"
#include "update/FirmwareFile.h"
#include "update/Updater.h"
#include "update/UpdaterParameters.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <netinet/in.h>
#include <random>
#include <regex>
#include <sys/stat.h>
#include <thread>

using namespace telvari;
using namespace telvari::update;

namespace {

// The build folder's test key, whose public half the programs trust; none when the build
// trusts a maker's key, and then the firmware cannot be signed here.
const SigningKey* buildTestKey() {
    // A local static: the key file is read on the first call only, and the pointer handed out
    // stays valid until the program ends.
    static const std::optional<SigningKey> key = []() -> std::optional<SigningKey> {
        SigningKey k;
        if (buildTestKeyFile().empty() || !SigningKey::fromPemFile(buildTestKeyFile(), k)) return std::nullopt;
        return k;
    }();
    return key ? &*key : nullptr;
}
// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which has
// to be the test body.
#define SKIP_WITHOUT_TEST_KEY()                                                                                  \
    if (!buildTestKey()) GTEST_SKIP() << "this build trusts a maker's key: no firmware can be signed here"

// Only a view: the string must outlive the span and stay unchanged while it is used.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The simulated converter on 127.0.0.1, with its memory written to a file when it ends.
class Simulator {
public:
    // `protection`: the one code it accepts; empty for the build's two.
    // `memory`: the file it keeps its memory in, written through; a new one when empty.
    Simulator(const TempDir& dir, std::vector<std::string> options, const std::string& protection = "RIGHT-CODE",
              std::filesystem::path memory = {})
        : memoryFile_(memory.empty() ? dir / ("memory-" + std::to_string(++count_) + ".bin") : memory), child_([&] {
              // Port 0 lets the system choose, so the real numbers are known only from what the
              // simulator prints.
              std::vector<std::string> argv = {
                  CONVERTER_SIM, "--address",    "127.0.0.1",         "--port", "0", "--port-sec",
                  "0",           "--memory", memoryFile_.string()};
              if (!protection.empty()) argv.insert(argv.end(), {"--protection", protection});
              argv.insert(argv.end(), options.begin(), options.end());
              return argv;
          }()) {
        // Waits for the first line end only. The patterns below search what has arrived by then,
        // so the ports have to be printed no later than that.
        EXPECT_TRUE(child_.waitForOutput("\n", 10000)) << child_.output();
        std::smatch m;
        const std::string first = child_.output();
        if (std::regex_search(first, m, std::regex("ports ([0-9]+) and ([0-9]+)"))) {
            port = std::stoi(m[1]);
            portSec = std::stoi(m[2]);
        }
        if (std::regex_search(first, m, std::regex("BACnet/IP port ([0-9]+)"))) bacnetPort = std::stoi(m[1]);
        // With no match the port stays 0, and the failure shows here with the output rather than
        // later as a converter that does not answer.
        EXPECT_NE(port, 0) << first;
    }
    // Stops the simulator and gives its memory.
    std::string stop() {
        // The file is read only after the program has ended with 0. The wait also drains the pipe,
        // so lines printed while ending are in `output()` after this call but perhaps not before
        // it.
        child_.write("quit\n");
        EXPECT_EQ(child_.wait(10000), 0) << child_.output();
        return readBytes(memoryFile_);
    }
    // A power cut: the memory file holds what was written through.
    void kill() {
        ::kill(child_.pid(), SIGKILL);
        // Reaps the process and stores its status. After that the file has no writer left, and the
        // destructor of `child_` does not signal the pid again.
        child_.wait(10000);
    }
    // Can be called while the simulator runs; it sees what has been written through so far.
    std::string memory() const { return readBytes(memoryFile_); }
    std::string output() const { return child_.output(); }

    // Read by `Bench::parameters` at each call, so a test may change them to aim the updater
    // elsewhere.
    int port = 0, portSec = 0;
    int bacnetPort = 0; // with --bacnet-port

private:
    // Numbers the memory files, so two simulators in one folder do not share one unless a test
    // names it.
    static inline int count_ = 0;
    // Must stay declared before `child_`: members are built in this order, and the argument list
    // of the child is made from this path.
    std::filesystem::path memoryFile_;
    Child child_;
};

// A project built by the core, the firmware file, and the parameter file the update dialog
// writes for 127.0.0.1.
struct Bench {
    Bench() {
        std::filesystem::create_directories(dir / "MASTER");
        std::filesystem::create_directories(dir / "PROJECTS");
        std::filesystem::copy(std::filesystem::path(TELVARI_FIXTURES) / "image" / "project",
                              dir / "PROJECTS" / "Hall");
        std::filesystem::create_directories(dir / "PROJECTS" / "Hall" / "bin");
        image::BankCompiler compiler;
        // The image is built and saved, then read from the disk again, so `bank` is compared as
        // the bytes in the file the updater loads, not as the compiler's own state.
        EXPECT_TRUE(compiler.Build_Bank(dir / "PROJECTS" / "Hall"));
        EXPECT_TRUE(compiler.Save_Bank(dir / "PROJECTS" / "Hall"));
        bank = readBytes(dir / "PROJECTS" / "Hall" / "bin" / "bank.bin");
        // A repeatable pattern: i = 1 gives 31 >> 3 = 3, i = 2 gives 7, i = 3 gives 11, cut to
        // eight bits. 40000 bytes make 39 blocks of 1024 and a last one of 64, so a short final
        // block is covered too.
        for (std::size_t i = 0; i < 40000; ++i)
            code.push_back(static_cast<char>((i * 31) >> 3));
        // Without the test key MASTER gets no firmware file, so tests that load firmware have to
        // skip first.
        if (buildTestKey()) useFirmware(code, 1);
    }
    // The firmware file, signed with the build's test key unless another file is given whole.
    void useFirmware(const std::string& firmware, std::uint32_t version) {
        // The key pointer is used without a check: call this only where `buildTestKey()` gives
        // one. Each call replaces the file in MASTER.
        const auto file = makeFirmwareFile(0x8000, bytesOf(firmware), version, *buildTestKey());
        writeFirmwareFile({file.begin(), file.end()});
    }
    // Takes the bytes as they are, which lets a test put a tampered or outdated file in place.
    void writeFirmwareFile(const std::vector<std::uint8_t>& file) {
        writeBytes(dir / "MASTER" / kFirmwareFileName, {reinterpret_cast<const char*>(file.data()), file.size()});
    }
    std::filesystem::path parameters(const Simulator& sim, int option, bool readBack,
                                     const std::string& code = "RIGHT-CODE") {
        // The same code is given for both protections, so one argument decides whether the
        // converter accepts the updater.
        UpdaterParameters p = loopbackParameters(dir, option, readBack, code, code);
        p.bootPort = sim.port;
        p.bootPortSec = sim.portSec;
        // Each call overwrites the one parameter file. Call it again after a simulator was
        // replaced, as the new one has other ports.
        EXPECT_TRUE(writeParameterFile(dir / kParameterFileName, p));
        return dir / kParameterFileName;
    }
    // The updater without its window; its exit code, and its output in `log`.
    int runUpdater(const std::filesystem::path& parameters, std::vector<std::string> extra = {}) {
        // The extra options go last, after the fixed ones.
        std::vector<std::string> argv = {ETHERNET_UPDATE, "--no-window", "--parameters", parameters.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        Child updater(argv);
        const auto code = updater.wait(60000);
        log = updater.output();
        // -2 means the updater was still running after 60 seconds, and -1 that a signal ended it;
        // neither can be mistaken for a real exit code, which lies between 0 and 255.
        return code.value_or(-2);
    }
    // Tests declare the bench before the simulator, so that the simulator is gone before its
    // folder object is.
    TempDir dir;
    std::string bank, code, log;
};

// A range past the end gives an empty string, where `substr` would throw or return a shorter
// piece, so the comparison in the test simply fails.
std::string at(const std::string& memory, std::size_t address, std::size_t n) {
    return address + n <= memory.size() ? memory.substr(address, n) : std::string();
}

// The firmware the boot loader would start, from a memory image: the range its closing
// record names, when that record holds. A record over other content is a mix, and a fault.
std::optional<std::string> committedFirmware(const std::string& memory) {
    const auto m = std::span(reinterpret_cast<const std::uint8_t*>(memory.data()), memory.size());
    // One command byte and three 32-bit numbers make the 13 bytes. The memory image has to reach
    // at least 0x7810D, as `subspan` does not check this.
    boot::Reader r(m.subspan(0x78100, 13));
    std::uint8_t command = 0;
    std::uint32_t start = 0, length = 0, crc = 0;
    r.u8(command);
    r.u32(start);
    r.u32(length);
    r.u32(crc);
    // An unwritten cell reads 0xFF, so this first byte means that no record has been written. That
    // is a valid state, not a failure.
    if (command == 0xFF) return std::nullopt;
    // The order matters: the start and the length are tested first, and `&&` stops there, so the
    // checksum is not computed over a range outside 0x8000 to 0x50000.
    EXPECT_TRUE(start == 0x8000 && length <= 0x48000 && boot::crc32(m.subspan(start, length)) == crc)
        << "a closing record over mixed content";
    return memory.substr(start, length);
}

// Without read-back, the updater's own report is not enough, so the test compares the converter's
// memory with the image file.
TEST(UpdatePath, ConfigurationReachesTheConverterByteForByte) {
    Bench s;
    Simulator sim(s.dir, {});
    EXPECT_EQ(s.runUpdater(s.parameters(sim, ConfigurationOnly, false)), 0) << s.log;
    const std::string memory = sim.stop();
    // The image is 10496 bytes, 0x2900, so it fills 0x66000 up to but not including 0x68900.
    EXPECT_EQ(at(memory, 0x66000, 10496), s.bank);
    EXPECT_EQ(at(memory, 0x8000, 16), std::string(16, '\xFF')); // no firmware was asked for
    // The simulator prints the image it took, decoded.
    EXPECT_NE(sim.output().find("general-block checksum holds"), std::string::npos) << sim.output();
    EXPECT_NE(sim.output().find("device_name               \"hall-east\""), std::string::npos)
        << sim.output();
    EXPECT_NE(s.log.find("Update complete: 1 operation done."), std::string::npos) << s.log;
}

// Loads both banks in one run, with the read-back on for each.
TEST(UpdatePath, FirmwareAndConfigurationReadBack) {
    SKIP_WITHOUT_TEST_KEY();
    Bench s;
    Simulator sim(s.dir, {});
    EXPECT_EQ(s.runUpdater(s.parameters(sim, FirmwareAndConfiguration, true)), 0) << s.log;
    const std::string memory = sim.stop();
    EXPECT_EQ(at(memory, 0x8000, s.code.size()), s.code);
    EXPECT_EQ(at(memory, 0x66000, 10496), s.bank);
    // Equal bytes at 0x8000 would not show that the load was closed; this also demands a closing
    // record whose length and checksum fit.
    EXPECT_EQ(committedFirmware(memory), s.code);
    // Both operations were read back.
    const std::regex verified("Read back and verified");
    // A default-built iterator marks the end, so the distance is the number of matches. The
    // pattern is a named object because the iterator keeps a pointer to it.
    EXPECT_EQ(
        std::distance(std::sregex_iterator(s.log.begin(), s.log.end(), verified), std::sregex_iterator()), 2)
        << s.log;
}

TEST(UpdatePath, LossyConverterStillGetsEverything) {
    Bench s;
    // A fifth of the datagrams lost each way: about one exchange in three needs another try.
    Simulator sim(s.dir, {"--drop", "20", "--seed", "7"});
    // 15 retries make 16 tries. An exchange survives with 0.8 * 0.8 = 0.64, so 16 failures in a
    // row have a chance of 0.36 to the 16th, below one in ten million.
    EXPECT_EQ(
        s.runUpdater(s.parameters(sim, ConfigurationOnly, true), {"--timeout-ms", "40", "--retries", "15"}),
        0)
        << s.log;
    EXPECT_EQ(at(sim.stop(), 0x66000, 10496), s.bank);
    // Makes sure that datagrams really were lost; on a perfect link the checks above would prove
    // nothing about retries.
    EXPECT_NE(s.log.find("no answer, asking again"), std::string::npos) << s.log;
}

// Runs the same double load over different links and settings; the result in memory has to be the
// same in each case.
TEST(UpdatePath, WindowOfOneAndFaultyOrSlowLinksStillLoadEverything) {
    const struct {
        const char* what;
        std::vector<std::string> simOptions, updaterOptions;
        // The shortest time the run may take; 0 sets no bound.
        int leastMs = 0;
    } cases[] = {
        {"one request at a time", {}, {"--window", "1"}},
        {"late, lost, doubled and overtaken datagrams",
         {"--delay-ms", "3", "--drop", "10", "--reorder", "20", "--duplicate", "20", "--seed", "11"},
         {"--timeout-ms", "100", "--retries", "10"}},
        // Each operation: Open, Prove and Finish, the firmware's Manifest, and one round trip
        // per window of writes and of reads: 4 + 3 + 3 for the firmware's 40 blocks, 3 + 1 + 1
        // for the image's 11.
        {"a round trip of 20 ms", {"--delay-ms", "20"}, {}, 15 * 20},
    };
    // Each case gets its own bench and simulator, so content loaded by an earlier case cannot
    // satisfy the checks of a later one.
    for (const auto& c : cases) {
        Bench s;
        Simulator sim(s.dir, c.simOptions);
        // Taken once the simulator is up, so its starting time does not count towards the lower
        // bound.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(s.runUpdater(s.parameters(sim, FirmwareAndConfiguration, true), c.updaterOptions), 0)
            << c.what << "\n" << s.log;
        // For the slow link, 10 round trips for the firmware and 5 for the image make 15, or 300
        // ms. A faster run would mean that the delay was not applied or that a step was left out.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.leastMs)) << c.what;
        const std::string memory = sim.stop();
        EXPECT_EQ(committedFirmware(memory), s.code) << c.what;
        EXPECT_EQ(at(memory, 0x66000, 10496), s.bank) << c.what;
    }
}

// A converter that takes datagrams and gives no answer must lead to its own exit code, after the
// full waiting time but not much later.
TEST(UpdatePath, SilentConverterFailsClearlyWithinTheTimeOuts) {
    Bench s;
    Simulator sim(s.dir, {"--silent"});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        s.runUpdater(s.parameters(sim, ConfigurationOnly, false), {"--timeout-ms", "50", "--retries", "2"}),
        static_cast<int>(Outcome::NoAnswer))
        << s.log;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Two ports, three tries of 50 ms each: 300 ms, with room for a busy machine.
    EXPECT_GE(ms.count(), 300);
    // The lower bound shows that no try was cut short, this one that the updater gives up instead
    // of hanging.
    EXPECT_LT(ms.count(), 5000);
    // Both ports are named with the numbers the system chose, so the message must come from the
    // parameters and not from fixed defaults.
    EXPECT_NE(s.log.find("the converter at 127.0.0.1 does not answer on port " + std::to_string(sim.port) +
                         " or " + std::to_string(sim.portSec)),
              std::string::npos)
        << s.log;
    // Still 0xFF at the start of the configuration bank: nothing was written there.
    EXPECT_EQ(at(sim.stop(), 0x66000, 16), std::string(16, '\xFF'));
}

// The updater is given another code than the simulator's, and both sides have to say why the
// session ended.
TEST(UpdatePath, WrongProtectionCodeIsRefusedAndReported) {
    Bench s;
    Simulator sim(s.dir, {});
    EXPECT_EQ(s.runUpdater(s.parameters(sim, ConfigurationOnly, false, "WRONG-CODE")),
              static_cast<int>(Outcome::ProtectionRefused))
        << s.log;
    EXPECT_NE(s.log.find("refused the authentication"), std::string::npos) << s.log;
    // `stop` is called here, before the simulator's output is searched, so that its last lines
    // have been read.
    EXPECT_EQ(at(sim.stop(), 0x66000, 16), std::string(16, '\xFF'));
    EXPECT_NE(sim.output().find("session refused: the proof does not match"), std::string::npos) << sim.output();
}

// One cell of the simulated memory is faulty, 16 bytes into the image. Read-back has to be on,
// because the mismatch is found by reading the converter's bytes again.
TEST(UpdatePath, VerificationMismatchIsReported) {
    Bench s;
    Simulator sim(s.dir, {"--faulty-cell", "0x66010"});
    EXPECT_EQ(s.runUpdater(s.parameters(sim, ConfigurationOnly, true)),
              static_cast<int>(Outcome::VerifyMismatch))
        << s.log;
    // The address in the message is the converter's, 0x66010, not the offset 0x10 in the image
    // file.
    EXPECT_NE(s.log.find("verification mismatch: the converter holds a different byte at 0x66010"),
              std::string::npos)
        << s.log;
}

TEST(UpdatePath, MissingFilesAreNamed) {
    Bench s;
    // The path goes straight to the updater, without `parameters`, so no such file has been
    // written.
    EXPECT_EQ(s.runUpdater(s.dir / "nowhere.xml"), static_cast<int>(Outcome::BadParameters)) << s.log;
    EXPECT_NE(s.log.find("nowhere.xml"), std::string::npos) << s.log;

    Simulator sim(s.dir, {});
    // Removing a file that is not there is no error, so this line also works in a build without
    // the test key.
    std::filesystem::remove(s.dir / "MASTER" / kFirmwareFileName);
    EXPECT_EQ(s.runUpdater(s.parameters(sim, FirmwareOnly, false)), static_cast<int>(Outcome::FileProblem))
        << s.log;
    EXPECT_NE(s.log.find("Sim41508.sim"), std::string::npos) << s.log;
}

TEST(UpdatePath, ParameterFileIsFoundBesideTheUpdater) {
    // The portable layout, as the configurator starts it: no arguments but the window switch.
    Bench s;
    Simulator sim(s.dir, {});
    // Called for its effect alone: it leaves the parameter file in the folder where the copy of
    // the updater is put next.
    s.parameters(sim, ConfigurationOnly, false);
    std::filesystem::copy_file(ETHERNET_UPDATE, s.dir / "Ethernet_Update");
    // Started directly, since `runUpdater` would pass `--parameters` and run the program from its
    // build folder.
    Child updater({(s.dir / "Ethernet_Update").string(), "--no-window"});
    EXPECT_EQ(updater.wait(60000), 0) << updater.output();
    EXPECT_EQ(at(sim.stop(), 0x66000, 10496), s.bank);
}

// The records of the loads a project keeps.
std::vector<std::filesystem::path> loadRecords(const std::filesystem::path& project) {
    // The error-code forms do not throw: a project without this folder gives an empty list. The
    // order of the entries is the file system's own, so the tests first check that there is
    // exactly one.
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(project / ".history" / "loads", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".xml") out.push_back(it->path());
    return out;
}

// telvari-cli update: build, probe, parameter file, the updater without its window.
TEST(CliUpdate, BuildsProbesAndRunsTheUpdater) {
    Bench s;
    // The empty code leaves the simulator on the build's two, since the command line below names
    // none.
    Simulator sim(s.dir, {}, "");
    // The bench has already built an image. It is removed so that the command has to build one
    // itself, and a stale file cannot pass for it.
    std::filesystem::remove(s.dir / "PROJECTS" / "Hall" / "bin" / "bank.bin");
    Child cli({TELVARI_CLI, "update", (s.dir / "PROJECTS" / "Hall").string(), "--ip", "127.0.0.1", "--option",
               "configuration", "--read-back", "--boot-port", std::to_string(sim.port), "--boot-port-sec",
               std::to_string(sim.portSec), "--data-folder", s.dir.path().string(), "--updater",
               ETHERNET_UPDATE});
    const auto code = cli.wait(60000);
    if (code == 13) GTEST_SKIP() << "this machine allows no ICMP echo socket: " << cli.output();
    ASSERT_EQ(code, 0) << cli.output();
    for (const char* line : {"Image built:", "The converter at 127.0.0.1 answers", "Read back and verified",
                             "Update complete: 1 operation done."})
        EXPECT_NE(cli.output().find(line), std::string::npos) << line << "\n" << cli.output();
    // Compared with the file the command has just built, not with `s.bank`, which dates from the
    // bench.
    const std::string sent = at(sim.stop(), 0x66000, 10496);
    EXPECT_EQ(sent, readBytes(s.dir / "PROJECTS" / "Hall" / "bin" / "bank.bin"));
    // The parameter file was written by the command here, so this shows that `--read-back` got
    // through to it.
    EXPECT_NE(readBytes(s.dir / kParameterFileName).find("<Ope_Read_Back>1</Ope_Read_Back>"),
              std::string::npos);
    // The project keeps what went where, how it ended, and the image itself.
    const std::vector<std::filesystem::path> records = loadRecords(s.dir / "PROJECTS" / "Hall");
    // An ASSERT, because the lines below use `records[0]`.
    ASSERT_EQ(records.size(), 1u) << cli.output();
    EXPECT_TRUE(records[0].filename().string().ends_with("-127.0.0.1.xml")) << records[0];
    const std::string record = readBytes(records[0]);
    for (const char* part : {"<Address>127.0.0.1</Address>", "<Option>2</Option>", "<Read_Back>1</Read_Back>",
                             "<Exit_Code>0</Exit_Code>", "<Size>10496</Size>"})
        EXPECT_NE(record.find(part), std::string::npos) << part << "\n" << record;
    std::filesystem::path image = records[0];
    // `replace_extension` changes `image` itself, so from here on it names the kept .bin file,
    // which is also what the diff gets.
    EXPECT_EQ(readBytes(image.replace_extension(".bin")), sent);
    // What the converter got is what the project holds: the diff finds nothing to change.
    Child diff({TELVARI_CLI, "diff", (s.dir / "PROJECTS" / "Hall").string(), image.string()});
    EXPECT_EQ(diff.wait(60000), 0) << diff.output();
}

TEST(CliUpdate, PassesTheUpdatersFailureOn) {
    Bench s;
    // The simulator accepts only this code and the command gives none, so the proof is bound to be
    // refused.
    Simulator sim(s.dir, {}, "OTHER");
    Child cli({TELVARI_CLI, "update", (s.dir / "PROJECTS" / "Hall").string(), "--ip", "127.0.0.1", "--option",
               "configuration", "--boot-port", std::to_string(sim.port), "--boot-port-sec",
               std::to_string(sim.portSec), "--data-folder", s.dir.path().string(), "--updater",
               ETHERNET_UPDATE});
    const auto code = cli.wait(60000);
    if (code == 13) GTEST_SKIP() << "this machine allows no ICMP echo socket: " << cli.output();
    // The command ends with the updater's own exit code, so a script can tell the reasons for a
    // failure apart.
    EXPECT_EQ(code, static_cast<int>(Outcome::ProtectionRefused)) << cli.output();
    const std::vector<std::filesystem::path> records = loadRecords(s.dir / "PROJECTS" / "Hall");
    // A load that failed is recorded as well, with the exit code it ended with.
    ASSERT_EQ(records.size(), 1u) << cli.output();
    EXPECT_NE(readBytes(records[0]).find("<Exit_Code>" + std::to_string(static_cast<int>(Outcome::ProtectionRefused)) + "</Exit_Code>"), std::string::npos)
        << readBytes(records[0]);
    // A dotted address only: a name is refused before anything is sent.
    Child byName({TELVARI_CLI, "update", (s.dir / "PROJECTS" / "Hall").string(), "--ip", "localhost",
                  "--data-folder", s.dir.path().string(), "--updater", ETHERNET_UPDATE});
    EXPECT_EQ(byName.wait(60000), 11) << byName.output();
}

// The installer's path: load the configuration, then check over BACnet/IP that the converter
// answers with the project's identity; before the load it holds none and stays silent.
TEST(CliVerify, AfterTheUpdateTheConverterAnswersWithTheProjectsIdentity) {
    Bench s;
    Simulator sim(s.dir, {"--bacnet-port", "0"}, "");
    // An ASSERT, because the number goes into the project file below and 0 would make the later
    // checks meaningless.
    ASSERT_NE(sim.bacnetPort, 0) << sim.output();
    const std::filesystem::path project = s.dir / "PROJECTS" / "Hall";
    // The project names the port the simulator took, so that the port line can match.
    std::string parGen = readBytes(project / "ParGen.xml");
    // The changed text stays in `parGen` and is used again for the rename at the end, so the port
    // still fits then.
    parGen = std::regex_replace(parGen, std::regex("<BACnet_PORT>[0-9]+</BACnet_PORT>"),
                                "<BACnet_PORT>" + std::to_string(sim.bacnetPort) + "</BACnet_PORT>");
    writeBytes(project / "ParGen.xml", parGen);
    // Gives the exit code and leaves the output in `s.log`. The three calls expect 2 for no
    // answer, 0 for a match and 1 for a difference.
    const auto verify = [&] {
        Child cli({TELVARI_CLI, "verify", project.string(), "--ip", "127.0.0.1", "--timeout-ms", "300", "--retries", "1"});
        const auto code = cli.wait(30000);
        s.log = cli.output();
        return code.value_or(-2);
    };
    // Run before the load on purpose: the same command against the same simulator has to fail
    // first, so the later success can only come from the load.
    EXPECT_EQ(verify(), 2) << s.log;
    EXPECT_NE(s.log.find("No answer: no I-Am for device 4100"), std::string::npos) << s.log;

    Child update({TELVARI_CLI, "update", project.string(), "--ip", "127.0.0.1", "--option", "configuration",
                  "--boot-port", std::to_string(sim.port), "--boot-port-sec", std::to_string(sim.portSec),
                  "--data-folder", s.dir.path().string(), "--updater", ETHERNET_UPDATE});
    const auto code = update.wait(60000);
    if (code == 13) GTEST_SKIP() << "this machine allows no ICMP echo socket: " << update.output();
    ASSERT_EQ(code, 0) << update.output();

    EXPECT_EQ(verify(), 0) << s.log;
    // The lines are compared with their spacing, so a change to the column widths of the table
    // shows up here.
    for (const std::string line : {"Device instance               4100                4100            matches",
                                   "Object_Name                   hall-east           hall-east       matches",
                                   "The converter answers with the identity the project gives it."})
        EXPECT_NE(s.log.find(line), std::string::npos) << line << "\n" << s.log;
    EXPECT_NE(s.log.find("UDP port                      " + std::to_string(sim.bacnetPort)), std::string::npos) << s.log;

    // The project renamed after the load: the converter still answers with the old name.
    writeBytes(project / "ParGen.xml", std::regex_replace(parGen, std::regex("hall-east"), "hall-west"));
    EXPECT_EQ(verify(), 1) << s.log;
    EXPECT_NE(s.log.find("Object_Name                   hall-west           hall-east       differs"), std::string::npos)
        << s.log;
}

// The same rule as for the updater alone, here through the command line, which has to pass both
// the refusal and the permission on.
TEST(CliUpdate, OlderFirmwareOnlyWithAllowDowngrade) {
    SKIP_WITHOUT_TEST_KEY();
    Bench s;
    Simulator sim(s.dir, {}, "");
    // Runs the same firmware load each time with `extra` added at the end; the output goes to
    // `s.log`, and -2 means it did not end in time.
    const auto cli = [&](std::vector<std::string> extra) {
        std::vector<std::string> argv = {TELVARI_CLI, "update", (s.dir / "PROJECTS" / "Hall").string(), "--ip",
                                         "127.0.0.1", "--option", "firmware", "--boot-port",
                                         std::to_string(sim.port), "--boot-port-sec", std::to_string(sim.portSec),
                                         "--data-folder", s.dir.path().string(), "--updater", ETHERNET_UPDATE};
        argv.insert(argv.end(), extra.begin(), extra.end());
        Child run(argv);
        const auto code = run.wait(60000);
        s.log = run.output();
        return code.value_or(-2);
    };
    s.useFirmware(s.code, 7);
    // The first run also finds out whether the machine allows the probe, so the later runs need no
    // check for 13.
    const int first = cli({});
    if (first == 13) GTEST_SKIP() << "this machine allows no ICMP echo socket: " << s.log;
    ASSERT_EQ(first, 0) << s.log;
    // The same bytes in reverse: equal in length but different in content, so the final check can
    // tell which of the two images was loaded.
    const std::string older(s.code.rbegin(), s.code.rend());
    s.useFirmware(older, 6);
    EXPECT_EQ(cli({}), static_cast<int>(Outcome::DowngradeRefused)) << s.log;
    EXPECT_EQ(cli({"--allow-downgrade"}), 0) << s.log;
    // An empty optional is not equal to any string, so a missing record fails too. EXPECT_TRUE
    // keeps 40000 bytes of binary out of the message.
    EXPECT_TRUE(committedFirmware(sim.stop()) == older);
}

// ---- Signed firmware and its version ----

using R = boot::Result;

// Puts back the checksums a change broke, as someone who tampers with a file would.
void mendChecksums(std::vector<std::uint8_t>& file) {
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // This has to come first: bytes 16 to 19 lie within the first 24, which the checksum at 24
    // covers. In the other order the second checksum would be out of date at once.
    put(16, boot::crc32(std::span(file).subspan(kFirmwareHeaderSize)));
    put(24, boot::crc32(std::span(file).first(24)));
}

TEST(SignedFirmware, OneChangedByteIsRefusedByTheUpdaterAndByTheConverter) {
    SKIP_WITHOUT_TEST_KEY();
    Bench s;
    // A short idle time, because the refused session further down has to end by itself before the
    // good file can be loaded.
    Simulator sim(s.dir, {"--idle-timeout-ms", "300"});
    const std::string signedFile = readBytes(s.dir / "MASTER" / kFirmwareFileName);
    std::vector<std::uint8_t> tampered(signedFile.begin(), signedFile.end());
    // Flips the lowest bit of one byte well inside the code, past the header.
    tampered[kFirmwareHeaderSize + 20000] ^= 0x01;
    // With the checksums right again, only the signature can show the change; otherwise the file
    // might be refused as merely damaged.
    mendChecksums(tampered);
    s.writeFirmwareFile(tampered);
    EXPECT_EQ(s.runUpdater(s.parameters(sim, FirmwareOnly, false)), static_cast<int>(Outcome::SignatureRefused))
        << s.log;
    EXPECT_NE(s.log.find("is not signed with the maker's key: its signature does not hold"), std::string::npos)
        << s.log;
    EXPECT_NE(s.log.find("firmware signature refused (exit code 17)"), std::string::npos) << s.log;
    // The refusal has to come before any connection, so the log must not even mention one.
    EXPECT_EQ(s.log.find("Connecting"), std::string::npos) << "nothing was sent\n" << s.log;

    // The same bytes sent by hand, past the updater's check.
    UdpSender hand(sim.port);
    BootSender& a = hand.sender;
    const std::vector<std::uint8_t> code(tampered.begin() + kFirmwareHeaderSize, tampered.end());
    ASSERT_EQ(a.open(kBankFirmware, 0x8000, static_cast<std::uint32_t>(code.size()), 401), R::Ok);
    ASSERT_EQ(a.prove("RIGHT-CODE"), R::Ok);
    // The header is accepted at this point although the code will not fit it: the signature covers
    // the code as well, which has not arrived yet. The refusal is therefore expected at Finish.
    ASSERT_EQ(a.manifest(std::span(tampered).first(kFirmwareHeaderSize)), R::Ok);
    // 40000 bytes give 78 writes of 512 and a last one of 64; `std::min` keeps that last range
    // inside the code.
    for (std::size_t at = 0; at < code.size(); at += 512)
        ASSERT_EQ(a.write(static_cast<std::uint32_t>(at),
                          {code.begin() + at, code.begin() + std::min(code.size(), at + 512)}),
                  R::Ok);
    EXPECT_EQ(a.finish(code), R::FirmwareRefused);
    // The tampered bytes were received, but without the record the boot loader has no firmware to
    // start.
    EXPECT_FALSE(committedFirmware(sim.memory())) << "no closing record";

    // Once the refused session has timed out, the file as the maker signed it goes in.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    s.writeFirmwareFile({signedFile.begin(), signedFile.end()});
    EXPECT_EQ(s.runUpdater(s.parameters(sim, FirmwareOnly, false)), 0) << s.log;
    EXPECT_TRUE(committedFirmware(sim.stop()) == s.code);
    EXPECT_NE(sim.output().find("finish refused: the firmware received is not signed with the maker's key"),
              std::string::npos)
        << sim.output();
}

// Needs no signing key, as the file is put together by hand without a signature.
TEST(SignedFirmware, OldFormatIsRefusedWithItsReason) {
    Bench s;
    Simulator sim(s.dir, {});
    // The fields take 4 + 2 + 2 + 4 + 4 + 4 = 20 bytes; with the checksum added below, the head
    // has the 24 bytes that its third field gives.
    const auto head = boot::Writer()
                          .bytes(bytesOf("TVFW"))
                          .u16(1)
                          .u16(24)
                          .u32(0x8000)
                          .u32(static_cast<std::uint32_t>(s.code.size()))
                          .u32(boot::crc32(bytesOf(s.code)))
                          .take();
    // Both checksums are right, so the file is refused for its format and not as a damaged one.
    s.writeFirmwareFile(boot::Writer().bytes(head).u32(boot::crc32(head)).bytes(bytesOf(s.code)).take());
    EXPECT_EQ(s.runUpdater(s.parameters(sim, FirmwareOnly, false)), static_cast<int>(Outcome::SignatureRefused))
        << s.log;
    EXPECT_NE(s.log.find("is an unsigned firmware file of the old format 1: only signed firmware (format 2) is "
                         "loaded"),
              std::string::npos)
        << s.log;
}

TEST(SignedFirmware, OlderVersionNeedsAllowDowngrade) {
    SKIP_WITHOUT_TEST_KEY();
    Bench s;
    Simulator sim(s.dir, {});
    std::string older = s.code;
    // The XOR changes each byte, so the two images have the same length and differ at every place.
    for (char& c : older) c = static_cast<char>(c ^ 0x5A);
    s.useFirmware(s.code, 7);
    ASSERT_EQ(s.runUpdater(s.parameters(sim, FirmwareOnly, false)), 0) << s.log;
    s.useFirmware(older, 6);
    // The signature of this file holds; the version alone, 6 after 7, is the reason for the
    // refusal.
    EXPECT_EQ(s.runUpdater(s.parameters(sim, FirmwareOnly, false)), static_cast<int>(Outcome::DowngradeRefused))
        << s.log;
    EXPECT_NE(s.log.find("the converter holds firmware version 7; Sim41508.sim is version 6, an older one"),
              std::string::npos)
        << s.log;
    EXPECT_NE(s.log.find("older firmware refused (exit code 18)"), std::string::npos) << s.log;
    // Read while the simulator keeps running, since the next run needs it.
    EXPECT_TRUE(committedFirmware(sim.memory()) == s.code) << "the newer firmware still runs";
    EXPECT_EQ(s.runUpdater(s.parameters(sim, FirmwareOnly, false), {"--allow-downgrade"}), 0) << s.log;
    EXPECT_NE(s.log.find("Firmware version 6 accepted (the converter holds version 7)"), std::string::npos) << s.log;
    const std::string memory = sim.stop();
    EXPECT_TRUE(committedFirmware(memory) == older);
    // The record holds the version and then its complement, both lowest byte first: 6 is 06 00 00
    // 00, and its complement 0xFFFFFFF9 is F9 FF FF FF. It now says 6, so the permitted downgrade
    // lowered the stored version too. The length 8 is given because the text contains zero bytes.
    EXPECT_EQ(at(memory, boot::kFirmwareVersionRecord, 8), std::string("\x06\0\0\0\xF9\xFF\xFF\xFF", 8));
}

// The maker's tool: a key of the maker's own, and a file of the old format signed with it.
TEST(FirmwareSign, SignsWithAKeyKeptToItsOwner) {
    TempDir dir;
    // Runs the tool to its end and gives its exit code; `out`, when given, is replaced with the
    // output of this run.
    const auto run = [](std::vector<std::string> args, std::string* out = nullptr) {
        args.insert(args.begin(), FIRMWARE_SIGN);
        Child tool(args);
        const auto code = tool.wait(30000);
        if (out) *out = tool.output();
        return code.value_or(-2);
    };
    const std::string key = (dir / "maker.pem").string(), pub = (dir / "maker.pub").string();
    std::string out;
    ASSERT_EQ(run({"--new-key", key, pub}, &out), 0) << out;
    // Exactly mode 0600: the owner may read and write, and no other bit is set.
    EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string before = readBytes(key);
    // The same command again: it must fail and leave the key as it was, since replacing the key
    // would lose it.
    EXPECT_EQ(run({"--new-key", key, pub}, &out), 1);
    EXPECT_NE(out.find("an existing key is never replaced"), std::string::npos) << out;
    EXPECT_EQ(readBytes(key), before);

    const std::vector<std::uint8_t> code(5000, 0x21);
    const auto head = boot::Writer().bytes(bytesOf("TVFW")).u16(1).u16(24).u32(0x8000).u32(5000).u32(boot::crc32(code)).take();
    const auto old = boot::Writer().bytes(head).u32(boot::crc32(head)).bytes(code).take();
    writeBytes(dir / "old.sim", {reinterpret_cast<const char*>(old.data()), old.size()});
    const std::string in = (dir / "old.sim").string(), signedFile = (dir / "new.sim").string();
    // The old format carries no version, so the tool has to ask for one instead of choosing it.
    EXPECT_EQ(run({"--key", key, in, signedFile}, &out), 1);
    EXPECT_NE(out.find("give one with --firmware-version"), std::string::npos) << out;
    ASSERT_EQ(run({"--key", key, "--firmware-version", "12", in, signedFile}, &out), 0) << out;
    PublicKey trusted{};
    ASSERT_TRUE(publicKeyFromPem(readBytes(pub), trusted));
    const std::string made = readBytes(signedFile);
    FirmwareHeader header;
    std::span<const std::uint8_t> madeCode;
    // `madeCode` points into `made`, so that string has to live on through the checks below.
    ASSERT_TRUE(readFirmwareFile(bytesOf(made), header, madeCode));
    EXPECT_EQ(header.version, 12u);
    EXPECT_TRUE(std::equal(madeCode.begin(), madeCode.end(), code.begin(), code.end()));
    EXPECT_TRUE(checkFirmwareSignature(header, madeCode, trusted));
    if (buildTestKey()) {
        // The same file under another public key must fail; this shows that the check above
        // depends on the key and not only on an intact file.
        EXPECT_FALSE(checkFirmwareSignature(header, madeCode, buildTestKey()->publicKey()));
    }

    // A key file others can read is no secret: refused.
    std::filesystem::permissions(key, std::filesystem::perms::group_read, std::filesystem::perm_options::add);
    // Apart from the key's mode this is the command that succeeded above, so the mode is the only
    // thing that can make it fail.
    EXPECT_EQ(run({"--key", key, "--firmware-version", "12", in, signedFile}, &out), 1);
    EXPECT_NE(out.find("can be read or changed by others (mode 0640)"), std::string::npos) << out;
}

// ---- The review's attacks, against the programs on loopback ----

// The signed header of the build-key firmware file for `code`, version 1.
std::vector<std::uint8_t> headerOf(const std::vector<std::uint8_t>& code) {
    // The whole file is made and only its header kept, because the sender passes the code
    // separately with its writes. Needs the build's test key.
    const auto file = makeFirmwareFile(0x8000, code, 1, *buildTestKey());
    return {file.begin(), file.begin() + kFirmwareHeaderSize};
}

TEST(Attacks, SecondUpdaterAndRogueOpenLeaveTheRunningSessionAlone) {
    SKIP_WITHOUT_TEST_KEY();
    Bench s;
    Simulator sim(s.dir, {});
    // Two sockets, so the simulator sees two source ports; that is what sets the rogue apart once
    // it copies the session number.
    UdpSender first(sim.port), rogue(sim.port);
    BootSender& a = first.sender;
    const std::vector<std::uint8_t> code(std::vector<std::uint8_t>(s.code.begin(), s.code.begin() + 1000));
    ASSERT_EQ(a.open(kBankFirmware, 0x8000, 1000, 101), R::Ok);
    ASSERT_EQ(a.prove("RIGHT-CODE"), R::Ok);
    ASSERT_EQ(a.manifest(headerOf(code)), R::Ok);
    ASSERT_EQ(a.write(0, {code.begin(), code.begin() + 500}), R::Ok);

    // Two updaters at once: the second is told, and ends with its own exit code.
    EXPECT_EQ(s.runUpdater(s.parameters(sim, ConfigurationOnly, false)), static_cast<int>(Outcome::Busy)) << s.log;
    EXPECT_NE(s.log.find("the converter is busy with another updater's session"), std::string::npos) << s.log;
    // A rogue's Open, and requests under the running session's number, change nothing.
    EXPECT_EQ(rogue.sender.open(kBankConfiguration, 0x66000, 10496, 202), R::Busy);
    // Open, Prove, Manifest and Write have taken 1 to 4. `ask` raises the copied 4, so the rogue's
    // Erase goes out as 5, the very number the running session uses next.
    rogue.sender.session = a.session;
    rogue.sender.sequence = a.sequence;
    EXPECT_EQ(rogue.sender.erase(0, 1000), R::NoSession);
    EXPECT_EQ(rogue.sender.finish(code), R::NoSession);

    // Also sent as number 5: it is accepted, so the rogue's requests have not used the number up
    // or erased anything.
    ASSERT_EQ(a.write(500, {code.begin() + 500, code.end()}), R::Ok);
    EXPECT_EQ(a.finish(code), R::Ok);
    // Once it is over, the next updater is served.
    EXPECT_EQ(s.runUpdater(s.parameters(sim, ConfigurationOnly, false)), 0) << s.log;
    const std::string memory = sim.stop();
    EXPECT_EQ(at(memory, 0x8000, 1000), std::string(code.begin(), code.end()));
    EXPECT_EQ(at(memory, 0x66000, 10496), s.bank);
}

TEST(Attacks, ReplayedSessionAndLateEraseChangeNothing) {
    SKIP_WITHOUT_TEST_KEY();
    Bench s;
    Simulator sim(s.dir, {});
    UdpSender first(sim.port);
    BootSender& a = first.sender;
    const std::vector<std::uint8_t> code(s.code.begin(), s.code.begin() + 512);
    ASSERT_EQ(a.open(kBankFirmware, 0x8000, 512, 301), R::Ok);
    ASSERT_EQ(a.prove("RIGHT-CODE"), R::Ok);
    ASSERT_EQ(a.manifest(headerOf(code)), R::Ok);
    ASSERT_EQ(a.erase(0, 512), R::Ok);
    ASSERT_EQ(a.write(0, code), R::Ok);
    ASSERT_EQ(a.finish(code), R::Ok);
    // The Erase comes again after Finish, from the same socket.
    EXPECT_EQ(BootSender::resultOf(first.exchange(a.sent[3])), R::NoSession);
    // The whole recorded session, replayed later from another socket, with an older
    // firmware loaded in between.
    EXPECT_EQ(s.runUpdater(s.parameters(sim, FirmwareOnly, false)), 0) << s.log;
    UdpSender replay(sim.port);
    std::vector<R> results;
    // Sent byte for byte as recorded, without `ask`, so the old session, sequence numbers and
    // proof are kept.
    for (const auto& d : a.sent) results.push_back(BootSender::resultOf(replay.exchange(d)));
    // The proof was computed over the nonce of the first Open, so it does not fit the session now
    // being opened.
    EXPECT_EQ(results[1], R::AuthenticationRefused);
    // Without an accepted proof there is no session, so each later request of the recording is
    // turned away.
    for (std::size_t i = 2; i < results.size(); ++i) EXPECT_EQ(results[i], R::NoSession) << i;
    const std::string memory = sim.stop();
    EXPECT_EQ(at(memory, 0x8000, s.code.size()), s.code);
    // The closing record still begins with its command byte; an erased one would give 0xFF.
    EXPECT_EQ(at(memory, 0x78100, 1), "\x0B");
}

TEST(PowerLoss, CutsAtRandomPointsLeaveTheOldImageOrTheNew) {
    // TELVARI_CUTS=N runs a longer loop (scripts or by hand); the seed makes a failure repeatable.
    const int cuts = std::getenv("TELVARI_CUTS") ? std::atoi(std::getenv("TELVARI_CUTS")) : 4;
    const unsigned seed = std::getenv("TELVARI_CUT_SEED") ? std::atoi(std::getenv("TELVARI_CUT_SEED")) : 20240531;
    std::mt19937 random(seed);
    SKIP_WITHOUT_TEST_KEY();
    Bench s;
    std::string images[2] = {s.code, s.code};
    // The complement changes every byte, so a mixture of the two images cannot equal either of
    // them.
    for (char& c : images[1]) c = static_cast<char>(~c);
    // Both of the same version: each replaces the other without a downgrade.
    auto useImage = [&](int i) { s.useFirmware(images[i], 1); };
    // One file for the whole test: a simulator started after a cut finds the memory as the cut
    // left it.
    const std::filesystem::path memoryFile = s.dir / "flash.bin";
    // The losses spread the load out in time, so that more of the cuts fall in the middle of it.
    const std::vector<std::string> lossy = {"--drop", "20", "--idle-timeout-ms", "300"};
    const std::vector<std::string> quick = {"--timeout-ms", "20", "--retries", "30"};
    auto sim = std::make_unique<Simulator>(s.dir, lossy, "RIGHT-CODE", memoryFile);
    useImage(0);
    ASSERT_EQ(s.runUpdater(s.parameters(*sim, FirmwareOnly, true), quick), 0) << s.log;
    // The index of the image the converter holds. It changes sides after each round, so every load
    // brings different content.
    int old = 0;
    int outcomes[3] = {}; // cut before any change, mid-way (no record), after the commit
    for (int cut = 0; cut < cuts; ++cut) {
        const int next = 1 - old;
        // Between 0 and 399 ms. The two draws stand in separate statements, so their order is
        // fixed and a seed gives the same series of cuts.
        const int delayMs = static_cast<int>(random() % 400);
        const bool killConverter = random() % 2;
        const std::string what = "seed " + std::to_string(seed) + ", cut " + std::to_string(cut) + ": " +
                                 (killConverter ? "converter" : "updater") + " killed after " +
                                 std::to_string(delayMs) + " ms";
        useImage(next);
        {
            // Started directly, because `runUpdater` waits for the end and this one has to be
            // killed on its way.
            Child updater({ETHERNET_UPDATE, "--no-window", "--parameters",
                           s.parameters(*sim, FirmwareOnly, true).string(), "--timeout-ms", "20", "--retries", "30"});
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            // The updater is killed in both cases. If it has already ended, it is still waiting to
            // be reaped, so its pid cannot belong to another process.
            if (killConverter) sim->kill();
            ::kill(updater.pid(), SIGKILL);
            updater.wait(10000);
        }
        const std::optional<std::string> running = committedFirmware(readBytes(memoryFile));
        // Three states are allowed: no record, the old image or the new one. A record over mixed
        // content already fails inside `committedFirmware`.
        EXPECT_TRUE(!running || *running == images[old] || *running == images[next]) << what;
        // No record counts as 1, the old image as 0 and the new one as 2, to match the order of
        // `outcomes`.
        ++outcomes[!running ? 1 : *running == images[old] ? 0 : 2];
        // A killed converter is replaced by one on the same memory file. The old process is
        // already dead when the new one starts, so the file does not get two writers.
        if (killConverter)
            sim = std::make_unique<Simulator>(s.dir, lossy, "RIGHT-CODE", memoryFile);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(350)); // the dead updater's session ends
        // Updated again, the new image is committed.
        ASSERT_EQ(s.runUpdater(s.parameters(*sim, FirmwareOnly, true), quick), 0) << what << "\n" << s.log;
        EXPECT_EQ(committedFirmware(readBytes(memoryFile)), images[next]) << what;
        old = next;
    }
    // The counts are printed and not checked, since where a cut falls depends on the speed of the
    // machine.
    std::cout << "seed " << seed << ": " << outcomes[0] << " cut before any change, " << outcomes[1]
              << " mid-way, " << outcomes[2] << " after the commit\n";
}

TEST(RobustEdges, DevicesFifosAndOversizedFilesAreRefusedAtOnce) {
    Bench s;
    Simulator sim(s.dir, {});
    // Opening a FIFO for reading blocks until there is a writer, and /dev/zero has no end, so an
    // updater that just read the file would hang.
    const std::filesystem::path fifo = s.dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 0x12001 is 73729, one byte more than the 73728 (0x12000) that fit, so the limit is tested
    // right at its edge.
    writeBytes(s.dir / "big.bin", std::string(0x12001, '\0'));
    const std::string good = readBytes(s.parameters(sim, ConfigurationOnly, false));
    for (const auto& [file, message] : std::vector<std::pair<std::string, std::string>>{
             {"/dev/zero", "is not a regular file"},
             {fifo.string(), "is not a regular file"},
             {(s.dir / "big.bin").string(), "holds 73729 bytes, more than the 73728 its bank takes"}}) {
        // Starts from a valid parameter text and changes only the file name, so nothing else can
        // cause the refusal. `[^<]*` keeps the match within one element.
        const std::string bad = std::regex_replace(good, std::regex("<Ope_FileName>[^<]*<"), "<Ope_FileName>" + file + "<");
        writeBytes(s.dir / "bad.xml", bad);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(s.runUpdater(s.dir / "bad.xml"), static_cast<int>(Outcome::FileProblem)) << file << "\n" << s.log;
        // Far below the 60 seconds `runUpdater` allows, so a read that blocks or runs on fails
        // here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << file;
        EXPECT_NE(s.log.find(message), std::string::npos) << s.log;
    }
}

TEST(RobustEdges, PortUnreachableWaitsOutEachTry) {
    Bench s;
    Simulator sim(s.dir, {});
    const int live = sim.port;
    sim.stop(); // nobody listens on its ports now: each datagram is answered "port unreachable"
    // The same number for both leaves the updater a single port to try, so the expected time is
    // 300 ms and not 600.
    sim.port = sim.portSec = live;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.runUpdater(s.parameters(sim, ConfigurationOnly, false), {"--timeout-ms", "100", "--retries", "2"}),
              static_cast<int>(Outcome::NoAnswer))
        << s.log;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // One port, three tries of 100 ms each, as the message says.
    EXPECT_GE(ms.count(), 300);
    EXPECT_NE(s.log.find("(3 tries of 100 ms each)"), std::string::npos) << s.log;
}

} // namespace
