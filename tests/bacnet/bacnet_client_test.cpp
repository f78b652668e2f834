// The client and the check against a scripted device on 127.0.0.1 that answers wrongly in
// the ways a network or a device can: each is reported in words within the time-out.
#include "../core/TempDir.h"
#include "bacnet/DeviceCheck.h"
#include "i18n/TextTable.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace telvari::bacnet;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

int loopbackSocket(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kLoopback);
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    return fd;
}

// A device on two loopback ports that takes requests on both; the script answers from
// either, any number of datagrams, or none.
class ScriptedDevice {
public:
    struct Out {
        Bytes bytes;
        bool fromOtherPort = false;
    };
    using Script = std::function<std::vector<Out>(const Message& request, int count)>;

    explicit ScriptedDevice(Script script) : script_(std::move(script)) {
        fd_ = loopbackSocket(port);
        other_ = loopbackSocket(otherPort);
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedDevice() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
        ::close(other_);
    }
    Endpoint endpoint() const { return {kLoopback, port}; }

    std::uint16_t port = 0, otherPort = 0;
    std::atomic<int> requests{0};

private:
    void run() {
        while (!stop_) {
            pollfd p[2] = {{fd_, POLLIN, 0}, {other_, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0) continue;
            std::uint8_t buffer[2048];
            sockaddr_in peer{};
            socklen_t n = sizeof peer;
            const ssize_t got = ::recvfrom(p[0].revents ? fd_ : other_, buffer, sizeof buffer, 0,
                                           reinterpret_cast<sockaddr*>(&peer), &n);
            auto m = decodeDatagram(std::span(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0))));
            if (!m) continue;
            for (const Out& o : script_(*m.value, ++requests))
                ::sendto(o.fromOtherPort ? other_ : fd_, o.bytes.data(), o.bytes.size(), 0,
                         reinterpret_cast<sockaddr*>(&peer), sizeof peer);
        }
    }
    Script script_;
    int fd_ = -1, other_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

Bytes iAm(std::uint32_t instance) {
    Message m;
    m.type = PduType::UnconfirmedRequest;
    m.service = service::kIAm;
    m.body = encodeIAm({instance});
    return encodeDatagram(m);
}

Message replyTo(const Message& request, PduType type) {
    Message m;
    m.type = type;
    m.invokeId = request.invokeId;
    m.service = request.service;
    return m;
}

Bytes nameAnswer(const Message& request, const std::string& name, std::uint8_t invokeOffset = 0) {
    Message m = replyTo(request, PduType::ComplexAck);
    m.invokeId = static_cast<std::uint8_t>(m.invokeId + invokeOffset);
    auto r = decodeReadProperty(request.body);
    Value v = CharString{name, 0};
    if (r.value->property == property::kProtocolRevision) v = std::uint32_t{14};
    m.body = encodeReadPropertyAck({*r.value, v});
    return encodeDatagram(m);
}

// A device that tells the truth, with `mischief` sent before each true answer.
ScriptedDevice::Script honest(std::uint32_t instance, std::function<std::vector<ScriptedDevice::Out>(const Message&)> mischief = {}) {
    return [=](const Message& request, int) {
        std::vector<ScriptedDevice::Out> out = mischief ? mischief(request) : std::vector<ScriptedDevice::Out>{};
        out.push_back({request.type == PduType::UnconfirmedRequest ? iAm(instance) : nameAnswer(request, "hall-east")});
        return out;
    };
}

struct Timed {
    CheckResult result;
    std::int64_t ms;
};
Timed check(const ScriptedDevice& device, ClientSettings settings = {300, 1}, std::uint16_t projectPort = 0) {
    Expected expected{true, 4100, projectPort ? projectPort : device.port, "hall-east"};
    const auto start = std::chrono::steady_clock::now();
    CheckResult r = checkDevice(expected, device.endpoint(), settings);
    return {r, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()};
}

} // namespace

