// The client and the check against a scripted device on 127.0.0.1 that answers wrongly in
// the ways a network or a device can: each is reported in words within the time-out.
#include "../core/TempDir.h"
#include "ScriptedDevice.h"
#include "bacnet/DeviceCheck.h"
#include "i18n/TextTable.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace telvari::bacnet;
using namespace telvari::bacnet::testing;

namespace {

// A device that tells the truth, with `mischief` sent before each true answer.
ScriptedDevice::Script honest(std::uint32_t instance, std::function<std::vector<ScriptedDevice::Out>(const Message&)> mischief = {}) {
    // Captures by copy, as the script outlives this call.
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
// Checks the device against a project for instance 4100 named "hall-east". The default settings
// give each request 300 ms and one retry. A `projectPort` of 0 stands for the device's own port,
// so that the port line agrees unless a test wants otherwise.
Timed check(const ScriptedDevice& device, ClientSettings settings = {300, 1}, std::uint16_t projectPort = 0) {
    Expected expected{true, 4100, projectPort ? projectPort : device.port, "hall-east"};
    // The steady clock doesn't jump when the system time is set, so the time limits in the tests
    // hold.
    const auto start = std::chrono::steady_clock::now();
    CheckResult r = checkDevice(expected, device.endpoint(), settings);
    return {r, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()};
}

} // namespace

TEST(BacnetClient, MatchesADeviceThatAnswersTrulyDespiteStrayDatagrams) {
    // Before each true answer: an I-Am for another device, an I-Am and an answer from
    // 127.0.0.2, an answer from another port and one with the wrong invoke id, a truncated
    // datagram and one too long.
    ScriptedDevice device(honest(4100, [](const Message& request) {
        // The first stray comes from the right address and port, so only its instance, 4101, tells
        // it apart; the second has the right instance but the wrong address.
        std::vector<ScriptedDevice::Out> out = {{iAm(4101)}, {iAm(4100), ScriptedDevice::Out::OtherAddress}};
        // nameAnswer needs a ReadProperty body, which a Who-Is doesn't have.
        if (request.type == PduType::ConfirmedRequest) {
            out.push_back({nameAnswer(request, "impostor", 1)});
            out.push_back({nameAnswer(request, "impostor"), ScriptedDevice::Out::OtherPort});
            out.push_back({nameAnswer(request, "impostor"), ScriptedDevice::Out::OtherAddress});
        }
        Bytes cut = iAm(4100);
        // The header still states the whole length, two bytes more than are sent.
        cut.resize(cut.size() - 2);
        out.push_back({cut});
        // All bytes are 0x81, so the first one is that of a BACnet/IP datagram, but the length
        // field reads 0x8181, or 33153, for 3000 bytes.
        out.push_back({Bytes(3000, 0x81)});
        return out;
    }));
    const Timed t = check(device);
    ASSERT_EQ(t.result.verdict, Verdict::Match) << t.result.reason;
    ASSERT_GE(t.result.lines.size(), 3u);
    EXPECT_EQ(t.result.lines[2].found, "hall-east");
    EXPECT_EQ(t.result.lines.back().found, "14");
    // The true answer follows the strays at once, so setting them aside must not use up the
    // time-outs of all the requests.
    EXPECT_LT(t.ms, 2000);
}

TEST(BacnetClient, ReportsEachWayOfNotAnsweringInWordsWithinTheTimeOut) {
    // NoAnswer is expected where nothing usable arrives for a request; Different where the device
    // did answer, even if with an error, a reject or a segment.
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
             // Each of the 200 datagrams states a length of 9 in its header but holds 7 bytes. The
             // flood must neither hide the reason nor stretch the time-out.
             return std::vector<ScriptedDevice::Out>(200, ScriptedDevice::Out{Bytes{0x81, 0x0A, 0x00, 0x09, 1, 2, 3}});
         },
         Verdict::NoAnswer, "other datagrams set aside, the last: "},
        {"I-Am then silence",
         [](const Message& r, int) {
             // The device is found, so the check gets as far as its first ReadProperty and fails
             // there.
             return r.type == PduType::UnconfirmedRequest ? std::vector<ScriptedDevice::Out>{{iAm(4100)}}
                                                          : std::vector<ScriptedDevice::Out>{};
         },
         Verdict::NoAnswer, "no answer to ReadProperty"},
        {"wrong invoke id only",
         [](const Message& r, int) {
             // The invoke id is off by 5, so the name "x" must not be taken as the answer; the
             // reason tells of the id instead.
             return std::vector<ScriptedDevice::Out>{
                 {r.type == PduType::UnconfirmedRequest ? iAm(4100) : nameAnswer(r, "x", 5)}};
         },
         Verdict::NoAnswer, "with invoke id"},
        {"error",
         [](const Message& r, int) {
             if (r.type == PduType::UnconfirmedRequest) return std::vector<ScriptedDevice::Out>{{iAm(4100)}};
             // The error repeats the invoke id and service of the request, so it counts as the
             // answer to it and ends the wait.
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
             // Decodes a true answer, marks it as the first of several segments and encodes it
             // again, so that nothing but the segmentation is unusual.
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
        // The time limit below comes to 2 * 300 * 7 + 500 = 4700 ms: two tries for each of seven
        // requests, one Who-Is and six ReadProperty, with 500 ms to spare.
        const Timed t = check(device);
        EXPECT_EQ(t.result.verdict, c.verdict) << c.name << ": " << t.result.reason;
        // Some cases explain themselves in the reason and others in a line's found text, so both
        // are joined and searched together.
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
        // The device listens on both ports, so the reads reach it whichever of the two the client
        // sends them to.
        return std::vector<ScriptedDevice::Out>{
            {r.type == PduType::UnconfirmedRequest ? iAm(4100) : nameAnswer(r, "hall-east"), ScriptedDevice::Out::OtherPort}};
    });
    const Timed t = check(device, {300, 1}, device.port);
    ASSERT_EQ(t.result.verdict, Verdict::Different) << t.result.reason;
    EXPECT_EQ(t.result.lines[1].expected, std::to_string(device.port));
    // The port found is the source port of the I-Am, not the one the Who-Is was sent to; this line
    // alone is enough for the verdict Different, as the name agrees.
    EXPECT_EQ(t.result.lines[1].found, std::to_string(device.otherPort));
    EXPECT_EQ(t.result.lines[2].found, "hall-east");
}

