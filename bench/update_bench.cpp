// The updater against the simulated converter on loopback: a firmware that fills its bank
// and the configuration image, both written and read back, timed in this process over a real
// UDP socket while converter-sim runs as its own process. The floor is measured in the same
// run: the bytes at the stop-and-wait rate of bare datagrams on loopback.
// Usage: bench_update [RUNS]
#include "BenchTable.h"
#include "FullProject.h"
#include "../tests/update/Child.h"
#include "image/BankCompiler.h"
#include "update/FirmwareFile.h"
#include "update/UdpLink.h"
#include "update/Updater.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace telvari;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The stop-and-wait rate of bare datagrams on loopback, in bytes per millisecond: a request
// the size of a write of `block` bytes, an answer the size of its acknowledgement, to a
// second process that only echoes.
double stopAndWaitRate(std::size_t block, int exchanges) {
    const std::size_t requestSize = update::boot::kHeaderSize + 6 + block + update::boot::kCrcSize;
    const std::size_t answerSize = update::boot::kHeaderSize + 1 + update::boot::kCrcSize;
    const int server = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(server, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::getsockname(server, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        std::exit(2);
    const pid_t echo = fork();
    if (echo == 0) {
        std::vector<std::uint8_t> buffer(4096), answer(answerSize, 0x55);
        for (;;) {
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t n = ::recvfrom(server, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (n <= 1) _exit(0);
            ::sendto(server, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), fromSize);
        }
    }
    ::close(server);
    const int client = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) std::exit(2);
    std::vector<std::uint8_t> request(requestSize, 0xAA), buffer(4096);
    auto exchange = [&] {
        ::send(client, request.data(), request.size(), 0);
        ::recv(client, buffer.data(), buffer.size(), 0);
    };
    for (int i = 0; i < exchanges / 10; ++i) exchange();
    std::vector<double> rates;
    for (int batch = 0; batch < 5; ++batch) {
        const auto start = Clock::now();
        for (int i = 0; i < exchanges; ++i) exchange();
        rates.push_back(static_cast<double>(block) * exchanges / msSince(start));
    }
    ::send(client, request.data(), 1, 0);
    ::close(client);
    int status = 0;
    ::waitpid(echo, &status, 0);
    return median(rates);
}

// converter-sim on free loopback ports.
class Simulator {
public:
    explicit Simulator(const std::vector<std::string>& options)
        : child_([&] {
              const char* program = std::getenv("TELVARI_CONVERTER_SIM");
              std::vector<std::string> argv = {program ? program : CONVERTER_SIM, "--port", "0", "--port-sec", "0", "--protection", "BENCH"};
              argv.insert(argv.end(), options.begin(), options.end());
              return argv;
          }()) {
        std::smatch m;
        if (!child_.waitForOutput("\n", 10000)) std::exit(2);
        const std::string first = child_.output();
        if (!std::regex_search(first, m, std::regex("ports ([0-9]+) and ([0-9]+)"))) std::exit(2);
        port = static_cast<std::uint16_t>(std::stoi(m[1]));
        portSec = static_cast<std::uint16_t>(std::stoi(m[2]));
    }
    std::uint16_t port = 0, portSec = 0;

private:
    Child child_;
};

struct Load {
    update::UpdaterJob job;
    std::size_t bytes = 0; // written and read back
    std::size_t blocks[2] = {}; // per operation, at the block size used
};

Load makeLoad(const fs::path& dir) {
    // The largest firmware its bank takes, and a full project's image.
    const update::boot::Bank& firmwareBank = *update::boot::bankOf(update::kBankFirmware);
    std::vector<std::uint8_t> code(firmwareBank.end - firmwareBank.first);
    std::mt19937 random(7);
    for (auto& b : code) b = static_cast<std::uint8_t>(random());
    const auto firmware = update::makeFirmwareFile(firmwareBank.first, code);
    std::ofstream(dir / "firmware.sim", std::ios::binary)
        .write(reinterpret_cast<const char*>(firmware.data()), static_cast<std::streamsize>(firmware.size()));
    bench::makeFullProject(dir / "project");
    image::BankCompiler compiler;
    if (!compiler.Build_Bank(dir / "project") || !compiler.saveTo(dir / "bank.bin")) std::exit(2);

    Load load;
    load.job.protection = "BENCH";
    load.job.protectionAddress = 0x78000;
    for (const bool isFirmware : {true, false}) {
        update::JobOperation op;
        op.address = {127, 0, 0, 1};
        op.file = isFirmware ? dir / "firmware.sim" : dir / "bank.bin";
        op.startAddress = isFirmware ? firmwareBank.first : 0x66000;
        op.bankType = isFirmware ? update::kBankFirmware : update::kBankConfiguration;
        op.readBack = true;
        op.commandCss = 0x0B;
        op.goToAppAfter = !isFirmware;
        load.job.operations.push_back(op);
    }
    load.bytes = 2 * (code.size() + compiler.image().size());
    return load;
}

class Quiet final : public update::UpdaterListener {};

// One run of the whole load; its time in milliseconds.
double runLoad(Load& load, const std::vector<std::string>& simOptions, update::UpdaterTiming timing) {
    Simulator sim(simOptions);
    for (auto& op : load.job.operations) {
        op.port = sim.port;
        op.portSec = sim.portSec;
    }
    update::UdpLink link;
    Quiet quiet;
    update::Updater updater(link, timing, quiet);
    const auto start = Clock::now();
    const update::UpdaterResult r = updater.run(load.job);
    const double ms = msSince(start);
    if (r.outcome != update::Outcome::Success) {
        std::fprintf(stderr, "bench_update: %s\n", r.message.c_str());
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("telvari-bench-update-" + std::to_string(rd()));
    fs::create_directories(dir);
    Load load = makeLoad(dir);

    update::UpdaterTiming timing;
    const double rate = stopAndWaitRate(timing.blockSize, 2000);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(runLoad(load, {}, timing));
    const double ms = median(times);
    std::printf("stop-and-wait of bare datagrams, blocks of %zu: %.2f MB/s\n", timing.blockSize, rate / 1000);
    std::printf("loopback: %zu bytes in %.1f ms: %.2f MB/s\n", load.bytes, ms, load.bytes / ms / 1000);
    fs::remove_all(dir);
    return 0;
}
