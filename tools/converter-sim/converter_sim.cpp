// A simulated converter on loopback: the boot loader's side of the update protocol, for
// trying the whole update path on one machine and for the end-to-end tests.
#include "BuildFirmwareKey.h"
#include "SimulatedBacnetDevice.h"
#include "SimulatedConverter.h"

#include "app/Product.h"
#include "common/AtomicFile.h"
#include "image/BankDecoder.h"
#include "image/BankPrint.h"
#include "update/FirmwareFile.h"
#include "update/UpdaterParameters.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <netinet/in.h>
#include <limits>
#include <poll.h>
#include <queue>
#include <random>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

using namespace telvari;

// Both handlers just set a flag, which is what a signal handler may do without danger to the
// streams and buffers the main loop is using. The loop reads the flags between two waits and does
// the work itself.
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t printSignal = 0;

void onStop(int) {
    stopSignal = 1;
}
void onPrint(int) {
    printSignal = 1;
}

// These defaults hold for each option not given. For the text options, empty means not asked for,
// and that test picks the branch later: a non-empty writeFirmware turns the run into a file writer
// that opens no socket.
struct Options {
    std::string address = "127.0.0.1";
    int port = 2008;
    int portSec = 2007;
    double dropPercent = 0;
    double reorderPercent = 0;
    double duplicatePercent = 0;
    int delayMs = 0;
    int window = update::boot::kDefaultWindow;
    unsigned seed = 1;
    bool silent = false;
    std::vector<std::string> protections;
    // Written once, after the main loop ends; memoryFile below is read at the start and then
    // follows every change.
    std::string memoryOut;
    std::string memoryFile;
    int idleTimeoutMs = 10000;
    std::string faultyCell;
    std::string writeFirmware;
    std::size_t firmwareSize = 65536;
    std::uint32_t firmwareVersion = 1;
    std::string key;
    int bacnetPort = -1; // none: no BACnet/IP socket
};

// Gives the socket, or -1 with errno telling why. Port 0 lets the system choose, so the port is
// read back with getsockname into `bound`, in host byte order, for the caller to print.
int bindUdp(const in_addr& address, int port, std::uint16_t& bound) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    local.sin_addr = address;
    socklen_t size = sizeof local;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        // close may set errno itself, and the caller prints the reason bind or getsockname failed.
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    bound = ntohs(local.sin_port);
    return fd;
}

// Base 0 takes the notation from the prefix: 0x66000 is hexadecimal, 010 is octal 8. Text that is
// no number, or is out of range, leaves as an exception, which main turns into exit code 2.
std::uint32_t parseAddress(const std::string& text) {
    std::size_t used = 0;
    const unsigned long v = std::stoul(text, &used, 0);
    // stoul stops at the first character it cannot use: for "12abc" it reads 12 and sets `used` to
    // 2 of 5, so the text is refused rather than half read.
    if (used != text.size() || v > 0xFFFFFFFFul) throw std::invalid_argument(text);
    return static_cast<std::uint32_t>(v);
}

void printConfiguration(const sim::SimulatedConverter& converter) {
    image::DecodedImage decoded;
    // Memory without a readable image is an ordinary case, such as a fresh memory of 0xFF, so the
    // decoder's reason is printed and the run goes on.
    if (const Status s = image::decodeImage(converter.configuration(), decoded); !s) {
        std::cout << "no configuration image: " << s.error() << '\n';
        return;
    }
    std::cout << "Configuration image at 0x66000\n" << image::formatDecodedImage(decoded) << std::flush;
}

// A snapshot of the whole memory, for the save command and --memory-out. It goes through the
// atomic writer, while MemoryFile changes its file in place.
Status saveMemory(const sim::SimulatedConverter& converter, const std::string& file) {
    const auto m = converter.memory();
    return writeFileAtomic(file, {reinterpret_cast<const char*>(m.data()), m.size()});
}