TEST(BacnetClient, RetriesAnUnansweredRequestWithTheSameInvokeId) {
    // Filled on the device's thread without a lock. Both variables are declared outside the block
    // so that they outlive the device, whose destructor joins that thread.
    std::vector<int> invokeIds;
    Timed t;
    {
    ScriptedDevice device([&](const Message& r, int) {
        if (r.type == PduType::UnconfirmedRequest) return std::vector<ScriptedDevice::Out>{{iAm(4100)}};
        // The id is stored before the parity is tested: the first try makes the size 1, which is
        // odd, and gets silence; the retry makes it 2 and gets the answer.
        invokeIds.push_back(r.invokeId);
        // The first try of each request is lost.
        if (invokeIds.size() % 2 == 1) return std::vector<ScriptedDevice::Out>{};
        return std::vector<ScriptedDevice::Out>{{nameAnswer(r, "hall-east")}};
    });
    t = check(device, {200, 1});
    } // the device's thread ends before its list is read
    EXPECT_EQ(t.result.verdict, Verdict::Match) << t.result.reason;
    // Six properties are read with two tries each. A change in the number of properties read
    // changes this count and the time limit in the test above.
    ASSERT_EQ(invokeIds.size(), 12u);
    // Entries 0 and 1 are the two tries of one request, 2 and 3 those of the next. A retry keeps
    // its id, so a late answer to the first try still fits.
    for (std::size_t i = 0; i < invokeIds.size(); i += 2) EXPECT_EQ(invokeIds[i], invokeIds[i + 1]);
    // A new request takes a new id, so that a late answer to the one before can't be mistaken for
    // its own.
    EXPECT_NE(invokeIds[0], invokeIds[2]);
}

TEST(BacnetClient, TakesOnlyAddressesOfASingleHost) {
    std::uint32_t a = 0;
    std::string why;
    EXPECT_TRUE(parseUnicastAddress("127.0.0.1", a, why));
    EXPECT_EQ(a, kLoopback);
    // Host names, too few or too many parts, a part above 255, broadcast, multicast, the zero
    // address, a leading space or sign, an empty text and hexadecimal are all refused.
    for (const char* text : {"localhost", "127.0.0", "127.0.0.256", "1.2.3.4.5", "255.255.255.255", "224.0.0.1",
                             "0.0.0.0", " 127.0.0.1", "+1.2.3.4", "", "0x7f.0.0.1"}) {
        EXPECT_FALSE(parseUnicastAddress(text, a, why)) << text;
        EXPECT_FALSE(why.empty());
    }
}

TEST(DeviceCheck, ReadsTheProjectAsTheSetCommunicationPageDoes) {
    TempDir dir;
    // Each call replaces the whole file, and the temporary stream closes it at the end of the
    // statement, before readExpected opens it.
    const auto write = [&](const std::string& body) {
        std::ofstream(dir / "ParGen.xml") << "<Par_Gen>" << body << "</Par_Gen>";
    };
    Expected e;
    write("<BACnet_PORT>47809</BACnet_PORT><BACnet_NAME_STA>hall</BACnet_NAME_STA><BACnet_DEV_IDE>12</BACnet_DEV_IDE>");
    ASSERT_TRUE(readExpected(dir.path(), e));
    // The project doesn't name a BACnet type here, so BACnet/IP is the default.
    EXPECT_TRUE(e.bacnetIp);
    EXPECT_EQ(e.port, 47809);
    EXPECT_EQ(e.instance, 12u);
    EXPECT_EQ(e.name, "hall");
    write("<BACnet_Type>1</BACnet_Type>");
    ASSERT_TRUE(readExpected(dir.path(), e));
    EXPECT_FALSE(e.bacnetIp);
    // The verdict follows from the project's type alone; the test starts no device for this
    // endpoint.
    EXPECT_EQ(checkDevice(e, {kLoopback, 9}, {}).verdict, Verdict::NeedsBacnetIp);
    // Instances have 22 bits, so 4194304, or 2^22, is one more than fits; port 0 can't be sent to,
    // and the last text isn't well-formed XML.
    for (const char* bad : {"<BACnet_PORT>0</BACnet_PORT>", "<BACnet_DEV_IDE>4194304</BACnet_DEV_IDE>", "<unclosed>"}) {
        write(bad);
        EXPECT_FALSE(readExpected(dir.path(), e)) << bad;
    }
    // A missing file is a failure, unlike a missing element, which falls back to a default.
    std::filesystem::remove(dir / "ParGen.xml");
    EXPECT_FALSE(readExpected(dir.path(), e));
}
