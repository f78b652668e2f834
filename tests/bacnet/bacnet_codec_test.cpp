// The BACnet/IP codec against datagrams written out by hand from the standard's encoding
// rules, and its refusals of what it does not read.
#include "bacnet/BacnetCodec.h"
#include "SimulatedBacnetDevice.h"

#include <gtest/gtest.h>

using namespace telvari::bacnet;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Leaves the other fields at their defaults; an unconfirmed request carries no invoke id on the
// wire.
Message unconfirmed(std::uint8_t service, Bytes body) {
    Message m;
    m.type = PduType::UnconfirmedRequest;
    m.service = service;
    m.body = std::move(body);
    return m;
}

} // namespace

// Known encodings: a change in tag, length or header layout shows here byte by byte.
TEST(BacnetCodec, EncodesWhatTheStandardSpellsOut) {
    // Who-Is for 4100..4100: BVLC unicast, NPDU v1 no control, unconfirmed Who-Is, two
    // context-tagged two-byte unsigned limits.
    EXPECT_EQ(encodeDatagram(unconfirmed(service::kWhoIs, encodeWhoIs({4100, 4100}))),
              (Bytes{0x81, 0x0A, 0x00, 0x0E, 0x01, 0x00, 0x10, 0x08, 0x0A, 0x10, 0x04, 0x1A, 0x10, 0x04}));
    // I-Am of device 4100: object identifier 8:4100, max APDU 1476, no segmentation, vendor 0.
    EXPECT_EQ(encodeIAm({4100, 1476, 3, 0}),
              (Bytes{0xC4, 0x02, 0x00, 0x10, 0x04, 0x22, 0x05, 0xC4, 0x91, 0x03, 0x21, 0x00}));
    // ReadProperty of Object_Name in a confirmed request with invoke id 7, segments refused.
    Message read;
    read.type = PduType::ConfirmedRequest;
    // Shows as 0x04 in the network layer's control byte, the sixth byte below.
    read.expectingReply = true;
    read.invokeId = 7;
    read.service = service::kReadProperty;
    // The object identifier packs the type above a 22-bit instance: 8 << 22 | 4100 = 0x02001004,
    // the four bytes after the tag 0x0C. Without an array index the request ends at the property,
    // 0x4D.
    read.body = encodeReadProperty({{kDeviceObjectType, 4100}, property::kObjectName, std::nullopt});
    EXPECT_EQ(encodeDatagram(read), (Bytes{0x81, 0x0A, 0x00, 0x11, 0x01, 0x04, 0x00, 0x05, 0x07, 0x0C, 0x0C, 0x02,
                                           0x00, 0x10, 0x04, 0x19, 0x4D}));
    // A character string: tag 7 with its length in the extended form past four bytes.
    Bytes out;
    // The length 0x0A counts the character set byte as well as the nine letters.
    encodeValue(out, CharString{"hall-east", 0});
    EXPECT_EQ(out, (Bytes{0x75, 0x0A, 0x00, 'h', 'a', 'l', 'l', '-', 'e', 'a', 's', 't'}));
    out.clear();
    // The two UTF-8 bytes of the accented letter become the single byte 0xE9, under character set
    // 5, so the length is 1 + 5 = 6.
    ASSERT_TRUE(encodeLatin1String(out, "Hall\xC3\xA9"));
    EXPECT_EQ(out, (Bytes{0x75, 0x06, 0x05, 'H', 'a', 'l', 'l', 0xE9}));
    EXPECT_FALSE(encodeLatin1String(out, "\xE2\x82\xAC")); // the euro sign is not in ISO 8859-1
}

// Encodes and decodes each message and compares all of it, so a field lost on either side shows.
// This proves only that the two sides agree; the bytes themselves are held by the test above.
TEST(BacnetCodec, DecodesEveryKindOfAnswerItEncodes) {
    std::vector<Message> cases;
    Message m;
    m.type = PduType::ComplexAck;
    m.invokeId = 200;
    m.service = service::kReadProperty;
    m.body = encodeReadPropertyAck({{{kDeviceObjectType, kMaxInstance}, property::kProtocolRevision, 3}, 22u});
    cases.push_back(m);
    // The same answer again as a segment, which adds the sequence number and the window size to
    // the header.
    m.segmented = m.moreFollows = true;
    m.sequence = 4;
    m.windowSize = 2;
    cases.push_back(m);
    // Starts afresh, as segment fields left over from the last case would not be carried by an
    // error and would spoil the comparison.
    m = {};
    m.type = PduType::Error;
    m.invokeId = 1;
    m.service = service::kReadProperty;
    m.body = encodeError({errorcode::kClassProperty, errorcode::kUnknownProperty});
    cases.push_back(m);
    m = {};
    m.type = PduType::Reject;
    m.invokeId = 9;
    // A reject carries an invoke id and a reason but no service, so the service stays at its
    // default to come back equal.
    m.reason = rejectreason::kUnrecognizedService;
    cases.push_back(m);
    // Keeps the invoke id 9 of the reject and adds the flag that tells which side aborted.
    m.type = PduType::Abort;
    m.fromServer = true;
    m.reason = abortreason::kSegmentationNotSupported;
    cases.push_back(m);
    // Uses the largest instance and the largest two-byte vendor number, so that a field cut short
    // shows.
    m = unconfirmed(service::kIAm, encodeIAm({kMaxInstance, 50, 0, 65535}));
    m.broadcast = true;
    // A source network makes the header longer, so the decoder must step over it to find the
    // message itself.
    m.sourceNetwork = 5;
    cases.push_back(m);
    for (const Message& c : cases) {
        auto d = decodeDatagram(encodeDatagram(c));
        ASSERT_TRUE(d) << d.error;
        EXPECT_EQ(*d.value, c) << static_cast<int>(c.type);
    }
    // The first and last cases are read further here, so the order in which they were pushed
    // matters.
    auto ack = decodeReadPropertyAck(cases[0].body);
    ASSERT_TRUE(ack) << ack.error;
    EXPECT_EQ(ack.value->request.arrayIndex, 3u);
    EXPECT_EQ(std::get<std::uint32_t>(ack.value->value), 22u);
    auto iAm = decodeIAm(cases.back().body);
    ASSERT_TRUE(iAm);
    EXPECT_EQ(*iAm.value, (IAm{kMaxInstance, 50, 0, 65535}));
}

