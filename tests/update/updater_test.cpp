// The updater's parts without sockets: its parameter file, the firmware file, the boot
// protocol, and the updater against the simulated converter over a link that loses on demand.
#include "../core/TempDir.h"
#include "LoopbackParameters.h"
#include "SimulatedConverter.h"
#include "image/BankCompiler.h"
#include "update/FirmwareFile.h"
#include "update/Updater.h"
#include "update/UpdaterJob.h"
#include "update/UpdaterParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <regex>

using namespace telvari;
using namespace telvari::update;

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

UpdaterParameters someParameters(const TempDir& dir, int option, bool readBack) {
    return loopbackParameters(dir, option, readBack, "CODE-MSTP", "CODE-OTHER");
}

// ---- The parameter file, as the update dialog writes it, read by the updater ----

TEST(UpdaterJobFile, ReadsWhatTheDialogWrites) {
    TempDir dir;
    const struct {
        int option;
        bool readBack;
        const char* banks; // bank types in order
    } cases[] = {
        {FirmwareAndConfiguration, true, "12"}, {FirmwareOnly, false, "1"}, {ConfigurationOnly, true, "2"}};
    for (const auto& c : cases) {
        UpdaterParameters p = someParameters(dir, c.option, c.readBack);
        p.typeDev = 1;
        p.bootPort = 41000;
        p.bootPortSec = 41001;
        ASSERT_TRUE(writeParameterFile(dir / kParameterFileName, p));
        UpdaterJob job;
        const Status s = readUpdaterJob(dir / kParameterFileName, job);
        ASSERT_TRUE(s) << s.error();
        EXPECT_EQ(job.title, "Tarvix - KV41508 Ethernet Update");
        EXPECT_EQ(formatIpv4(job.device), "127.0.0.1");
        EXPECT_EQ(job.protection, "CODE-MSTP");
        EXPECT_EQ(job.protectionAddress, 0x78000u);
        EXPECT_EQ(job.applicationPort, 10000);
        ASSERT_EQ(job.operations.size(), std::strlen(c.banks));
        for (std::size_t i = 0; i < job.operations.size(); ++i) {
            const JobOperation& op = job.operations[i];
            const bool firmware = c.banks[i] == '1';
            EXPECT_EQ(op.bankType, firmware ? kBankFirmware : kBankConfiguration);
            EXPECT_EQ(op.startAddress, firmware ? 0x8000u : 0x66000u);
            EXPECT_EQ(op.file,
                      firmware ? p.masterFolder / kFirmwareFileName : p.projectFolder / "bin" / "bank.bin");
            EXPECT_EQ(op.writeCss, firmware);
            EXPECT_EQ(op.addressCss, firmware ? 0x78100u : 0x50100u);
            EXPECT_EQ(op.commandCss, 0x0B);
            EXPECT_EQ(op.goToAppAfter, !firmware || c.option == FirmwareOnly);
            EXPECT_EQ(op.readBack, c.readBack);
            EXPECT_FALSE(op.erase);
            EXPECT_EQ(formatIpv4(op.address), "127.0.0.1"); // Ope_IP_Address is empty
            EXPECT_EQ(op.port, 41000);
            EXPECT_EQ(op.portSec, 41001);
        }
    }
}

