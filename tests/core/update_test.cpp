#include "TempDir.h"
#include "update/IcmpEchoClient.h"
#include "update/Probe.h"
#include "update/UpdaterParameters.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <iostream>

#include <chrono>
#include <functional>
#include <thread>

using namespace telvari;
using namespace telvari::update;

namespace {

// ---- The updater's parameter file ----

const std::string kHead =
    "<Ethernet_Update><Version>1000</Version><Title>Tarvix - KV41508 Ethernet Update</Title>"
    "<IP_Address_Dev>10.0.0.7</IP_Address_Dev><Application_Port>10000</Application_Port>"
    "<Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec>"
    "<Address_Protection>0x78000</Address_Protection><Protections><Protection>";

// Gives the expected text of one firmware operation. The flags come as the text "0" or "1", and
// the order of the elements matters because the whole file is compared as one string.
std::string firmwareOperation(const std::string& masterFolder, const char* readBack, const char* goToApp) {
    return "<Operation><Ope_Protection_Enabled/><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>"
           "<Ope_GoToApp_Before>0</Ope_GoToApp_Before><Ope_IP_Address/><Ope_Port>2008</Ope_Port>"
           "<Ope_Port_Sec>2007</Ope_Port_Sec><Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>" +
           masterFolder + "/Sim41508.sim</Ope_FileName><Ope_Start_Address>0x8000</Ope_Start_Address>"
                          "<Ope_Memory_Type>0</Ope_Memory_Type><Ope_Bank_Type>1</Ope_Bank_Type><Ope_Read_Back>" +
           readBack +
           "</Ope_Read_Back><Ope_Write_CSS>1</Ope_Write_CSS><Ope_Address_CSS>0x78100</Ope_Address_CSS>"
           "<Ope_Command_CSS>0x0B</Ope_Command_CSS><Ope_GoToApp_After>" +
           goToApp + "</Ope_GoToApp_After></Operation>";
}

// Takes no go-to-application flag, unlike the firmware operation: a configuration comes last
// wherever it occurs, so its Ope_GoToApp_After is 1 in each case.
std::string configurationOperation(const std::string& projectFolder, const char* readBack) {
    return "<Operation><Ope_Protection_Enabled/><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>"
           "<Ope_GoToApp_Before>0</Ope_GoToApp_Before><Ope_IP_Address/><Ope_Port>2008</Ope_Port>"
           "<Ope_Port_Sec>2007</Ope_Port_Sec><Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>" +
           projectFolder + "/bin/bank.bin</Ope_FileName><Ope_Start_Address>0x66000</Ope_Start_Address>"
                           "<Ope_Memory_Type>0</Ope_Memory_Type><Ope_Bank_Type>2</Ope_Bank_Type><Ope_Read_Back>" +
           readBack +
           "</Ope_Read_Back><Ope_Write_CSS>0</Ope_Write_CSS><Ope_Address_CSS>0x50100</Ope_Address_CSS>"
           "<Ope_Command_CSS>0x0B</Ope_Command_CSS><Ope_GoToApp_After>1</Ope_GoToApp_After></Operation>";
}

// Decides what the test puts into ParGen.xml: MsTp writes type 1, Ip writes type 0, and NoParGen
// writes no file, which must lead to the same protection code as Ip.
enum class Mode { MsTp, Ip, NoParGen };

struct ParameterCase {
    const char* name;
    int option;
    bool readBack;
    Mode mode;
    // Operations expected, as (F)irmware or (C)onfiguration with their go-to-application flag.
    const char* operations;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
    // instead of the bytes of the struct.
    friend void PrintTo(const ParameterCase& c, std::ostream* os) { *os << c.name; }
};

class ParameterFile : public testing::TestWithParam<ParameterCase> {};

TEST_P(ParameterFile, IsWrittenExactly) {
    const ParameterCase& c = GetParam();
    TempDir dir;
    // The blank in the folder name has to reach Ope_FileName unchanged.
    const auto project = dir / "PROJECTS/Hall 2";
    const auto master = dir / "MASTER";
    std::filesystem::create_directories(project / "bin");
    if (c.mode != Mode::NoParGen)
        writeBytes(project / "ParGen.xml", std::string("<Par_Gen><BACnet_Type>") + (c.mode == Mode::MsTp ? "1" : "0") +
                                               "</BACnet_Type></Par_Gen><!--SW_VERSION = 1.107-->");

    UpdaterParameters p;
    p.ipAddress = "10.0.0.7";
    p.option = c.option;
    p.readBack = c.readBack;
    // A missing ParGen.xml is not a failure here: the call succeeds and the mode it gives selects
    // the second protection code.
    ASSERT_TRUE(Get_Type_Dev(project / "ParGen.xml", p.typeDev));
    p.masterFolder = master;
    p.projectFolder = project;
    // The order counts: type 1 takes the first code and type 0 the second, so typeDev is not an
    // index into this list.
    p.protections = {"CODE-MSTP", "CODE-OTHER"};
    const auto file = dir / kParameterFileName;
    ASSERT_TRUE(writeParameterFile(file, p));

    const char* rb = c.readBack ? "1" : "0";
    std::string expected = kHead + (c.mode == Mode::MsTp ? "CODE-MSTP" : "CODE-OTHER") + "</Protection></Protections><Operations>";
    // Reads two characters per operation. "F0C1" means firmware that stays out of the application,
    // then a configuration that returns to it; with firmware alone, "F1", the firmware operation
    // itself returns. An odd number of characters would make the pointer step over the closing
    // NUL.
    for (const char* op = c.operations; *op; op += 2) {
        if (op[0] == 'F')
            expected += firmwareOperation(master.string(), rb, op[1] == '1' ? "1" : "0");
        else
            expected += configurationOperation(project.string(), rb);
    }
    expected += "</Operations></Ethernet_Update>";
    // An exact match also rules out an XML declaration, indentation or a line end after the last
    // tag.
    EXPECT_EQ(readBytes(file), expected);
}

// Each case name becomes part of a test name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    OptionsModesReadBack, ParameterFile,
    testing::Values(ParameterCase{"BothMsTp", 0, true, Mode::MsTp, "F0C1"},
                    ParameterCase{"BothIpNoReadBack", 0, false, Mode::Ip, "F0C1"},
                    ParameterCase{"FirmwareNoReadBack", 1, false, Mode::Ip, "F1"},
                    ParameterCase{"FirmwareMsTp", 1, true, Mode::MsTp, "F1"},
                    ParameterCase{"ConfigurationWithoutParGen", 2, true, Mode::NoParGen, "C1"},
                    ParameterCase{"ConfigurationMsTpNoReadBack", 2, false, Mode::MsTp, "C1"}),
    [](const testing::TestParamInfo<ParameterCase>& info) { return std::string(info.param.name); });