// The memory kept in a file, every change written through at once, so that a kill at any
// moment leaves the file as a power cut would leave the flash.
class MemoryFile {
public:
    ~MemoryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Opens or creates the file; what it holds, when it is a whole memory, is the memory.
    Status open(const std::string& file, std::vector<std::uint8_t>& memory) {
        // Opened without O_TRUNC, because the bytes already there are the memory to continue from.
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return Status::failure("\"" + file + "\": " + std::strerror(errno));
        memory.assign(update::boot::kMemorySize, 0xFF);
        const ssize_t n = ::pread(fd_, memory.data(), memory.size(), 0);
        if (n == static_cast<ssize_t>(memory.size())) return {};
        // A short read may have filled the front of the buffer with old bytes. The whole memory is
        // set to 0xFF again, so a new or partial file starts as erased memory, and is then written
        // out at full size.
        memory.assign(update::boot::kMemorySize, 0xFF);
        return write(memory, 0, memory.size());
    }
    // The address serves as offset in both the memory and the file, so byte N of the file is byte
    // N of the memory. The caller must keep address + length within the memory. A partial write
    // counts as a failure.
    Status write(std::span<const std::uint8_t> memory, std::uint32_t address, std::size_t length) {
        if (::pwrite(fd_, memory.data() + address, length, address) != static_cast<ssize_t>(length))
            return Status::failure(std::string("writing the memory file: ") + std::strerror(errno));
        return {};
    }

private:
    int fd_ = -1;
};

// The steady clock does not jump when the system time is set, so due times and the converter's
// idle timeout, which gets this value divided by 1000, keep their lengths.
std::int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The network between the updater and the converter as the options make it: each way,
// datagrams lost, doubled, or held back so that the next ones overtake them; and every
// datagram the converter sends delayed, as a long round trip would.
class SimulatedNetwork {
public:
    // The peer is the updater in both directions: the sender of a request and the receiver of its
    // answer. Keeping socket and peer together lets an answer leave from the port the request came
    // to.
    struct Datagram {
        int socket; // which boot port it came to, or goes from
        sockaddr_in peer;
        std::vector<std::uint8_t> bytes;
    };
    struct Due {
        std::int64_t atUs;
        std::uint64_t order; // equal times go in the order they came
        bool toConverter;
        Datagram datagram;
        // Used through std::greater, this turns the priority queue, which otherwise has its
        // largest element on top, into one with the earliest datagram on top.
        bool operator>(const Due& other) const {
            return atUs != other.atUs ? atUs > other.atUs : order > other.order;
        }
    };

    // Keeps a reference to the options, not a copy, so they must outlive the network.
    explicit SimulatedNetwork(const Options& o) : o_(o), random_(o.seed) {}

    // Loss is drawn first, so a lost datagram is neither held nor doubled. The fixed delay applies
    // to answers alone; a hold applies both ways.
    void pass(Datagram datagram, bool toConverter, std::int64_t nowUs) {
        if (happens(o_.dropPercent)) return;
        std::int64_t at = nowUs + (toConverter ? 0 : std::int64_t{o_.delayMs} * 1000);
        // The hold is 1 ms plus half the delay, so it works without a delay too. With delayMs 40,
        // a held answer is due after 40000 + 21000 = 61000 microseconds, and one passed up to 21
        // ms later without a hold overtakes it. A held request waits 21000.
        if (happens(o_.reorderPercent)) at += 1000 + std::int64_t{o_.delayMs} * 500;
        // The copy has to be queued before the next line moves the bytes away. Both get the same
        // time and successive order numbers.
        if (happens(o_.duplicatePercent)) queue_.push({at, ++order_, toConverter, datagram});
        queue_.push({at, ++order_, toConverter, std::move(datagram)});
    }
    // The next datagram whose time has come.
    std::optional<Due> take(std::int64_t nowUs) {
        // The queue is sorted by time, so if its top is not yet due, nothing behind it is. A
        // datagram passed without delay at this same `nowUs` counts as due at once.
        if (queue_.empty() || queue_.top().atUs > nowUs) return std::nullopt;
        // Moved out before it is popped: popping compares only the times and the order.
        Due due = std::move(const_cast<Due&>(queue_.top()));
        queue_.pop();
        return due;
    }
    // With an empty queue the largest value stands for no deadline; the main loop clamps it to its
    // longest wait.
    std::int64_t nextDueUs() const { return queue_.empty() ? std::numeric_limits<std::int64_t>::max() : queue_.top().atUs; }

private:
    // Drawn only for the options given.
    bool happens(double percent) { return percent > 0 && percent_(random_) < percent; }

    const Options& o_;
    // One generator serves losses, holds and doublings in both directions, so a run repeats its
    // draws when the seed, the options and the sequence of datagrams are the same.
    std::mt19937 random_;
    std::uniform_real_distribution<double> percent_{0.0, 100.0};
    std::priority_queue<Due, std::vector<Due>, std::greater<>> queue_;
    // Raised before use for each entry queued, copies included, so no two entries compare as
    // equal.
    std::uint64_t order_ = 0;
};