TEST(UpdaterJobFile, EveryFaultIsNamed) {
    TempDir dir;
    ASSERT_TRUE(writeParameterFile(dir / "good.xml", someParameters(dir, FirmwareAndConfiguration, true)));
    const std::string good = readBytes(dir / "good.xml");
    const struct {
        const char* what;
        const char* pattern;
        const char* replacement;
        const char* message;
    } cases[] = {
        {"not well-formed", "</Ethernet_Update>", "", "not well-formed"},
        {"other root", "^<Ethernet_Update>(.*)</Ethernet_Update>$", "<Other>$1</Other>",
         "root element is not Ethernet_Update"},
        {"address is a name", "<IP_Address_Dev>127.0.0.1<", "<IP_Address_Dev>converter.example<",
         "IP_Address_Dev \"converter.example\" is not an IPv4 address"},
        {"address missing", "<IP_Address_Dev>127.0.0.1</IP_Address_Dev>", "", "IP_Address_Dev is missing"},
        {"port too large", "<Ope_Port>2008<", "<Ope_Port>70000<",
         "Operation 1: Ope_Port \"70000\" is not a number"},
        {"hex address broken", "<Ope_Start_Address>0x66000<", "<Ope_Start_Address>0x66G00<",
         "Operation 2: Ope_Start_Address"},
        {"flag neither 0 nor 1", "<Ope_Read_Back>1<", "<Ope_Read_Back>yes<",
         "Ope_Read_Back \"yes\" is neither 0 nor 1"},
        {"unknown bank", "<Ope_Bank_Type>2<", "<Ope_Bank_Type>3<", "Operation 2: Ope_Bank_Type \"3\""},
        {"boot loader entry asked", "<Ope_GoToBoot_Before>0<", "<Ope_GoToBoot_Before>1<", "is not supported"},
        {"no protection", "<Protections><Protection>CODE-OTHER</Protection></Protections>", "<Protections/>",
         "Protections holds no Protection"},
        {"no operation", "<Operations>.*</Operations>", "<Operations/>", "Operations holds no Operation"},
        {"file name empty", "<Ope_FileName>[^<]*</Ope_FileName>", "<Ope_FileName/>", "Ope_FileName is empty"},
    };
    for (const auto& c : cases) {
        const std::string bad = std::regex_replace(good, std::regex(c.pattern), c.replacement,
                                                   std::regex_constants::format_first_only);
        ASSERT_NE(bad, good) << c.what;
        writeBytes(dir / "bad.xml", bad);
        UpdaterJob job;
        const Status s = readUpdaterJob(dir / "bad.xml", job);
        ASSERT_FALSE(s) << c.what;
        EXPECT_NE(s.error().find(c.message), std::string::npos) << c.what << ": " << s.error();
        EXPECT_NE(s.error().find("bad.xml"), std::string::npos) << c.what << ": " << s.error();
    }
    UpdaterJob job;
    const Status missing = readUpdaterJob(dir / "missing.xml", job);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("missing.xml"), std::string::npos) << missing.error();
}

// ---- Firmware file and protocol ----

TEST(FirmwareFile, HeaderGuardsAddressLengthAndContent) {
    std::vector<std::uint8_t> code(3000);
    for (std::size_t i = 0; i < code.size(); ++i)
        code[i] = static_cast<std::uint8_t>(i * 13);
    const std::vector<std::uint8_t> file = makeFirmwareFile(0x8000, code);
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(firmwareCode(file, 0x8000, out));
    EXPECT_EQ(out, code);

    const struct {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        std::uint32_t address;
        const char* message;
    } cases[] = {
        {"other address", [](auto&) {}, 0x9000, "built for address 0x8000, not for 0x9000"},
        {"configuration image given", [](auto& f) { f.assign(10496, 0); }, 0x8000, "not a firmware file"},
        {"cut short", [](auto& f) { f.resize(f.size() - 1); }, 0x8000, "announces 3000"},
        {"code changed", [](auto& f) { f.back() ^= 1; }, 0x8000, "does not match its CRC"},
        {"header changed", [](auto& f) { f[9] ^= 1; }, 0x8000, "damaged firmware header"},
        {"empty", [](auto& f) { f.clear(); }, 0x8000, "not a firmware file"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> spoilt = file;
        c.spoil(spoilt);
        const Status s = firmwareCode(spoilt, c.address, out);
        ASSERT_FALSE(s) << c.what;
        EXPECT_NE(s.error().find(c.message), std::string::npos) << c.what << ": " << s.error();
    }
}

TEST(BootProtocol, DatagramsCarryTheirCrc) {
    EXPECT_EQ(boot::crc32(bytesOf("123456789")), 0xCBF43926u);
    const boot::Packet p{0x03, 513, 0xDEADBEEF, {1, 2, 3, 4, 5}};
    const std::vector<std::uint8_t> d = boot::encode(p);
    ASSERT_EQ(d.size(), boot::kHeaderSize + 5 + boot::kCrcSize);
    const auto back = boot::decode(d);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->command, p.command);
    EXPECT_EQ(back->sequence, p.sequence);
    EXPECT_EQ(back->session, p.session);
    EXPECT_EQ(back->payload, p.payload);
    for (std::size_t i = 0; i < d.size(); ++i) {
        std::vector<std::uint8_t> flipped = d;
        flipped[i] ^= 0x10;
        EXPECT_FALSE(boot::decode(flipped)) << "byte " << i;
    }
    EXPECT_FALSE(boot::decode(std::span(d).first(d.size() - 1)));
}

// ---- The updater against the simulated converter ----