TEST(ParameterFileMode, ReadFromParGenWithFallbacks) {
    TempDir dir;
    const auto file = dir / "ParGen.xml";
    const struct {
        const char* content;
        int mode;
    } cases[] = {
        {"<Par_Gen><BACnet_Type>1</BACnet_Type></Par_Gen>", 1},
        {"<Other><BACnet_Type>1</BACnet_Type></Other>", 1}, // the first node is the root, whatever its name
        {"<Par_Gen><BACnet_Type>x</BACnet_Type></Par_Gen>", 0},
        {"<Par_Gen></Par_Gen>", 0},
        {"<!--c--><Par_Gen><BACnet_Type>1</BACnet_Type></Par_Gen>", 1}, // a comment ahead of the root is skipped
    };
    for (const auto& c : cases) {
        writeBytes(file, c.content);
        // A value that no case expects, so a call that reports success without setting the mode is
        // noticed. A type that is missing or not a number must give 0, not leave -7 standing.
        int mode = -7;
        EXPECT_TRUE(Get_Type_Dev(file, mode)) << c.content;
        EXPECT_EQ(mode, c.mode) << c.content;
    }
    // A broken file is not taken for mode 0: the wrong protection code would be sent.
    writeBytes(file, "<Par_Gen><BACnet_Type>1</BACnet_Type>");
    int mode = -7;
    // The content lacks the closing Par_Gen tag. Its type can still be made out, yet the call must
    // fail and name the file.
    const Status s = Get_Type_Dev(file, mode);
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().find("ParGen.xml"), std::string::npos) << s.error();
}

TEST(ParameterFileWrite, FailureIsReported) {
    TempDir dir;
    UpdaterParameters p;
    // The writer does not create the missing folder; it reports the path it could not write.
    const Status missingFolder = writeParameterFile(dir / "missing-folder" / kParameterFileName, p);
    ASSERT_FALSE(missingFolder);
    EXPECT_NE(missingFolder.error().find("missing-folder"), std::string::npos) << missingFolder.error();
    // A folder standing where the file goes.
    std::filesystem::create_directory(dir / kParameterFileName);
    EXPECT_FALSE(writeParameterFile(dir / kParameterFileName, p));
}

