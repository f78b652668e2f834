// The updater against the simulated converter on loopback: a firmware that fills its bank
// and the configuration image, both written and read back, timed in this process over a real
// UDP socket while converter-sim runs as its own process. The floor is measured in the same
// run: the bytes at the stop-and-wait rate of bare datagrams on loopback, plus the round trips
// the window needs at the simulator's delay. Round trips of 10 and 100 ms and losses are the
// simulator's options.
// Usage: bench_update [RUNS]
#include "BenchTable.h"
#include "BuildFirmwareKey.h"
#include "FullProject.h"
#include "image/BankCompiler.h"
#include "update/FirmwareFile.h"
#include "update/UdpLink.h"
#include "update/Updater.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace telvari;
using bench::Clock;
using bench::msSince;
using bench::median;
namespace fs = std::filesystem;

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

// converter-sim on free loopback ports, its output going to a file (it prints every image it
// takes, which nobody reads here).
class Simulator {
public:
    Simulator(const fs::path& dir, const std::vector<std::string>& options) {
        const char* program = std::getenv("TELVARI_CONVERTER_SIM");
        std::vector<std::string> argv = {program ? program : CONVERTER_SIM, "--port", "0", "--port-sec", "0",
                                         "--protection", "BENCH"};
        argv.insert(argv.end(), options.begin(), options.end());
        const fs::path out = dir / ("sim-" + std::to_string(++count_) + ".out");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) std::exit(2);
        posix_spawn_file_actions_destroy(&actions);
        const std::regex listening("ports ([0-9]+) and ([0-9]+)");
        for (int i = 0; i < 1000 && port == 0; ++i) {
            std::ifstream in(out);
            std::string first;
            std::smatch m;
            if (std::getline(in, first) && std::regex_search(first, m, listening)) {
                port = static_cast<std::uint16_t>(std::stoi(m[1]));
                portSec = static_cast<std::uint16_t>(std::stoi(m[2]));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (port == 0) std::exit(2);
    }
    ~Simulator() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    // The processor time it has used so far, in milliseconds.
    double cpuMs() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
        double ns = 0;
        in >> ns;
        return ns / 1e6;
    }
    std::uint16_t port = 0, portSec = 0;

private:
    static inline int count_ = 0;
    pid_t pid_ = -1;
};

struct Load {
    fs::path dir;
    update::UpdaterJob job;
    std::size_t bytes = 0;    // written and read back
    std::size_t sizes[2] = {}; // of each operation
};

Load makeLoad(const fs::path& dir) {
    // The largest firmware its bank takes, and a full project's image.
    const update::boot::Bank& firmwareBank = *update::boot::bankOf(update::kBankFirmware);
    std::vector<std::uint8_t> code(firmwareBank.end - firmwareBank.first);
    std::mt19937 random(7);
    for (auto& b : code) b = static_cast<std::uint8_t>(random());
    // Signed with the build folder's test key, which the simulator trusts.
    update::SigningKey key;
    if (update::buildTestKeyFile().empty() || !update::SigningKey::fromPemFile(update::buildTestKeyFile(), key)) {
        std::fprintf(stderr, "bench_update: this build trusts a maker's key; no firmware can be signed here\n");
        std::exit(2);
    }
    const auto firmware = update::makeFirmwareFile(firmwareBank.first, code, 1, key);
    std::ofstream(dir / "firmware.sim", std::ios::binary)
        .write(reinterpret_cast<const char*>(firmware.data()), static_cast<std::streamsize>(firmware.size()));
    bench::makeFullProject(dir / "project");
    image::BankCompiler compiler;
    if (!compiler.Build_Bank(dir / "project") || !compiler.saveTo(dir / "bank.bin")) std::exit(2);

    Load load;
    load.dir = dir;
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
    load.sizes[0] = code.size();
    load.sizes[1] = compiler.image().size();
    load.bytes = 2 * (code.size() + compiler.image().size());
    return load;
}

class Quiet final : public update::UpdaterListener {};

double ownCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The processor time of both ends over the timed runs, in milliseconds.
struct Cpu {
    double updater = 0, converter = 0;
};

// One run of the whole load; its time in milliseconds.
double runLoad(Load& load, const Simulator& sim, update::UpdaterTiming timing, Cpu* cpu = nullptr) {
    const double ownBefore = ownCpuMs(), simBefore = sim.cpuMs();
    for (auto& op : load.job.operations) {
        op.port = sim.port;
        op.portSec = sim.portSec;
    }
    update::UdpLink link;
    Quiet quiet;
    update::Updater updater(link, timing, {update::buildFirmwareKey()}, quiet);
    const auto start = Clock::now();
    const update::UpdaterResult r = updater.run(load.job);
    const double ms = msSince(start);
    if (cpu) {
        cpu->updater += ownCpuMs() - ownBefore;
        cpu->converter += sim.cpuMs() - simBefore;
    }
    if (r.outcome != update::Outcome::Success) {
        std::fprintf(stderr, "bench_update: %s\n", r.message.c_str());
        std::exit(1);
    }
    return ms;
}

