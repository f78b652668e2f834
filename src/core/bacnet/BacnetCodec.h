#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

// The few pieces of BACnet/IP a commissioning check needs: the BVLC and NPDU framing of a
// datagram, the APDU headers, and the application tags of object identifiers, unsigned and
// enumerated numbers and character strings. Anything else is refused with words, never guessed.
namespace telvari::bacnet {

inline constexpr std::uint16_t kDefaultPort = 47808;
// The largest datagram BACnet/IP carries on Ethernet.
inline constexpr std::size_t kMaxDatagram = 1497;

inline constexpr std::uint16_t kDeviceObjectType = 8;
inline constexpr std::uint32_t kMaxInstance = 0x3FFFFF;

namespace property {
inline constexpr std::uint32_t kApplicationSoftwareVersion = 12;
inline constexpr std::uint32_t kFirmwareRevision = 44;
inline constexpr std::uint32_t kModelName = 70;
inline constexpr std::uint32_t kObjectIdentifier = 75;
inline constexpr std::uint32_t kObjectName = 77;
inline constexpr std::uint32_t kVendorName = 121;
inline constexpr std::uint32_t kProtocolRevision = 139;
} // namespace property

namespace service {
inline constexpr std::uint8_t kIAm = 0;      // unconfirmed
inline constexpr std::uint8_t kWhoIs = 8;    // unconfirmed
inline constexpr std::uint8_t kReadProperty = 12; // confirmed
} // namespace service

namespace errorcode {
inline constexpr std::uint32_t kClassObject = 1;
inline constexpr std::uint32_t kClassProperty = 2;
inline constexpr std::uint32_t kUnknownObject = 31;
inline constexpr std::uint32_t kUnknownProperty = 32;
} // namespace errorcode

namespace rejectreason {
inline constexpr std::uint8_t kInvalidTag = 4;
inline constexpr std::uint8_t kMissingRequiredParameter = 5;
inline constexpr std::uint8_t kUnrecognizedService = 9;
} // namespace rejectreason

namespace abortreason {
inline constexpr std::uint8_t kSegmentationNotSupported = 4;
} // namespace abortreason

enum class PduType : std::uint8_t {
    ConfirmedRequest = 0,
    UnconfirmedRequest = 1,
    SimpleAck = 2,
    ComplexAck = 3,
    SegmentAck = 4,
    Error = 5,
    Reject = 6,
    Abort = 7,
};

// One datagram: the BVLC function, the NPDU's routing as far as we keep it, and the APDU
// header with the service data behind it left encoded.
struct Message {
    bool broadcast = false;          // original-broadcast rather than original-unicast
    bool expectingReply = false;     // NPDU control bit
    // A routed message names its source network; kept so that such answers can be told apart.
    std::optional<std::uint16_t> sourceNetwork;
    PduType type = PduType::UnconfirmedRequest;
    std::uint8_t invokeId = 0;
    std::uint8_t service = 0;        // service choice; not for Reject, Abort, SegmentAck
    std::uint8_t reason = 0;         // Reject and Abort
    bool fromServer = false;         // Abort
    bool segmented = false;          // ComplexAck, ConfirmedRequest
    bool moreFollows = false;
    bool segmentedAccepted = false;  // ConfirmedRequest
    std::uint8_t maxApduCode = 5;    // ConfirmedRequest: 5 = 1476 octets
    std::uint8_t sequence = 0, windowSize = 0; // segmented only
    std::vector<std::uint8_t> body;  // service data

    bool operator==(const Message&) const = default;
};

struct ObjectId {
    std::uint16_t type = 0;
    std::uint32_t instance = 0;
    bool operator==(const ObjectId&) const = default;
};

// A character string as it came: the text in UTF-8 and the character set it was sent in
// (0 UTF-8, 5 ISO 8859-1; others are refused).
struct CharString {
    std::string utf8;
    std::uint8_t charset = 0;
    bool operator==(const CharString&) const = default;
};

struct Enumerated {
    std::uint32_t value = 0;
    bool operator==(const Enumerated&) const = default;
};

using Value = std::variant<ObjectId, std::uint32_t, Enumerated, CharString>;

// The value in words for a table: a text as it is, a number in decimal, an identifier as
// "type,instance".
std::string valueText(const Value& value);

// The result of a decoder: the value, or why there is none.
template <class T>
struct Decoded {
    std::optional<T> value;
    std::string error;
    explicit operator bool() const { return value.has_value(); }
    static Decoded fail(std::string why) { return {std::nullopt, std::move(why)}; }
};

std::vector<std::uint8_t> encodeDatagram(const Message& message);
// Refuses what is not one whole BVLC original-unicast or original-broadcast datagram with an
// APDU: other BVLC functions, network-layer messages, lengths that disagree, short headers.
Decoded<Message> decodeDatagram(std::span<const std::uint8_t> datagram);

// Application-tagged values.
void encodeValue(std::vector<std::uint8_t>& out, const Value& value);
// Encodes text in ISO 8859-1; fails (returns false) when it holds a character beyond it.
bool encodeLatin1String(std::vector<std::uint8_t>& out, const std::string& utf8);
// Decodes the value at `at` and moves `at` behind it.
Decoded<Value> decodeValue(std::span<const std::uint8_t> bytes, std::size_t& at);

struct WhoIs {
    std::optional<std::uint32_t> low, high; // both or neither
    bool operator==(const WhoIs&) const = default;
};
struct IAm {
    std::uint32_t instance = 0;
    std::uint32_t maxApdu = 1476;
    std::uint32_t segmentation = 3; // no segmentation
    std::uint32_t vendorId = 0;
    bool operator==(const IAm&) const = default;
};
struct ReadProperty {
    ObjectId object;
    std::uint32_t property = 0;
    std::optional<std::uint32_t> arrayIndex;
    bool operator==(const ReadProperty&) const = default;
};
struct ReadPropertyAck {
    ReadProperty request;
    Value value;
    bool operator==(const ReadPropertyAck&) const = default;
};
struct ErrorBody {
    std::uint32_t errorClass = 0, errorCode = 0;
    bool operator==(const ErrorBody&) const = default;
};

std::vector<std::uint8_t> encodeWhoIs(const WhoIs& w);
Decoded<WhoIs> decodeWhoIs(std::span<const std::uint8_t> body);
std::vector<std::uint8_t> encodeIAm(const IAm& i);
Decoded<IAm> decodeIAm(std::span<const std::uint8_t> body);
std::vector<std::uint8_t> encodeReadProperty(const ReadProperty& r);
Decoded<ReadProperty> decodeReadProperty(std::span<const std::uint8_t> body);
std::vector<std::uint8_t> encodeReadPropertyAck(const ReadPropertyAck& a);
Decoded<ReadPropertyAck> decodeReadPropertyAck(std::span<const std::uint8_t> body);
std::vector<std::uint8_t> encodeError(const ErrorBody& e);
Decoded<ErrorBody> decodeError(std::span<const std::uint8_t> body);

// Words for an error, reject or abort, naming the common codes.
std::string errorText(const ErrorBody& e);
std::string rejectText(std::uint8_t reason);
std::string abortText(std::uint8_t reason);

} // namespace telvari::bacnet