TEST(ParameterFileWrite, OnlyTheUserMayReadTheProtectionCode) {
    TempDir dir;
    ASSERT_TRUE(writeParameterFile(dir / kParameterFileName, UpdaterParameters{}));
    const auto perms = std::filesystem::status(dir / kParameterFileName).permissions();
    // The mask covers read, write and execute for group and others. With owner-only rights such as
    // 0600, 0600 & 0077 leaves nothing.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

// ---- The probe ----

class FakeClock final : public ProbeClock {
public:
    std::int64_t nowMs() override { return now; }
    // Lets the fake time pass, and returns false to ask the caller to stop. With stopAfterPauses
    // at 3, the first two pauses return true and the third false; left empty, it never stops the
    // probe.
    bool pause(int ms) override {
        now += ms;
        ++pauses;
        return !stopAfterPauses || pauses < *stopAfterPauses;
    }
    std::int64_t now = 1'000'000;
    int pauses = 0;
    std::optional<int> stopAfterPauses;
};

// Answers request n (from 0) after answerDelay(n) ms, or never when that gives nothing.
class FakeEcho final : public EchoClient {
public:
    explicit FakeEcho(FakeClock& clock) : clock_(clock) {}
    std::optional<OpenFailure> open() override { return openFailure; }
    // The host is recorded before the failure check, so hosts also lists refused attempts, while
    // sentAt holds only requests that went out. Its size is therefore the number, from 0, of the
    // request about to be sent, which is what failOnRequest is compared with; -1 matches none.
    Status send(const std::string& host) override {
        hosts.push_back(host);
        if (host == "bad host" || failOnRequest == static_cast<int>(sentAt.size()))
            return Status::failure("cannot use " + host);
        sentAt.push_back(clock_.now);
        return {};
    }
    std::size_t receive() override {
        // Looks at the latest request only, so an answer due after the next send is lost, as with
        // a real late reply. At least one send must have succeeded, or the subtraction wraps
        // around.
        const std::size_t n = sentAt.size() - 1;
        const std::optional<int> delay = answerDelay(static_cast<int>(n));
        // A request sent at 1000000 with a delay of 3 gives 0 until the clock reads 1000003, and a
        // nonzero byte count from then on.
        if (!delay || answered.size() > n || clock_.now < sentAt[n] + *delay) return 0;
        answered.push_back(n);
        return 1024;
    }
    void close() override { ++closed; }

    std::function<std::optional<int>(int)> answerDelay = [](int) { return std::optional<int>(3); };
    std::optional<OpenFailure> openFailure;
    int failOnRequest = -1;
    std::vector<std::string> hosts;
    std::vector<std::int64_t> sentAt;
    std::vector<std::size_t> answered;
    int closed = 0;

private:
    FakeClock& clock_;
};

// Keep the order of the members: they are built as declared, and echo takes the clock while probe
// takes both. A copy would have an echo still tied to the clock of the first object.
struct ProbeRun {
    FakeClock clock;
    FakeEcho echo{clock};
    Probe probe{echo, clock};
    bool result = false;
    std::int64_t elapsed = 0;
    void run(const std::string& host = "192.168.2.205") {
        const std::int64_t start = clock.now;
        result = probe.Send_Ping(host);
        // Measured in fake time, so it is the sum of the pauses the probe made.
        elapsed = clock.now - start;
    }
};

TEST(Probe, ConverterAnsweringEveryRequestEndsAfterTheSecond) {
    ProbeRun r;
    r.run();
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.probe.ping_res(), 1);
    EXPECT_EQ(r.probe.requestsSent(), 2);
    EXPECT_LT(r.elapsed, 100);
    EXPECT_EQ(r.echo.hosts, (std::vector<std::string>{"192.168.2.205", "192.168.2.205"}));
    EXPECT_EQ(r.echo.closed, 1);
}

TEST(Probe, SilentConverterIsGivenAboutFiveSecondsThenNotFound) {
    ProbeRun r;
    r.echo.answerDelay = [](int) { return std::nullopt; };
    r.run();
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.probe.ping_res(), 2); // shown as "Device Not Found!"
    EXPECT_GT(r.elapsed, Probe::kLimitMs);
    // The upper bound leaves room for a request still waiting when the limit passes, plus a few
    // steps.
    EXPECT_LE(r.elapsed, Probe::kLimitMs + Probe::kReceiveTimeoutMs + 3 * Probe::kStepMs);
    // Each request waits out its 400 ms before the next is sent.
    for (std::size_t i = 1; i < r.echo.sentAt.size(); ++i) {
        const std::int64_t gap = r.echo.sentAt[i] - r.echo.sentAt[i - 1];
        EXPECT_GT(gap, Probe::kReceiveTimeoutMs);
        EXPECT_LE(gap, Probe::kReceiveTimeoutMs + 2 * Probe::kStepMs);
    }
    // Twelve waits of a little over 400 ms, at least 4800 ms together, are what fits into the five
    // seconds.
    EXPECT_EQ(r.probe.requestsSent(), 12);
}