// Everything that has arrived on a socket, in as few calls as it takes: a window of requests
// comes in a burst.
void receiveAll(int fd, int socket, bool silent, SimulatedNetwork& network) {
    constexpr unsigned kBatch = 32;
    // Static, which keeps these 64 KiB off the stack. The next batch overwrites them, so each
    // datagram's bytes are copied into the network first. A datagram longer than 2048 bytes is cut
    // to that length.
    static std::array<std::array<std::uint8_t, 2048>, kBatch> buffers;
    std::array<mmsghdr, kBatch> messages{};
    std::array<iovec, kBatch> parts{};
    std::array<sockaddr_in, kBatch> from{};
    // A full batch means more may be waiting, so it asks again; fewer, or -1 for none, ends the
    // loop. With 40 datagrams waiting it takes 32, then 8, and stops.
    for (int n = kBatch; n == static_cast<int>(kBatch);) {
        for (unsigned k = 0; k < kBatch; ++k) {
            parts[k] = {buffers[k].data(), buffers[k].size()};
            // Set up anew for every batch, because the call writes results such as the address
            // length and flags back into these headers.
            messages[k].msg_hdr = {};
            messages[k].msg_hdr.msg_name = &from[k];
            messages[k].msg_hdr.msg_namelen = sizeof from[k];
            messages[k].msg_hdr.msg_iov = &parts[k];
            messages[k].msg_hdr.msg_iovlen = 1;
        }
        // Must not block: after exactly 32 datagrams the next call finds an empty socket and has
        // to return.
        n = ::recvmmsg(fd, messages.data(), kBatch, MSG_DONTWAIT, nullptr);
        const std::int64_t now = nowUs();
        for (int k = 0; k < n; ++k) {
            // Silence is applied after the read, so the socket is still drained; datagrams left in
            // it would make every following ppoll return at once.
            if (messages[k].msg_len == 0 || silent) continue;
            network.pass({socket, from[k], {buffers[k].begin(), buffers[k].begin() + messages[k].msg_len}}, true, now);
        }
    }
}

// The datagrams whose time has come, each from the port its request came to.
void sendAll(const int (&fds)[2], std::vector<SimulatedNetwork::Datagram>& out) {
    // Sized for the case that every datagram leaves from one port. The headers point into `parts`
    // and `out`, so neither may be resized before the sending is done.
    std::vector<mmsghdr> messages(out.size());
    std::vector<iovec> parts(out.size());
    // One system call serves one socket, so each port's datagrams are packed to the front of the
    // arrays in turn. For sockets 0, 1, 0 the first round sends two messages and the second round
    // one.
    for (int socket = 0; socket < 2; ++socket) {
        std::size_t n = 0;
        for (auto& d : out) {
            if (d.socket != socket) continue;
            parts[n] = {d.bytes.data(), d.bytes.size()};
            messages[n].msg_hdr = {};
            messages[n].msg_hdr.msg_name = &d.peer;
            messages[n].msg_hdr.msg_namelen = sizeof d.peer;
            messages[n].msg_hdr.msg_iov = &parts[n];
            messages[n].msg_hdr.msg_iovlen = 1;
            ++n;
        }
        // A datagram the system takes no more of is lost, as on any network.
        for (std::size_t sent = 0; sent < n;) {
            // The system may take fewer messages than offered; the loop goes on from the first one
            // not taken. An error ends this port's round, and the other port still gets its own.
            const int k = ::sendmmsg(fds[socket], messages.data() + sent, static_cast<unsigned>(n - sent), 0);
            if (k <= 0) break;
            sent += static_cast<std::size_t>(k);
        }
    }
}

// Answers one datagram on the BACnet/IP port from the configuration the memory holds now.
void answerBacnet(int fd, const sim::SimulatedBacnetDevice& device, const sim::SimulatedConverter& converter) {
    // These datagrams do not pass through SimulatedNetwork, so the loss, delay and reorder options
    // leave BACnet/IP answers alone.
    std::array<std::uint8_t, 2048> buffer;
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    const ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&peer), &size);
    if (n <= 0) return;
    // Worked out anew for each request, so an image committed a moment ago shows in the next
    // answer.
    const auto held = sim::heldConfiguration(converter.configuration(), converter.committed(sim::kConfigurationBank),
                                             converter.firmwareVersion());
    if (const auto reply = device.handle({buffer.data(), static_cast<std::size_t>(n)}, held))
        ::sendto(fd, reply->data(), reply->size(), 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
}