TEST(BacnetCodec, ReadsStringsInUtf8AndLatin1AndRefusesOtherCharacterSets) {
    // In each string the tag's length counts the character set byte: 0x71 0x00 is an empty text in
    // UTF-8, while 0x70 has no room even for the character set and is refused.
    const struct {
        Bytes bytes;
        const char* text; // nullptr: refused
    } cases[] = {
        {{0x75, 0x06, 0x05, 'H', 'a', 'l', 'l', 0xE9}, "Hall\xC3\xA9"},
        {{0x75, 0x07, 0x00, 'H', 'a', 'l', 'l', 0xC3, 0xA9}, "Hall\xC3\xA9"},
        {{0x71, 0x00}, ""},
        {{0x75, 0x05, 0x00, 'H', 'a', 'l', 0xE9}, nullptr},        // not UTF-8
        {{0x74, 0x00, 0xC0, 0x80, 0x41}, nullptr},                 // over-long UTF-8
        {{0x75, 0x05, 0x04, 0x00, 'A', 0x00, 'B'}, nullptr},       // UCS-2
        {{0x70}, nullptr},                                         // no character set
        {{0x75, 0x09, 0x00, 'a'}, nullptr},                        // runs past the end
        {{0x11}, nullptr},                                         // boolean
        {{0x44, 0x41, 0x20, 0x00, 0x00}, nullptr},                 // real
        {{0x25, 0x05, 1, 2, 3, 4, 5}, nullptr},                    // unsigned of 5 bytes
        {{0x09, 0x01}, nullptr},                                   // context tag
    };
    for (const auto& c : cases) {
        // decodeValue starts at this offset and moves it past the value.
        std::size_t at = 0;
        auto v = decodeValue(c.bytes, at);
        if (!c.text) {
            EXPECT_FALSE(v) << testing::PrintToString(c.bytes);
            EXPECT_FALSE(v.error.empty());
            // A refused value has nothing further to compare.
            continue;
        }
        ASSERT_TRUE(v) << v.error;
        // The text comes back as UTF-8 whichever character set it was sent in.
        EXPECT_EQ(std::get<CharString>(*v.value).utf8, c.text);
        // The whole value must be used up, or a reader of several values in a row would lose its
        // place.
        EXPECT_EQ(at, c.bytes.size());
    }
}