TEST(Probe, OutcomeFollowsTheLastRequest) {
    // In "every third", requests 2 and 5 are the first to be answered, so the probe succeeds on
    // its sixth request, well within the limit.
    const struct {
        const char* name;
        std::function<std::optional<int>(int)> delay;
        bool result;
        int pingRes;
    } cases[] = {
        // One answer, then silence until the 5 s pass: not found, although one answer came.
        {"first only", [](int n) { return n == 0 ? std::optional<int>(5) : std::nullopt; }, false, 2},
        // Replies later than the receive time-out do not count.
        {"always late", [](int) { return std::optional<int>(Probe::kReceiveTimeoutMs + 50); }, false, 2},
        // A lost first request does not spoil the two answers after it.
        {"first lost", [](int n) { return n == 0 ? std::nullopt : std::optional<int>(5); }, true, 1},
        // Answers scattered over the 5 s: two are enough, wherever they fall.
        {"every third", [](int n) { return n % 3 == 2 ? std::optional<int>(5) : std::nullopt; }, true, 1},
    };
    for (const auto& c : cases) {
        ProbeRun r;
        r.echo.answerDelay = c.delay;
        r.run();
        EXPECT_EQ(r.result, c.result) << c.name;
        EXPECT_EQ(r.probe.ping_res(), c.pingRes) << c.name;
        // Silence is an outcome, told by ping_res 2, and not an error; error() is kept for
        // requests that could not be made.
        EXPECT_FALSE(r.probe.error()) << c.name;
    }
}

TEST(Probe, ErrorsEndTheProbeAtOnceKeepingPingRes) {
    ProbeRun bad;
    bad.run("bad host");
    EXPECT_FALSE(bad.result);
    EXPECT_EQ(bad.probe.ping_res(), 0); // shown as "Error!!! Check the Ip Address"
    ASSERT_TRUE(bad.probe.error());
    EXPECT_NE(bad.probe.error()->find("bad host"), std::string::npos);
    EXPECT_EQ(bad.elapsed, 0);
    // The client has to be closed on the error path too, and exactly once.
    EXPECT_EQ(bad.echo.closed, 1);

    // A send failing after a silent request keeps the time-out's result.
    ProbeRun later;
    later.echo.answerDelay = [](int) { return std::nullopt; };
    // Request 0 goes out and times out, which sets ping_res to 2; then the second send fails and
    // must not put it back to 0.
    later.echo.failOnRequest = 1;
    later.run();
    EXPECT_FALSE(later.result);
    EXPECT_EQ(later.probe.ping_res(), 2);
    EXPECT_TRUE(later.probe.error());
}

TEST(Probe, NameIsResolvedOnceAndEveryRequestGoesToItsAddress) {
    // A name looked up again could lead to another host than the one that answered.
    ProbeRun r;
    r.run("localhost");
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.probe.address(), "127.0.0.1");
    EXPECT_EQ(r.echo.hosts, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
}

TEST(Probe, NoSocketMeansNoRequest) {
    ProbeRun r;
    r.echo.openFailure = OpenFailure{true, "denied"};
    r.run();
    EXPECT_FALSE(r.result);
    ASSERT_TRUE(r.probe.openFailure());
    EXPECT_TRUE(r.probe.openFailure()->notPermitted);
    // A failed open must end the probe before it tries to send; FakeEcho would have recorded even
    // a refused attempt.
    EXPECT_TRUE(r.echo.hosts.empty());
    EXPECT_EQ(r.probe.ping_res(), 0);
}

TEST(Probe, StopsWhenTheClockSaysSo) {
    ProbeRun r;
    r.echo.answerDelay = [](int) { return std::nullopt; };
    r.clock.stopAfterPauses = 3;
    r.run();
    EXPECT_FALSE(r.result);
    EXPECT_TRUE(r.probe.cancelled());
    // Exactly three: once pause() has returned false, the probe must not wait again.
    EXPECT_EQ(r.clock.pauses, 3);
    EXPECT_EQ(r.echo.closed, 1);

    // The next probe starts afresh.
    r.clock.stopAfterPauses.reset();
    r.echo.answerDelay = [](int) { return std::optional<int>(1); };
    // FakeEcho numbers its requests by the length of sentAt and compares that with answered, so
    // both are emptied to let the second run count from 0.
    r.echo.sentAt.clear();
    r.echo.answered.clear();
    r.run();
    EXPECT_TRUE(r.result);
    EXPECT_FALSE(r.probe.cancelled());
}