// Hands each datagram to the simulated converter, as if it listened on `answering` ports.
// Losses are decided per datagram by number, so every run is the same.
class SimLink final : public DatagramLink {
public:
    explicit SimLink(sim::SimulatedConverter& converter) : converter_(converter) {}
    Status connect(const Ipv4& address, std::uint16_t port) override {
        connects.push_back(formatIpv4(address) + ":" + std::to_string(port));
        port_ = port;
        answers_.clear();
        return {};
    }
    Status send(std::span<const std::uint8_t> datagram) override {
        const int n = ++sent;
        if (std::find(answering.begin(), answering.end(), port_) == answering.end()) return {};
        if (loseRequest && loseRequest(n)) return {};
        auto answer = converter_.handle(datagram);
        if (answer && !(loseAnswer && loseAnswer(n))) answers_.push_back({lateBy, std::move(*answer)});
        return {};
    }
    // Nothing waits: an answer is there at once, after `lateBy` waits, or never.
    std::optional<std::vector<std::uint8_t>> receive(int) override {
        if (answers_.empty()) return std::nullopt;
        if (answers_.front().waits > 0) {
            for (auto& a : answers_) a.waits = std::max(0, a.waits - 1);
            return std::nullopt;
        }
        auto a = std::move(answers_.front().bytes);
        answers_.pop_front();
        return a;
    }

    std::vector<std::uint16_t> answering = {2008, 2007};
    std::function<bool(int)> loseRequest, loseAnswer;
    int lateBy = 0;
    std::vector<std::string> connects;
    int sent = 0;

private:
    sim::SimulatedConverter& converter_;
    std::uint16_t port_ = 0;
    struct Pending {
        int waits;
        std::vector<std::uint8_t> bytes;
    };
    std::deque<Pending> answers_;
};

class Recorder final : public UpdaterListener {
public:
    void operationStarted(int index, int count, const std::string& what) override {
        lines.push_back("operation " + std::to_string(index + 1) + "/" + std::to_string(count) + " " + what);
    }
    void progress(std::size_t done, std::size_t total) override {
        lastDone = done;
        lastTotal = total;
    }
    void log(const std::string& line) override { lines.push_back(line); }
    std::string all() const {
        std::string s;
        for (const auto& l : lines)
            s += l + "\n";
        return s;
    }
    std::vector<std::string> lines;
    std::size_t lastDone = 0, lastTotal = 0;
};