TEST(BacnetCodec, RefusesDatagramsItDoesNotHandleWithAReason) {
    // A Who-Is without limits, 8 bytes long and valid; the next two datagrams each spoil one thing
    // in it.
    const Bytes whoIs = encodeDatagram(unconfirmed(service::kWhoIs, {}));
    Bytes longer = whoIs;
    // Nine bytes under a header that still states 8.
    longer.push_back(0);
    Bytes forwarded = whoIs;
    // The second byte is the BVLC function: 0x04 is a forwarded message, 0x0A the plain unicast
    // used elsewhere here.
    forwarded[1] = 0x04;
    // Bit 0x80 of the control byte marks a message of the network layer, which holds no
    // application request.
    Bytes networkMessage = {0x81, 0x0A, 0x00, 0x07, 0x01, 0x80, 0x00};
    // Control bit 0x08 announces a source, here network 5, but its address length is 0. The total
    // length, 0x0B, is right, so the refusal must come from the address.
    Bytes routedWithoutAddress = {0x81, 0x0A, 0x00, 0x0B, 0x01, 0x08, 0x00, 0x05, 0x00, 0x10, 0x08};
    // The length of 10 includes the extra 0xFF, so the header agrees and the reject itself must be
    // found too long.
    Bytes rejectWithTail = {0x81, 0x0A, 0x00, 0x0A, 0x01, 0x00, 0x60, 0x01, 0x09, 0xFF};
    Bytes oversized(kMaxDatagram + 1, 0);
    oversized[0] = 0x81;
    // The last two stop right after the network header, with no message in it, and give 0x80 as
    // the first message byte, a PDU type of 8, where the types end at 7.
    const std::vector<Bytes> refused = {{}, {0x81, 0x0A, 0x00}, {0x82, 0x0A, 0x00, 0x04}, longer, forwarded,
                                        networkMessage, routedWithoutAddress, rejectWithTail, oversized,
                                        {0x81, 0x0A, 0x00, 0x06, 0x01, 0x00}, {0x81, 0x0A, 0x00, 0x07, 0x01, 0x00, 0x80}};
    for (const Bytes& b : refused) {
        auto d = decodeDatagram(b);
        EXPECT_FALSE(d) << testing::PrintToString(b);
        EXPECT_FALSE(d.error.empty());
    }
    // Every cut of a whole ReadProperty answer is refused somewhere, never read past its end.
    Message ack;
    ack.type = PduType::ComplexAck;
    ack.service = service::kReadProperty;
    ack.body = encodeReadPropertyAck({{{kDeviceObjectType, 1}, property::kObjectName, std::nullopt}, CharString{"x", 0}});
    // Stops one short of the whole body, the only length that decodes.
    for (std::size_t n = 0; n < ack.body.size(); ++n)
        EXPECT_FALSE(decodeReadPropertyAck(std::span(ack.body).first(n))) << n;
    // Two values in one property are a list, which the check does not read.
    Bytes list = encodeReadProperty({{kDeviceObjectType, 1}, 76, std::nullopt});
    // A request and its answer begin alike, with object and property, so the request's bytes serve
    // as the start. 0x3E opens the value and 0x3F closes it; between them stand two unsigned
    // numbers, 1 and 2.
    list.insert(list.end(), {0x3E, 0x21, 0x01, 0x21, 0x02, 0x3F});
    EXPECT_NE(decodeReadPropertyAck(list).error.find("more than one value"), std::string::npos);
}

// The simulated converter's BACnet side: silent without a valid image, then as a device.
TEST(SimulatedBacnetDevice, AnswersFromTheImageAndRefusesTheRest) {
    // The 7 is the vendor number, which comes back in the I-Am below; the instance there comes
    // from the held configuration instead.
    const telvari::sim::SimulatedBacnetDevice device({"Vendor", "Model", 7});
    const telvari::sim::HeldConfiguration held{4100, "hall-east", "1.107", 3};
    const Bytes whoIs = encodeDatagram(unconfirmed(service::kWhoIs, encodeWhoIs({4100, 4100})));
    EXPECT_FALSE(device.handle(whoIs, std::nullopt));
    // The range ends one short of the held instance, 4100, so the device must keep silent.
    EXPECT_FALSE(device.handle(encodeDatagram(unconfirmed(service::kWhoIs, encodeWhoIs({1, 4099}))), held));
    auto iAm = decodeDatagram(*device.handle(whoIs, held));
    ASSERT_TRUE(iAm);
    EXPECT_EQ(*decodeIAm(iAm.value->body).value, (IAm{4100, 1476, 3, 7}));

    // Sends one confirmed request and returns the decoded answer. With another `service` the body
    // is still a ReadProperty, so a refusal can only be about the service.
    const auto ask = [&](ObjectId object, std::uint32_t property, std::uint8_t service = service::kReadProperty) {
        Message m;
        m.type = PduType::ConfirmedRequest;
        m.invokeId = 33;
        m.service = service;
        m.body = encodeReadProperty({object, property, std::nullopt});
        auto answer = device.handle(encodeDatagram(m), held);
        EXPECT_TRUE(answer);
        // The fallbacks let a failed step go on to an empty message: ASSERT can't be used in a
        // lambda that returns a value, so the callers check the type.
        auto d = decodeDatagram(answer.value_or(Bytes{}));
        EXPECT_TRUE(d) << d.error;
        // The answer must repeat the request's invoke id, even when it is an error or a reject.
        EXPECT_EQ(d.value.value_or(Message{}).invokeId, 33);
        return d.value.value_or(Message{});
    };
    const Message name = ask({kDeviceObjectType, 4100}, property::kObjectName);
    ASSERT_EQ(name.type, PduType::ComplexAck);
    EXPECT_EQ(std::get<CharString>(decodeReadPropertyAck(name.body).value->value).utf8, "hall-east");
    const Message unknown = ask({kDeviceObjectType, 4100}, 85);
    ASSERT_EQ(unknown.type, PduType::Error);
    EXPECT_EQ(decodeError(unknown.body).value->errorCode, errorcode::kUnknownProperty);
    // A wrong instance gives an unknown object, although the property asked for exists on the
    // device itself.
    EXPECT_EQ(decodeError(ask({kDeviceObjectType, 4101}, property::kObjectName).body).value->errorCode,
              errorcode::kUnknownObject);
    // An unsupported service gets a reject, not an error, as the service is turned down before any
    // object or property is looked up.
    const Message writeProperty = ask({kDeviceObjectType, 4100}, property::kObjectName, 15);
    EXPECT_EQ(writeProperty.type, PduType::Reject);
    EXPECT_EQ(writeProperty.reason, rejectreason::kUnrecognizedService);
}