// ---- The real echo client, on loopback only ----

class SteadyClock final : public ProbeClock {
public:
    // A steady clock is not moved by changes to the system time, so the intervals the probe
    // measures stay true.
    std::int64_t nowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    bool pause(int ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return true;
    }
};

// A case with a single kind tests that socket kind alone; the one with two leaves the choice to
// the client.
struct KindCase {
    const char* name;
    std::vector<IcmpSocketKind> kinds;
    friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
};

class LoopbackEcho : public testing::TestWithParam<KindCase> {};

TEST_P(LoopbackEcho, LocalHostAnswers) {
    IcmpEchoClient client(GetParam().kinds);
    if (const std::optional<OpenFailure> f = client.open()) {
        // Lacking permission depends on the machine and only skips the test; another reason for
        // not opening is a real failure.
        if (f->notPermitted) GTEST_SKIP() << "this machine does not allow it: " << f->reason;
        FAIL() << f->reason;
    }
    // This was only a trial opening. The probe opens the client for itself, so it is handed over
    // closed.
    client.close();
    std::cout << "[          ] socket kind: "
              << (GetParam().kinds.size() > 1 ? "first allowed" : GetParam().name) << '\n';

    SteadyClock clock;
    Probe probe(client, clock);
    const auto start = clock.nowMs();
    EXPECT_TRUE(probe.Send_Ping("127.0.0.1"));
    EXPECT_EQ(probe.ping_res(), 1);
    EXPECT_EQ(probe.requestsSent(), 2);
    EXPECT_LT(clock.nowMs() - start, 1000);

    // An address part above 255 is refused without any traffic or name lookup.
    EXPECT_FALSE(probe.Send_Ping("127.0.0.300"));
    // The 1 of the successful probe before must not linger: a refused address sets the result back
    // to 0.
    EXPECT_EQ(probe.ping_res(), 0);
    ASSERT_TRUE(probe.error());
    EXPECT_NE(probe.error()->find("127.0.0.300"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, LoopbackEcho,
                         testing::Values(KindCase{"Default", {IcmpSocketKind::Datagram, IcmpSocketKind::Raw}},
                                         KindCase{"Datagram", {IcmpSocketKind::Datagram}},
                                         KindCase{"Raw", {IcmpSocketKind::Raw}}),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST(LoopbackEchoClient, OneReplyPerRequest) {
    IcmpEchoClient client;
    if (const std::optional<OpenFailure> f = client.open()) {
        if (f->notPermitted) GTEST_SKIP() << "this machine allows no ICMP socket: " << f->reason;
        FAIL() << f->reason;
    }
    ASSERT_TRUE(client.send("127.0.0.1"));
    // The reply to the first request is left unread; the second request must not count it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(client.send("127.0.0.1"));
    std::size_t bytes = 0;
    // Polls for up to 40 x 10 ms and stops at the first reply, since receive() returns 0 while
    // nothing has arrived.
    for (int i = 0; i < 40 && bytes == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        bytes = client.receive();
    }
    EXPECT_EQ(bytes, IcmpEchoClient::kPacketSize);
    // Exactly one reply per request.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The pause gives a second reply time to come in. A 0 shows that the unread reply to the first
    // request was dropped and not delivered late.
    EXPECT_EQ(client.receive(), 0u);
}

TEST(HostText, DottedAddressesAndNames) {
    in_addr a{};
    ASSERT_TRUE(resolveIpv4("127.0.0.1", a));
    EXPECT_EQ(ntohl(a.s_addr), 0x7F000001u);
    // The last part is decimal 20, hence 0x14 below. Read as octal, as inet_aton does with a
    // leading zero, it would be 16.
    ASSERT_TRUE(resolveIpv4("10.0.0.020", a)); // parts are numbers, leading zeros included
    EXPECT_EQ(ntohl(a.s_addr), 0x0A000014u);
    // Refused are too few or too many parts, an empty part, a part above 255 and an empty text.
    // The short form "1.2.3", which inet_aton would accept, is refused as well.
    for (const char* bad : {"1.2.3", "1..2.3", "256.0.0.1", "1.2.3.4.5", "", "..."})
        EXPECT_FALSE(resolveIpv4(bad, a)) << bad;
}

} // namespace