// Gives the program's exit code: 0 when the file was written, 1 when the key or the file could not
// be used.
int writeFirmwareFile(const Options& o) {
    // Signed with the build folder's test key unless another is named; a real firmware
    // file comes from the maker, signed with the maker's key.
    const std::filesystem::path keyFile = o.key.empty() ? update::buildTestKeyFile() : std::filesystem::path(o.key);
    if (keyFile.empty()) {
        std::cerr << "converter-sim: this build trusts a maker's key and has no test key: name a key with --key\n";
        return 1;
    }
    update::SigningKey key;
    if (const Status s = update::SigningKey::fromPemFile(keyFile, key); !s) {
        std::cerr << "converter-sim: " << s.error() << '\n';
        return 1;
    }
    // A recognisable pattern.
    std::vector<std::uint8_t> code(o.firmwareSize);
    // Adding the block number shifts the sequence by one every 256 bytes, so blocks of 256 differ
    // from their neighbours: byte 0 is 0, while byte 256 is (1792 + 1) & 0xFF = 1. Code stored at
    // the wrong offset is then easier to spot.
    for (std::size_t i = 0; i < code.size(); ++i)
        code[i] = static_cast<std::uint8_t>((i * 7 + (i >> 8)) & 0xFF);
    const auto file = update::makeFirmwareFile(0x8000, code, o.firmwareVersion, key);
    if (const Status s =
            writeFileAtomic(o.writeFirmware, {reinterpret_cast<const char*>(file.data()), file.size()});
        !s) {
        std::cerr << "converter-sim: " << s.error() << '\n';
        return 1;
    }
    std::cout << o.writeFirmware << ": firmware version " << o.firmwareVersion << " of " << code.size()
              << " bytes for 0x8000, signed with " << keyFile.string() << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Stays alive for the whole of main, as SimulatedNetwork refers to it.
    Options o;
    CLI::App app{"Simulated converter: answers the updater on UDP, keeps a memory image"};
    app.add_option("--address", o.address, "IPv4 address to listen on")->capture_default_str();
    app.add_option("--port", o.port, "Boot port (0: any free port)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    app.add_option("--port-sec", o.portSec, "Second boot port (0: any free port)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    app.add_option("--protection", o.protections,
                   "Accepted protection code (repeatable; default: the build's two)");
    app.add_option("--drop", o.dropPercent, "Drop this share of datagrams, in percent, each way")
        ->check(CLI::Range(0.0, 100.0));
    app.add_option("--delay-ms", o.delayMs, "Delay every datagram the simulator sends by this long")
        ->check(CLI::Range(0, 60000));
    app.add_option("--reorder", o.reorderPercent,
                   "Hold back this share of datagrams, in percent, each way, so that the next ones overtake them")
        ->check(CLI::Range(0.0, 100.0));
    app.add_option("--duplicate", o.duplicatePercent, "Pass this share of datagrams, in percent, on twice, each way")
        ->check(CLI::Range(0.0, 100.0));
    // The range is checked here because the value is later narrowed to eight bits for the
    // converter's configuration.
    app.add_option("--window", o.window, "Requests a session may have under way at most")
        ->capture_default_str()
        ->check(CLI::Range(1, static_cast<int>(update::boot::kMaxWindow)));
    app.add_option("--seed", o.seed, "Seed of the losses, doublings and holds")->capture_default_str();
    app.add_flag("--silent", o.silent, "Receive but never answer");
    app.add_option("--faulty-cell", o.faultyCell, "Flip a bit of the byte written at this address");
    app.add_option("--memory-out", o.memoryOut,
                   "Write the whole memory to this file when the simulator ends");
    app.add_option("--memory", o.memoryFile,
                   "Keep the memory in this file, written through on every change; a restart continues from it");
    app.add_option("--idle-timeout-ms", o.idleTimeoutMs, "End a session that hears nothing for this long")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600000));
    app.add_option("--write-firmware", o.writeFirmware,
                   "Write a demonstration firmware file for 0x8000 and exit");
    // At the largest size, 0x48000, code placed at 0x8000 ends just below 0x50000.
    app.add_option("--firmware-size", o.firmwareSize, "Code size of --write-firmware")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{0x48000}));
    app.add_option("--firmware-version", o.firmwareVersion, "Firmware version of --write-firmware")
        ->capture_default_str();
    // The range applies to a value that was given, so the default of -1 still means no socket,
    // while an explicit 0 asks for a free port.
    app.add_option("--bacnet-port", o.bacnetPort,
                   "Answer BACnet/IP on this UDP port from the configuration held (0: any free port; "
                   "without it no BACnet/IP socket is opened)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--key", o.key, "Private key --write-firmware signs with (default: the build folder's test key)");
    // Returns from main on --help or a bad option, before anything has been opened.
    CLI11_PARSE(app, argc, argv);
    if (!o.writeFirmware.empty()) return writeFirmwareFile(o);

    sim::ConverterConfig config;
    config.protections = o.protections;
    config.idleTimeoutMs = o.idleTimeoutMs;
    config.maxWindow = static_cast<std::uint8_t>(o.window);
    config.firmwareKey = update::buildFirmwareKey();
    // Any --protection replaces both of the build's codes rather than adding to them, so a
    // mismatch with the updater can be tried.
    if (config.protections.empty()) {
        const auto build = update::Protections::ofBuild();
        config.protections = {build.mstp, build.other};
    }
    if (!o.faultyCell.empty()) {
        try {
            config.faultyCell = parseAddress(o.faultyCell);
        } catch (const std::exception&) {
            std::cerr << "converter-sim: --faulty-cell \"" << o.faultyCell << "\" is not an address\n";
            return 2;
        }
    }

    in_addr address{};
    // Takes dotted IPv4 text, not host names, and gives the address in network byte order, as
    // bindUdp passes it on.
    if (::inet_pton(AF_INET, o.address.c_str(), &address) != 1) {
        std::cerr << "converter-sim: \"" << o.address << "\" is not an IPv4 address\n";
        return 2;
    }
    std::uint16_t ports[2] = {0, 0};
    const int fds[2] = {bindUdp(address, o.port, ports[0]), bindUdp(address, o.portSec, ports[1])};
    for (int i = 0; i < 2; ++i) {
        if (fds[i] < 0) {
            std::cerr << "converter-sim: cannot listen on " << o.address << " port "
                      << (i ? o.portSec : o.port) << ": " << std::strerror(errno) << '\n';
            return 2;
        }
    }

    std::uint16_t bacnetPort = 0;
    const int bacnetFd = o.bacnetPort >= 0 ? bindUdp(address, o.bacnetPort, bacnetPort) : -1;
    if (o.bacnetPort >= 0 && bacnetFd < 0) {
        std::cerr << "converter-sim: cannot listen on " << o.address << " BACnet/IP port " << o.bacnetPort << ": "
                  << std::strerror(errno) << '\n';
        return 2;
    }
    const sim::SimulatedBacnetDevice bacnetDevice({TELVARI_SIM_VENDOR_NAME, product::kModelCode, TELVARI_SIM_VENDOR_ID});

    MemoryFile memoryFile;
    std::vector<std::uint8_t> memory;
    // Without --memory the vector stays empty, which the converter takes as a fresh memory of
    // 0xFF.
    if (!o.memoryFile.empty()) {
        if (const Status s = memoryFile.open(o.memoryFile, memory); !s) {
            std::cerr << "converter-sim: " << s.error() << '\n';
            return 2;
        }
    }
    sim::SimulatedConverter converter(config, std::move(memory));
    // Set before the first datagram is handled, so that every change made by a session reaches the
    // file. A failed write is reported and the simulator keeps running on the memory it holds.
    if (!o.memoryFile.empty())
        converter.changed = [&](std::uint32_t address, std::size_t length) {
            if (const Status s = memoryFile.write(converter.memory(), address, length); !s)
                std::cerr << "converter-sim: " << s.error() << std::endl;
        };
    converter.log = [](const std::string& line) { std::cout << line << '\n' << std::flush; };
    // The converter calls this from inside handle, so the image is printed before that request's
    // answers enter the network.
    converter.configurationWritten = [&converter] { printConfiguration(converter); };

    // The word struct is needed, since sigaction is also the name of a function. With zeroed
    // flags, a signal interrupts a blocking call and the loop gets to look at its flags.
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    struct sigaction print {};
    print.sa_handler = onPrint;
    sigaction(SIGUSR1, &print, nullptr);
    // A reader that closes the output pipe must not end the simulator; the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);

    std::cout << "converter-sim: listening on " << o.address << " ports " << ports[0] << " and " << ports[1];
    if (bacnetFd >= 0) std::cout << ", BACnet/IP port " << bacnetPort;
    std::cout << (o.silent ? " (silent)" : "") << std::endl;
    for (const auto& bank : update::boot::kBanks)
        std::cout << "bank type " << int(bank.type) << ": "
                  << (converter.committed(bank.type) ? "committed" : "not committed") << std::endl;
    std::cout << "firmware version held: " << converter.firmwareVersion() << std::endl;
    std::cout << "Commands on standard input: print, save FILE, quit (SIGUSR1 prints too)" << std::endl;

    SimulatedNetwork network(o);
    bool readStdin = true;
    std::string pending;
    while (!stopSignal) {
        if (printSignal) {
            printSignal = 0;
            printConfiguration(converter);
        }
        // ppoll ignores an entry with a negative descriptor. Closed input and a missing BACnet/IP
        // port therefore keep their places, and the indexes below stay fixed.
        pollfd p[4] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}, {readStdin ? 0 : -1, POLLIN, 0}, {bacnetFd, POLLIN, 0}};
        // Waits until the next datagram is due, at most 200 ms and not at all when it is overdue.
        // The cap also bounds how long a signal that lands just before ppoll goes unnoticed. With
        // 1500 microseconds to go, the timeout becomes 0 s and 1500000 ns.
        const std::int64_t waitUs = std::clamp<std::int64_t>(network.nextDueUs() - nowUs(), 0, 200000);
        const timespec timeout{static_cast<time_t>(waitUs / 1000000), static_cast<long>(waitUs % 1000000) * 1000};
        // A signal ends the wait with an error; the revents are not usable then, so the loop
        // starts over and checks its flags.
        if (::ppoll(p, 4, &timeout, nullptr) < 0) continue;
        if (p[3].revents & POLLIN) {
            // Reads with no buffer, which discards one datagram and so keeps the socket from
            // staying readable.
            if (o.silent)
                ::recv(bacnetFd, nullptr, 0, MSG_DONTWAIT);
            else
                answerBacnet(bacnetFd, bacnetDevice, converter);
        }
        for (int i = 0; i < 2; ++i)
            if (p[i].revents & POLLIN) receiveAll(fds[i], i, o.silent, network);
        std::vector<SimulatedNetwork::Datagram> outbox;
        // One time is used for the whole round. Answers passed with it and no delay or hold are
        // due already, so this same loop takes them out again and they leave in this round.
        for (const std::int64_t now = nowUs(); auto due = network.take(now);) {
            auto& [socket, peer, bytes] = due->datagram;
            if (!due->toConverter) {
                outbox.push_back(std::move(due->datagram));
                continue;
            }
            // The converter gets address and port in host byte order and the time in milliseconds.
            // One request may release several answers, so `peer` is copied for each and just the
            // answer's bytes are moved.
            for (auto& answer : converter.handle(bytes, {ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port)}, now / 1000))
                network.pass({socket, peer, std::move(answer)}, false, now);
        }
        sendAll(fds, outbox);
        // A closed pipe may report POLLHUP without POLLIN, and the read below is what finds the
        // end of the input.
        if (p[2].revents & (POLLIN | POLLHUP)) {
            char chunk[512];
            const ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n <= 0) {
                // Takes standard input out of the next ppoll; at its end it would be reported
                // ready every time and the loop would spin.
                readStdin = false; // no more commands; keep serving
                continue;
            }
            pending.append(chunk, static_cast<std::size_t>(n));
            // A read may bring part of a line or several lines, so text waits in `pending` until
            // its line feed arrives: "pri" and then "nt\nquit\n" gives print and quit.
            for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, eol);
                pending.erase(0, eol + 1);
                if (line == "print") {
                    printConfiguration(converter);
                } else if (line.rfind("save ", 0) == 0) {
                    // Everything after the five characters of "save " is the file name, spaces
                    // included.
                    const Status s = saveMemory(converter, line.substr(5));
                    std::cout << (s ? "saved " + line.substr(5) : s.error()) << std::endl;
                } else if (line == "quit") {
                    // Lines already read are still carried out; the outer loop ends at its next
                    // test.
                    stopSignal = 1;
                } else if (!line.empty()) {
                    std::cout << "unknown command: " << line << std::endl;
                }
            }
        }
    }
    ::close(fds[0]);
    ::close(fds[1]);
    if (bacnetFd >= 0) ::close(bacnetFd);
    // Reached by quit and by SIGINT or SIGTERM alike, so both ways of stopping save the memory. A
    // failure here gives exit code 1.
    if (!o.memoryOut.empty()) {
        if (const Status s = saveMemory(converter, o.memoryOut); !s) {
            std::cerr << "converter-sim: " << s.error() << '\n';
            return 1;
        }
    }
    std::cout << "converter-sim: stopped" << std::endl;
    return 0;
}