TEST(BacnetClient, MatchesADeviceThatAnswersTrulyDespiteStrayDatagrams) {
    // Before each true answer: an I-Am for another device, an answer from another port and
    // one with the wrong invoke id, a truncated datagram and one too long.
    ScriptedDevice device(honest(4100, [](const Message& request) {
        std::vector<ScriptedDevice::Out> out = {{iAm(4101)}};
        if (request.type == PduType::ConfirmedRequest) {
            out.push_back({nameAnswer(request, "impostor", 1)});
            out.push_back({nameAnswer(request, "impostor"), true});
        }
        Bytes cut = iAm(4100);
        cut.resize(cut.size() - 2);
        out.push_back({cut});
        out.push_back({Bytes(3000, 0x81)});
        return out;
    }));
    const Timed t = check(device);
    ASSERT_EQ(t.result.verdict, Verdict::Match) << t.result.reason;
    ASSERT_GE(t.result.lines.size(), 3u);
    EXPECT_EQ(t.result.lines[2].found, "hall-east");
    EXPECT_EQ(t.result.lines.back().found, "14");
    EXPECT_LT(t.ms, 2000);
}

TEST(BacnetClient, ReportsEachWayOfNotAnsweringInWordsWithinTheTimeOut) {
    const struct {
        const char* name;
        ScriptedDevice::Script script;
        Verdict verdict;
        const char* words; // in the reason, or in Object_Name's found text
    } cases[] = {
        {"silent", [](const Message&, int) { return std::vector<ScriptedDevice::Out>{}; }, Verdict::NoAnswer,
         "no I-Am for device 4100"},
        {"other instance only", [](const Message&, int) { return std::vector<ScriptedDevice::Out>{{iAm(7)}}; },
         Verdict::NoAnswer, "an I-Am for device 7"},
        {"junk flood",
         [](const Message&, int) {
             return std::vector<ScriptedDevice::Out>(200, ScriptedDevice::Out{Bytes{0x81, 0x0A, 0x00, 0x09, 1, 2, 3}});
         },
         Verdict::NoAnswer, "other datagrams set aside, the last: "},
        {"I-Am then silence",
         [](const Message& r, int) {
             return r.type == PduType::UnconfirmedRequest ? std::vector<ScriptedDevice::Out>{{iAm(4100)}}
                                                          : std::vector<ScriptedDevice::Out>{};
         },
         Verdict::NoAnswer, "no answer to ReadProperty"},
        {"wrong invoke id only",
         [](const Message& r, int) {
             return std::vector<ScriptedDevice::Out>{
                 {r.type == PduType::UnconfirmedRequest ? iAm(4100) : nameAnswer(r, "x", 5)}};
         },
         Verdict::NoAnswer, "with invoke id"},
        {"error",
         [](const Message& r, int) {
             if (r.type == PduType::UnconfirmedRequest) return std::vector<ScriptedDevice::Out>{{iAm(4100)}};
             Message e = replyTo(r, PduType::Error);
             e.body = encodeError({errorcode::kClassObject, errorcode::kUnknownObject});
             return std::vector<ScriptedDevice::Out>{{encodeDatagram(e)}};
         },
         Verdict::Different, "unknown object"},
        {"reject",
         [](const Message& r, int) {
             if (r.type == PduType::UnconfirmedRequest) return std::vector<ScriptedDevice::Out>{{iAm(4100)}};
             Message e = replyTo(r, PduType::Reject);
             e.reason = rejectreason::kUnrecognizedService;
             return std::vector<ScriptedDevice::Out>{{encodeDatagram(e)}};
         },
         Verdict::Different, "unrecognized service"},
        {"segmented",
         [](const Message& r, int) {
             if (r.type == PduType::UnconfirmedRequest) return std::vector<ScriptedDevice::Out>{{iAm(4100)}};
             auto d = decodeDatagram(nameAnswer(r, "hall-east"));
             d.value->segmented = d.value->moreFollows = true;
             return std::vector<ScriptedDevice::Out>{{encodeDatagram(*d.value)}};
         },
         Verdict::Different, "in segments"},
        {"another name",
         [](const Message& r, int) {
             return std::vector<ScriptedDevice::Out>{
                 {r.type == PduType::UnconfirmedRequest ? iAm(4100) : nameAnswer(r, "hall-west")}};
         },
         Verdict::Different, "hall-west"},
    };
    for (const auto& c : cases) {
        ScriptedDevice device(c.script);
        const Timed t = check(device);
        EXPECT_EQ(t.result.verdict, c.verdict) << c.name << ": " << t.result.reason;
        std::string words = t.result.reason;
        for (const CheckLine& l : t.result.lines) words += "|" + l.found;
        EXPECT_NE(words.find(c.words), std::string::npos) << c.name << ": " << words;
        // Who-Is and each ReadProperty get two tries of 300 ms at most.
        EXPECT_LT(t.ms, 2 * 300 * 7 + 500) << c.name;
    }
}

