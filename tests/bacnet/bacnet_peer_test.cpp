// Our BACnet/IP side against an independent stack from the npm registry, both ways: that
// stack plays a device for `telvari-cli verify`, and as a client it finds and reads the
// simulated converter. Run in a network namespace that has only loopback (CTest does that).
#include "../core/TempDir.h"
#include "../update/Child.h"
#include "image/BankCompiler.h"
#include "image/ImageLayout.h"
#include "update/BootProtocol.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace telvari;

int portIn(const std::string& output, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(output, m, std::regex(pattern)) ? std::stoi(m[1]) : 0;
}

// The npm stack as a device on a free loopback port.
struct PeerDevice {
    explicit PeerDevice(std::vector<std::string> options) : child([&] {
        std::vector<std::string> argv = {TELVARI_NODE, TELVARI_PEER, "device"};
        argv.insert(argv.end(), options.begin(), options.end());
        return argv;
    }()) {
        EXPECT_TRUE(child.waitForOutput("\n", 10000)) << child.output();
        port = portIn(child.output(), "port ([0-9]+)");
        EXPECT_NE(port, 0) << child.output();
    }
    Child child;
    int port = 0;
};

// A project whose Set Communication page gives this identity over BACnet/IP.
void writeProject(const TempDir& dir, int port, int instance, const std::string& name) {
    std::ofstream(dir / "ParGen.xml") << "<Par_Gen><BACnet_PORT>" << port << "</BACnet_PORT><BACnet_NAME_STA>" << name
                                      << "</BACnet_NAME_STA><BACnet_DEV_IDE>" << instance
                                      << "</BACnet_DEV_IDE><BACnet_Type>0</BACnet_Type></Par_Gen>";
}

struct CliRun {
    int code;
    std::string output;
};
CliRun verify(const TempDir& project, std::vector<std::string> extra) {
    std::vector<std::string> argv = {TELVARI_CLI, "verify", project.path().string(), "--ip", "127.0.0.1", "--json",
                                     "--timeout-ms", "1000", "--retries", "1"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    Child cli(argv);
    const auto code = cli.wait(30000);
    return {code.value_or(-2), cli.output()};
}

// A converter memory that holds the project's image, committed as a finished load leaves it.
std::filesystem::path memoryWithImage(const TempDir& dir, const std::filesystem::path& project) {
    image::BankCompiler compiler;
    EXPECT_TRUE(compiler.Build_Bank(project));
    std::filesystem::create_directories(project / "bin");
    EXPECT_TRUE(compiler.Save_Bank(project));
    std::ifstream in(project / "bin" / "bank.bin", std::ios::binary);
    const std::vector<std::uint8_t> bank{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::uint8_t> memory(update::boot::kMemorySize, 0xFF);
    const update::boot::Bank& configuration = update::boot::kBanks[1];
    std::copy(bank.begin(), bank.end(), memory.begin() + configuration.first);
    update::boot::Writer record;
    record.u8(1).u32(configuration.first).u32(static_cast<std::uint32_t>(bank.size())).u32(update::boot::crc32(bank));
    const auto r = record.take();
    std::copy(r.begin(), r.end(), memory.begin() + configuration.record);
    const auto file = dir / "memory.bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(memory.data()),
                                                static_cast<std::streamsize>(memory.size()));
    return file;
}

} // namespace

TEST(NpmStackAsDevice, AnswersOurVerifyAndDifferencesShow) {
    // The name sent in ISO 8859-1: read back as the project's UTF-8 text.
    PeerDevice device({"--instance", "4100", "--name", "Hall\xC3\xA9", "--latin1"});
    TempDir project;
    writeProject(project, device.port, 4100, "Hall\xC3\xA9");
    CliRun r = verify(project, {});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("\"verdict\": \"match\""), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("{\"property\": \"Vendor_Name\", \"expected\": \"\", \"found\": \"Peer Stack\", \"match\": null}"),
              std::string::npos)
        << r.output;

    writeProject(project, device.port, 4100, "hall-west");
    r = verify(project, {});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("{\"property\": \"Object_Name\", \"expected\": \"hall-west\", \"found\": \"Hall\xC3\xA9\", "
                            "\"match\": false}"),
              std::string::npos)
        << r.output;

    // Sent to the device's port, but the project names another: the port line differs.
    writeProject(project, device.port == 47808 ? 47809 : 47808, 4100, "Hall\xC3\xA9");
    r = verify(project, {"--port", std::to_string(device.port)});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("\"property\": \"udp-port\""), std::string::npos) << r.output;

    // Another instance: the device stays silent, as the stack does for a Who-Is out of range.
    writeProject(project, device.port, 4101, "Hall\xC3\xA9");
    r = verify(project, {});
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("\"verdict\": \"no-answer\", \"reason\": \"no I-Am for device 4101"), std::string::npos)
        << r.output;
    device.child.closeInput();
}

TEST(NpmStackAsClient, FindsAndReadsTheSimulatedConverter) {
    TempDir dir;
    std::filesystem::copy(std::filesystem::path(TELVARI_FIXTURES) / "image" / "project", dir / "Hall");
    const auto memory = memoryWithImage(dir, dir / "Hall");
    Child sim({CONVERTER_SIM, "--address", "127.0.0.1", "--port", "0", "--port-sec", "0", "--bacnet-port", "0",
               "--memory", memory.string()});
    ASSERT_TRUE(sim.waitForOutput("\n", 10000)) << sim.output();
    const int port = portIn(sim.output(), "BACnet/IP port ([0-9]+)");
    ASSERT_NE(port, 0) << sim.output();

    Child client({TELVARI_NODE, TELVARI_PEER, "client", "--port", std::to_string(port), "--instance", "4100"});
    EXPECT_EQ(client.wait(20000), 0) << client.output();
    for (const std::string& part : std::vector<std::string>{"\"deviceId\":4100", "\"from\":\"127.0.0.1:" + std::to_string(port) + "\"", "\"objectName\":\"hall-east\"",
          "\"modelName\":\"KH41508\"", "\"applicationSoftwareVersion\":\"1.107\"", "\"protocolRevision\":14",
          "\"presentValue\":\"error: BacnetError - Class:2 - Code:32\""})
        EXPECT_NE(client.output().find(part), std::string::npos) << part << "\n" << client.output();

    // Asked for another instance, the simulator says nothing.
    Child other({TELVARI_NODE, TELVARI_PEER, "client", "--port", std::to_string(port), "--instance", "4101", "--wait-ms", "2000"});
    EXPECT_EQ(other.wait(20000), 2) << other.output();
}

TEST(NpmStackAsClient, HearsNothingFromASimulatorWithoutAConfiguration) {
    TempDir dir;
    Child sim({CONVERTER_SIM, "--address", "127.0.0.1", "--port", "0", "--port-sec", "0", "--bacnet-port", "0",
               "--memory", (dir / "memory.bin").string()});
    ASSERT_TRUE(sim.waitForOutput("\n", 10000)) << sim.output();
    const int port = portIn(sim.output(), "BACnet/IP port ([0-9]+)");
    Child client({TELVARI_NODE, TELVARI_PEER, "client", "--port", std::to_string(port), "--instance", "4100",
                  "--wait-ms", "2000"});
    EXPECT_EQ(client.wait(20000), 2) << client.output();
}
