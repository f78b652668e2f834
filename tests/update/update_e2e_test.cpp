// The update path end to end on loopback: the programs themselves, the updater run against
// the simulated converter. Each simulator takes free ports of its own, so runs in parallel
// never meet.
#include "../core/TempDir.h"
#include "LoopbackParameters.h"
#include "Child.h"
#include "image/BankCompiler.h"
#include "update/FirmwareFile.h"
#include "update/Updater.h"
#include "update/UpdaterParameters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

using namespace telvari;
using namespace telvari::update;

namespace {

// The simulated converter on 127.0.0.1, with its memory written to a file when it ends.
class Simulator {
public:
    // `protection`: the one code it accepts; empty for the build's two.
    Simulator(const TempDir& dir, std::vector<std::string> options,
              const std::string& protection = "RIGHT-CODE")
        : memoryFile_(dir / ("memory-" + std::to_string(++count_) + ".bin")), child_([&] {
              std::vector<std::string> argv = {
                  CONVERTER_SIM, "--address",    "127.0.0.1",         "--port", "0", "--port-sec",
                  "0",           "--memory-out", memoryFile_.string()};
              if (!protection.empty()) argv.insert(argv.end(), {"--protection", protection});
              argv.insert(argv.end(), options.begin(), options.end());
              return argv;
          }()) {
        EXPECT_TRUE(child_.waitForOutput("\n", 10000)) << child_.output();
        std::smatch m;
        const std::string first = child_.output();
        if (std::regex_search(first, m, std::regex("ports ([0-9]+) and ([0-9]+)"))) {
            port = std::stoi(m[1]);
            portSec = std::stoi(m[2]);
        }
        EXPECT_NE(port, 0) << first;
    }
    // Stops the simulator and gives its memory.
    std::string stop() {
        child_.write("quit\n");
        EXPECT_EQ(child_.wait(10000), 0) << child_.output();
        return readBytes(memoryFile_);
    }
    std::string output() const { return child_.output(); }

    int port = 0, portSec = 0;

private:
    static inline int count_ = 0;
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
        EXPECT_TRUE(compiler.Build_Bank(dir / "PROJECTS" / "Hall"));
        EXPECT_TRUE(compiler.Save_Bank(dir / "PROJECTS" / "Hall"));
        bank = readBytes(dir / "PROJECTS" / "Hall" / "bin" / "bank.bin");
        for (std::size_t i = 0; i < 40000; ++i)
            code.push_back(static_cast<char>((i * 31) >> 3));
        const auto file = makeFirmwareFile(
            0x8000, std::span(reinterpret_cast<const std::uint8_t*>(code.data()), code.size()));
        writeBytes(dir / "MASTER" / kFirmwareFileName,
                   {reinterpret_cast<const char*>(file.data()), file.size()});
    }
    std::filesystem::path parameters(const Simulator& sim, int option, bool readBack,
                                     const std::string& code = "RIGHT-CODE") {
        UpdaterParameters p = loopbackParameters(dir, option, readBack, code, code);
        p.bootPort = sim.port;
        p.bootPortSec = sim.portSec;
        EXPECT_TRUE(writeParameterFile(dir / kParameterFileName, p));
        return dir / kParameterFileName;
    }
    // The updater without its window; its exit code, and its output in `log`.
    int runUpdater(const std::filesystem::path& parameters, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {ETHERNET_UPDATE, "--no-window", "--parameters", parameters.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        Child updater(argv);
        const auto code = updater.wait(60000);
        log = updater.output();
        return code.value_or(-2);
    }
    TempDir dir;
    std::string bank, code, log;
};

std::string at(const std::string& memory, std::size_t address, std::size_t n) {
    return address + n <= memory.size() ? memory.substr(address, n) : std::string();
}

TEST(UpdatePath, ConfigurationReachesTheConverterByteForByte) {
    Bench s;
    Simulator sim(s.dir, {});
    EXPECT_EQ(s.runUpdater(s.parameters(sim, ConfigurationOnly, false)), 0) << s.log;
    const std::string memory = sim.stop();
    EXPECT_EQ(at(memory, 0x66000, 10496), s.bank);
    EXPECT_EQ(at(memory, 0x8000, 16), std::string(16, '\xFF')); // no firmware was asked for
    // The simulator prints the image it took, decoded.
    EXPECT_NE(sim.output().find("general-block checksum holds"), std::string::npos) << sim.output();
    EXPECT_NE(sim.output().find("device_name               \"hall-east\""), std::string::npos)
        << sim.output();
    EXPECT_NE(s.log.find("Update complete: 1 operation done."), std::string::npos) << s.log;
}

TEST(UpdatePath, FirmwareAndConfigurationReadBack) {
    Bench s;
    Simulator sim(s.dir, {});
    EXPECT_EQ(s.runUpdater(s.parameters(sim, FirmwareAndConfiguration, true)), 0) << s.log;
    const std::string memory = sim.stop();
    EXPECT_EQ(at(memory, 0x8000, s.code.size()), s.code);
    EXPECT_EQ(at(memory, 0x66000, 10496), s.bank);
    EXPECT_EQ(at(memory, 0x78100, 1), "\x0B");
    // Both operations were read back.
    const std::regex verified("Read back and verified");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(s.log.begin(), s.log.end(), verified), std::sregex_iterator()), 2)
        << s.log;
}