// A firmware file and a built configuration image, and the job of option 0 over them.
struct Transfer {
    Transfer() {
        std::filesystem::create_directories(dir / "MASTER");
        std::filesystem::copy(std::filesystem::path(TELVARI_FIXTURES) / "image" / "project", dir / "project");
        std::filesystem::create_directories(dir / "project" / "bin");
        image::BankCompiler compiler;
        EXPECT_TRUE(compiler.Build_Bank(dir / "project"));
        bank.assign(compiler.image().begin(), compiler.image().end());
        EXPECT_TRUE(compiler.saveTo(dir / "project" / "bin" / "bank.bin"));
        code.resize(5000);
        for (std::size_t i = 0; i < code.size(); ++i)
            code[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
        const auto file = makeFirmwareFile(0x8000, code);
        writeBytes(dir / "MASTER" / kFirmwareFileName,
                   {reinterpret_cast<const char*>(file.data()), file.size()});
        UpdaterParameters p = someParameters(dir, FirmwareAndConfiguration, true);
        p.projectFolder = dir / "project";
        EXPECT_TRUE(writeParameterFile(dir / kParameterFileName, p));
        EXPECT_TRUE(readUpdaterJob(dir / kParameterFileName, job));
    }
    std::vector<std::uint8_t> at(const sim::SimulatedConverter& c, std::uint32_t address,
                                 std::size_t n) const {
        const auto m = c.memory().subspan(address, n);
        return {m.begin(), m.end()};
    }
    TempDir dir;
    std::vector<std::uint8_t> bank, code;
    UpdaterJob job;
};

sim::ConverterConfig converterConfig() {
    sim::ConverterConfig c;
    c.protections = {"CODE-MSTP", "CODE-OTHER"};
    return c;
}

TEST(Updater, LoadsFirmwareAndConfigurationWithEveryStep) {
    Transfer t;
    t.job.operations[0].erase = true;
    sim::SimulatedConverter converter(converterConfig());
    bool configurationSeen = false;
    converter.configurationWritten = [&] { configurationSeen = true; };
    SimLink link(converter);
    Recorder rec;
    const UpdaterResult r = Updater(link, {}, rec).run(t.job);
    ASSERT_EQ(r.outcome, Outcome::Success) << r.message << "\n" << rec.all();
    EXPECT_EQ(t.at(converter, 0x8000, t.code.size()), t.code);
    EXPECT_EQ(t.at(converter, 0x66000, t.bank.size()), t.bank);
    // The closing record: command, start, length, CRC of the firmware.
    EXPECT_EQ(t.at(converter, 0x78100, 13),
              boot::Writer().u8(0x0B).u32(0x8000).u32(5000).u32(boot::crc32(t.code)).take());
    EXPECT_EQ(t.at(converter, 0x50100, 1), std::vector<std::uint8_t>{0xFF}); // no CSS for the configuration
    EXPECT_TRUE(configurationSeen);
    EXPECT_TRUE(converter.applicationRunning());
    EXPECT_EQ(rec.lastDone, rec.lastTotal);
    EXPECT_EQ(rec.lastTotal, 2 * t.bank.size()); // written and read back
    const std::string log = rec.all();
    for (const char* step : {"operation 1/2 Firmware Sim41508.sim to 0x8000", "Erasing 5000 bytes at 0x8000",
                             "Read back and verified", "CSS record written at 0x78100",
                             "operation 2/2 Configuration bank.bin to 0x66000",
                             "The converter starts its application", "Update complete"})
        EXPECT_NE(log.find(step), std::string::npos) << step << "\n" << log;
    EXPECT_EQ(log.find("asking again"), std::string::npos) << log;
}

TEST(Updater, LostDatagramsAreAskedForAgain) {
    const struct {
        const char* what;
        std::function<bool(int)> loseRequest, loseAnswer;
        int lateBy = 0;
    } cases[] = {
        {"every third request", [](int n) { return n % 3 == 0; }, nullptr},
        {"every second answer", nullptr, [](int n) { return n % 2 == 0; }},
        {"the first three of each", [](int n) { return n <= 3; }, [](int n) { return n > 3 && n <= 6; }},
        {"bursts of four", [](int n) { return n % 20 < 4; }, nullptr},
        // Each answer comes after its request was sent again, and its copy arrives while the
        // next request waits: an answer to an earlier request must not be taken for it.
        {"answers a try late", nullptr, nullptr, 1},
    };
    for (const auto& c : cases) {
        Transfer t;
        sim::SimulatedConverter converter(converterConfig());
        SimLink link(converter);
        link.loseRequest = c.loseRequest;
        link.loseAnswer = c.loseAnswer;
        link.lateBy = c.lateBy;
        Recorder rec;
        const UpdaterResult r = Updater(link, {}, rec).run(t.job);
        ASSERT_EQ(r.outcome, Outcome::Success) << c.what << ": " << r.message;
        EXPECT_EQ(t.at(converter, 0x8000, t.code.size()), t.code) << c.what;
        EXPECT_EQ(t.at(converter, 0x66000, t.bank.size()), t.bank) << c.what;
        EXPECT_NE(rec.all().find("asking again"), std::string::npos) << c.what;
    }
}

TEST(Updater, FailuresEndTheRunWithTheirOutcome) {
    const struct {
        const char* what;
        std::function<void(Transfer&, sim::ConverterConfig&, std::vector<std::uint16_t>& answering)> setUp;
        Outcome outcome;
        const char* message;
    } cases[] = {
        {"wrong protection code", [](Transfer& t, auto&, auto&) { t.job.protection = "GUESS"; },
         Outcome::ProtectionRefused, "refused the protection code"},
        {"silent converter", [](auto&, auto&, auto& answering) { answering.clear(); }, Outcome::NoAnswer,
         "the converter at 127.0.0.1 does not answer on port 2008 or 2007 (5 tries of 500 ms each)"},
        {"read back differs", [](auto&, sim::ConverterConfig& c, auto&) { c.faultyCell = 0x8000 + 1234; },
         Outcome::VerifyMismatch, "verification mismatch: the converter holds a different byte at 0x84D2"},
        {"no read back: the converter's CRC check",
         [](Transfer& t, sim::ConverterConfig& c, auto&) {
             c.faultyCell = 0x8000 + 1234;
             t.job.operations[0].readBack = false;
         },
         Outcome::DeviceRefused, "Finish: the memory does not hold what was sent"},
        {"configuration image with a bad checksum",
         [](Transfer& t, auto&, auto&) {
             t.job.operations.erase(t.job.operations.begin());
             t.bank[image::kGeneralOffset + 0x28] ^= 1;
             writeBytes(t.dir / "project" / "bin" / "bank.bin",
                        {reinterpret_cast<const char*>(t.bank.data()), t.bank.size()});
         },
         Outcome::DeviceRefused, "general-block checksum does not hold"},
        {"beyond the memory",
         [](Transfer& t, auto&, auto&) {
             t.job.operations.erase(t.job.operations.begin());
             t.job.operations[0].startAddress = 0x7F000;
         },
         Outcome::DeviceRefused, "Write: the address range lies outside"},
        {"firmware file missing",
         [](Transfer& t, auto&, auto&) { std::filesystem::remove(t.dir / "MASTER" / kFirmwareFileName); },
         Outcome::FileProblem, "Sim41508.sim"},
    };
    for (const auto& c : cases) {
        Transfer t;
        sim::ConverterConfig config = converterConfig();
        std::vector<std::uint16_t> answering = {2008, 2007};
        c.setUp(t, config, answering);
        sim::SimulatedConverter converter(config);
        SimLink link(converter);
        link.answering = answering;
        Recorder rec;
        const UpdaterResult r = Updater(link, {}, rec).run(t.job);
        EXPECT_EQ(r.outcome, c.outcome) << c.what << ": " << r.message;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.what << ": " << r.message;
        EXPECT_FALSE(converter.applicationRunning()) << c.what;
    }
}

TEST(Updater, SecondPortIsTriedWhenTheFirstIsSilent) {
    Transfer t;
    sim::SimulatedConverter converter(converterConfig());
    SimLink link(converter);
    link.answering = {2007};
    Recorder rec;
    UpdaterTiming timing;
    timing.retries = 2;
    const UpdaterResult r = Updater(link, timing, rec).run(t.job);
    ASSERT_EQ(r.outcome, Outcome::Success) << r.message;
    EXPECT_EQ(link.connects, (std::vector<std::string>{"127.0.0.1:2008", "127.0.0.1:2007", "127.0.0.1:2008",
                                                       "127.0.0.1:2007"}));
    EXPECT_NE(rec.all().find("trying port 2007"), std::string::npos) << rec.all();
}

TEST(Updater, CancelStopsBeforeTheNextRequest) {
    Transfer t;
    sim::SimulatedConverter converter(converterConfig());
    SimLink link(converter);
    std::atomic<bool> cancel{false};
    // The user cancels while the third datagram is under way.
    link.loseAnswer = [&](int n) {
        if (n == 3) cancel = true;
        return false;
    };
    Recorder rec;
    const UpdaterResult r = Updater(link, {}, rec, &cancel).run(t.job);
    EXPECT_EQ(r.outcome, Outcome::Cancelled) << r.message;
    EXPECT_EQ(link.sent, 3);
}

// ---- The simulated converter's own rules ----

TEST(SimulatedConverter, RepeatedRequestGetsTheSameAnswerAndOldSessionsAreRefused) {
    sim::SimulatedConverter converter(converterConfig());
    auto ask = [&](std::uint8_t command, std::uint16_t seq, std::uint32_t session,
                   std::vector<std::uint8_t> payload) {
        const auto a = converter.handle(boot::encode({command, seq, session, std::move(payload)}));
        EXPECT_TRUE(a);
        const auto p = boot::decode(*a);
        EXPECT_TRUE(p);
        return p->payload.at(0);
    };
    const auto open = boot::Writer().u32(0x78000).u8(0).u8(2).u8(10).bytes(bytesOf("CODE-OTHER")).take();
    EXPECT_EQ(ask(0x01, 1, 77, open), 0);
    const auto write = boot::Writer().u32(0x1000).u16(2).u8(0xAB).u8(0xCD).take();
    EXPECT_EQ(ask(0x03, 2, 77, write), 0);
    EXPECT_EQ(ask(0x07, 3, 77, {}), 0); // go to application: the session ends
    EXPECT_EQ(ask(0x07, 3, 77, {}), 0); // its answer was lost: asked again, answered the same
    EXPECT_EQ(ask(0x03, 4, 77, write), static_cast<int>(boot::Result::NoSession));
    const auto wrongCode = boot::Writer().u32(0x78000).u8(0).u8(2).u8(5).bytes(bytesOf("GUESS")).take();
    EXPECT_EQ(ask(0x01, 1, 78, wrongCode), static_cast<int>(boot::Result::ProtectionRefused));
    EXPECT_EQ(converter.memory()[0x1000], 0xAB);
    EXPECT_EQ(converter.memory()[0x1001], 0xCD);
    EXPECT_FALSE(converter.handle(std::vector<std::uint8_t>{'T', 'B', 1}));
}

} // namespace