// A simulator started for the runs, with one run first that is not timed: a converter's boot
// loader is up before the updater comes, and the simulator's own start (its cryptography
// library, its memory) is no part of a load.
struct WarmSimulator {
    WarmSimulator(Load& load, const std::vector<std::string>& options, const update::UpdaterTiming& timing)
        : sim(load.dir, options) {
        runLoad(load, sim, timing);
    }
    Simulator sim;
};

// The round trips the load needs at least: Open, Prove and Finish, the firmware's Manifest,
// and one per window of blocks written and one per window read back.
std::size_t roundTrips(const Load& load, const update::UpdaterTiming& timing) {
    std::size_t n = 1;
    for (const std::size_t bytes : load.sizes) {
        const std::size_t blocks = (bytes + timing.blockSize - 1) / timing.blockSize;
        n += 3 + 2 * ((blocks + timing.window - 1) / timing.window);
    }
    return n;
}

void limitRow(const std::string& figure, double ms, double floorMs, const std::string& target, bool within,
              const std::string& command) {
    std::printf("| %s | %.1f ms | %.1f ms | %.2f | %s | %s | %s |\n", figure.c_str(), ms, floorMs, ms / floorMs,
                target.c_str(), within ? "within" : "OVER", command.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("telvari-bench-update-" + std::to_string(rd()));
    fs::create_directories(dir);
    Load load = makeLoad(dir);
    const std::string command = "bench_update " + std::to_string(runs);
    const std::string what = std::to_string(load.sizes[0] / 1024) + " KiB firmware and the image, read back";

    // Before windows: one request at a time, blocks of 512.
    update::UpdaterTiming before;
    before.window = 1;
    before.blockSize = 512;
    const update::UpdaterTiming timing;
    const double rateBefore = stopAndWaitRate(before.blockSize, 2000);
    const double rate = stopAndWaitRate(timing.blockSize, 2000);
    auto floorAt = [&](int delayMs) { return load.bytes / rate + static_cast<double>(roundTrips(load, timing)) * delayMs; };
    // Runs one after the other on one simulator: with losses, each run meets others.
    auto timed = [&](int n, const std::vector<std::string>& simOptions) {
        WarmSimulator warm(load, simOptions, timing);
        std::vector<double> ms;
        for (int i = 0; i < n; ++i)
            ms.push_back(runLoad(load, warm.sim, timing));
        std::sort(ms.begin(), ms.end());
        return ms;
    };

    // Loopback, the two ways in turn, so that both meet the same load of the machine.
    std::vector<double> oneByOne, loopback;
    Cpu cpuBefore, cpu;
    {
        WarmSimulator a(load, {}, before), b(load, {}, timing);
        for (int i = 0; i < runs; ++i) {
            oneByOne.push_back(runLoad(load, a.sim, before, &cpuBefore));
            loopback.push_back(runLoad(load, b.sim, timing, &cpu));
        }
    }
    const std::vector<double> at10 = timed(runs, {"--delay-ms", "10"});
    const std::vector<double> at100 = timed(std::min(runs, 3), {"--delay-ms", "100"});
    const std::vector<double> lossy = timed(std::max(runs, 9), {"--delay-ms", "10", "--drop", "5"});

    std::printf("%zu bytes written and read back; stop-and-wait of bare datagrams on loopback: %.1f MB/s in blocks "
                "of %zu, %.1f MB/s in blocks of %zu; a window of %zu needs %zu round trips\n",
                load.bytes, rateBefore / 1000, before.blockSize, rate / 1000, timing.blockSize, timing.window,
                roundTrips(load, timing));
    std::printf("loopback: %.1f MB/s one request at a time in blocks of 512, %.1f MB/s windowed; processor time per "
                "run, updater and converter-sim: %.1f and %.1f ms one at a time, %.1f and %.1f ms windowed\n",
                load.bytes / median(oneByOne) / 1000, load.bytes / median(loopback) / 1000, cpuBefore.updater / runs,
                cpuBefore.converter / runs, cpu.updater / runs, cpu.converter / runs);
    const double before1 = median(oneByOne);
    limitRow("update over loopback, one request at a time, blocks of 512 (the transfer before windows): " + what,
             before1, load.bytes / rateBefore, "-", true, command);
    limitRow("update over loopback, window of 16, blocks of 1024: " + what, median(loopback), floorAt(0),
             "< 1/5 of the row above", median(loopback) * 5 < before1, command);
    limitRow("update at a 10 ms round trip: " + what, median(at10), floorAt(10), "< 1000 ms", median(at10) < 1000,
             command);
    limitRow("update at a 100 ms round trip: " + what, median(at100), floorAt(100), "< 6000 ms", median(at100) < 6000,
             command);
    limitRow("update at a 10 ms round trip, 5 % lost each way (median of " + std::to_string(lossy.size()) +
                 " runs): " + what,
             median(lossy), floorAt(10), "< 2000 ms", median(lossy) < 2000, command);
    limitRow("the same, slowest run", lossy.back(), floorAt(10), "< 2000 ms", lossy.back() < 2000, command);
    fs::remove_all(dir);
    return 0;
}