TEST(UpdatePath, LossyConverterStillGetsEverything) {
    Bench s;
    // A fifth of the datagrams lost each way: about one exchange in three needs another try.
    Simulator sim(s.dir, {"--drop", "20", "--seed", "7"});
    EXPECT_EQ(
        s.runUpdater(s.parameters(sim, ConfigurationOnly, true), {"--timeout-ms", "40", "--retries", "15"}),
        0)
        << s.log;
    EXPECT_EQ(at(sim.stop(), 0x66000, 10496), s.bank);
    EXPECT_NE(s.log.find("no answer, asking again"), std::string::npos) << s.log;
}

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
    EXPECT_LT(ms.count(), 5000);
    EXPECT_NE(s.log.find("the converter at 127.0.0.1 does not answer on port " + std::to_string(sim.port) +
                         " or " + std::to_string(sim.portSec)),
              std::string::npos)
        << s.log;
    EXPECT_EQ(at(sim.stop(), 0x66000, 16), std::string(16, '\xFF'));
}

TEST(UpdatePath, WrongProtectionCodeIsRefusedAndReported) {
    Bench s;
    Simulator sim(s.dir, {});
    EXPECT_EQ(s.runUpdater(s.parameters(sim, ConfigurationOnly, false, "WRONG-CODE")),
              static_cast<int>(Outcome::ProtectionRefused))
        << s.log;
    EXPECT_NE(s.log.find("refused the protection code"), std::string::npos) << s.log;
    EXPECT_EQ(at(sim.stop(), 0x66000, 16), std::string(16, '\xFF'));
    EXPECT_NE(sim.output().find("session refused: wrong protection code"), std::string::npos) << sim.output();
}

TEST(UpdatePath, VerificationMismatchIsReported) {
    Bench s;
    Simulator sim(s.dir, {"--faulty-cell", "0x66010"});
    EXPECT_EQ(s.runUpdater(s.parameters(sim, ConfigurationOnly, true)),
              static_cast<int>(Outcome::VerifyMismatch))
        << s.log;
    EXPECT_NE(s.log.find("verification mismatch: the converter holds a different byte at 0x66010"),
              std::string::npos)
        << s.log;
}

TEST(UpdatePath, MissingFilesAreNamed) {
    Bench s;
    EXPECT_EQ(s.runUpdater(s.dir / "nowhere.xml"), static_cast<int>(Outcome::BadParameters)) << s.log;
    EXPECT_NE(s.log.find("nowhere.xml"), std::string::npos) << s.log;

    Simulator sim(s.dir, {});
    std::filesystem::remove(s.dir / "MASTER" / kFirmwareFileName);
    EXPECT_EQ(s.runUpdater(s.parameters(sim, FirmwareOnly, false)), static_cast<int>(Outcome::FileProblem))
        << s.log;
    EXPECT_NE(s.log.find("Sim41508.sim"), std::string::npos) << s.log;
}

TEST(UpdatePath, ParameterFileIsFoundBesideTheUpdater) {
    // The portable layout, as the configurator starts it: no arguments but the window switch.
    Bench s;
    Simulator sim(s.dir, {});
    s.parameters(sim, ConfigurationOnly, false);
    std::filesystem::copy_file(ETHERNET_UPDATE, s.dir / "Ethernet_Update");
    Child updater({(s.dir / "Ethernet_Update").string(), "--no-window"});
    EXPECT_EQ(updater.wait(60000), 0) << updater.output();
    EXPECT_EQ(at(sim.stop(), 0x66000, 10496), s.bank);
}

// telvari-cli update: build, probe, parameter file, the updater without its window.
TEST(CliUpdate, BuildsProbesAndRunsTheUpdater) {
    Bench s;
    Simulator sim(s.dir, {}, "");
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
    EXPECT_EQ(at(sim.stop(), 0x66000, 10496), readBytes(s.dir / "PROJECTS" / "Hall" / "bin" / "bank.bin"));
    EXPECT_NE(readBytes(s.dir / kParameterFileName).find("<Ope_Read_Back>1</Ope_Read_Back>"),
              std::string::npos);
}

TEST(CliUpdate, PassesTheUpdatersFailureOn) {
    Bench s;
    Simulator sim(s.dir, {}, "OTHER");
    Child cli({TELVARI_CLI, "update", (s.dir / "PROJECTS" / "Hall").string(), "--ip", "127.0.0.1", "--option",
               "configuration", "--boot-port", std::to_string(sim.port), "--boot-port-sec",
               std::to_string(sim.portSec), "--data-folder", s.dir.path().string(), "--updater",
               ETHERNET_UPDATE});
    const auto code = cli.wait(60000);
    if (code == 13) GTEST_SKIP() << "this machine allows no ICMP echo socket: " << cli.output();
    EXPECT_EQ(code, static_cast<int>(Outcome::ProtectionRefused)) << cli.output();
    // A dotted address only: a name is refused before anything is sent.
    Child byName({TELVARI_CLI, "update", (s.dir / "PROJECTS" / "Hall").string(), "--ip", "localhost",
                  "--data-folder", s.dir.path().string(), "--updater", ETHERNET_UPDATE});
    EXPECT_EQ(byName.wait(60000), 11) << byName.output();
}

} // namespace