TEST(BacnetClient, ThePortComparedIsTheOneTheIAmCameFrom) {
    // The device answers from another port than the one asked: a converter set to another
    // port behind a forwarding rule, say. Read from there, and told as a difference.
    ScriptedDevice device([](const Message& r, int) {
        return std::vector<ScriptedDevice::Out>{
            {r.type == PduType::UnconfirmedRequest ? iAm(4100) : nameAnswer(r, "hall-east"), true}};
    });
    const Timed t = check(device, {300, 1}, device.port);
    ASSERT_EQ(t.result.verdict, Verdict::Different) << t.result.reason;
    EXPECT_EQ(t.result.lines[1].expected, std::to_string(device.port));
    EXPECT_EQ(t.result.lines[1].found, std::to_string(device.otherPort));
    EXPECT_EQ(t.result.lines[2].found, "hall-east");
}

TEST(BacnetClient, RetriesAnUnansweredRequestWithTheSameInvokeId) {
    std::vector<int> invokeIds;
    Timed t;
    {
    ScriptedDevice device([&](const Message& r, int) {
        if (r.type == PduType::UnconfirmedRequest) return std::vector<ScriptedDevice::Out>{{iAm(4100)}};
        invokeIds.push_back(r.invokeId);
        // The first try of each request is lost.
        if (invokeIds.size() % 2 == 1) return std::vector<ScriptedDevice::Out>{};
        return std::vector<ScriptedDevice::Out>{{nameAnswer(r, "hall-east")}};
    });
    t = check(device, {200, 1});
    } // the device's thread ends before its list is read
    EXPECT_EQ(t.result.verdict, Verdict::Match) << t.result.reason;
    ASSERT_EQ(invokeIds.size(), 12u);
    for (std::size_t i = 0; i < invokeIds.size(); i += 2) EXPECT_EQ(invokeIds[i], invokeIds[i + 1]);
    EXPECT_NE(invokeIds[0], invokeIds[2]);
}

TEST(BacnetClient, TakesOnlyAddressesOfASingleHost) {
    std::uint32_t a = 0;
    std::string why;
    EXPECT_TRUE(parseUnicastAddress("127.0.0.1", a, why));
    EXPECT_EQ(a, kLoopback);
    for (const char* text : {"localhost", "127.0.0", "127.0.0.256", "1.2.3.4.5", "255.255.255.255", "224.0.0.1",
                             "0.0.0.0", " 127.0.0.1", "+1.2.3.4", "", "0x7f.0.0.1"}) {
        EXPECT_FALSE(parseUnicastAddress(text, a, why)) << text;
        EXPECT_FALSE(why.empty());
    }
}

TEST(DeviceCheck, ReadsTheProjectAsTheSetCommunicationPageDoes) {
    TempDir dir;
    const auto write = [&](const std::string& body) {
        std::ofstream(dir / "ParGen.xml") << "<Par_Gen>" << body << "</Par_Gen>";
    };
    Expected e;
    write("<BACnet_PORT>47809</BACnet_PORT><BACnet_NAME_STA>hall</BACnet_NAME_STA><BACnet_DEV_IDE>12</BACnet_DEV_IDE>");
    ASSERT_TRUE(readExpected(dir.path(), e));
    EXPECT_TRUE(e.bacnetIp);
    EXPECT_EQ(e.port, 47809);
    EXPECT_EQ(e.instance, 12u);
    EXPECT_EQ(e.name, "hall");
    write("<BACnet_Type>1</BACnet_Type>");
    ASSERT_TRUE(readExpected(dir.path(), e));
    EXPECT_FALSE(e.bacnetIp);
    EXPECT_EQ(checkDevice(e, {kLoopback, 9}, {}).verdict, Verdict::NeedsBacnetIp);
    for (const char* bad : {"<BACnet_PORT>0</BACnet_PORT>", "<BACnet_DEV_IDE>4194304</BACnet_DEV_IDE>", "<unclosed>"}) {
        write(bad);
        EXPECT_FALSE(readExpected(dir.path(), e)) << bad;
    }
    std::filesystem::remove(dir / "ParGen.xml");
    EXPECT_FALSE(readExpected(dir.path(), e));
}
