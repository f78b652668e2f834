/*
 * Answers BACnet datagrams as one Device object whose data come from the configuration image
 * currently held. heldConfiguration() reduces the raw image to the few values needed, and the
 * caller passes them to handle() with each datagram. handle() decodes the request, decides between
 * silence, a refusal and an answer, and takes property values from property(). The device itself
 * keeps only its identity, so a new configuration takes effect with the next datagram that is
 * handed in with it.
 */
#include "SimulatedBacnetDevice.h"

#include "image/BankDecoder.h"

namespace telvari::sim {
namespace {

using namespace bacnet;

// The protocol revision the device claims: the one whose services it answers.
constexpr std::uint32_t kProtocolRevision = 14;
// A reader that doesn't know the device's instance may ask for this one; handle() accepts it and
// puts the real instance into the answer.
constexpr std::uint32_t kWildcardInstance = kMaxInstance;
// Sent when a request carries an array index, as property() offers single values only.
constexpr std::uint32_t kPropertyIsNotAnArray = 50;

std::vector<std::uint8_t> answer(Message m) { return encodeDatagram(m); }

// The invoke ID and the service are carried over because the requester matches an answer to its
// question by them.
Message replyTo(const Message& request, PduType type) {
    Message m;
    m.type = type;
    m.invokeId = request.invokeId;
    m.service = request.service;
    return m;
}

Message reject(const Message& request, std::uint8_t reason) {
    Message m = replyTo(request, PduType::Reject);
    m.reason = reason;
    return m;
}

Message error(const Message& request, std::uint32_t errorClass, std::uint32_t code) {
    Message m = replyTo(request, PduType::Error);
    m.body = encodeError({errorClass, code});
    return m;
}

} // namespace

// Gives nothing unless the bank is committed, the image decodes and its checksum holds, tested in
// that order. A field missing from the general block leaves its default, so an image without
// ip_device_instance would count as instance 0.
std::optional<HeldConfiguration> heldConfiguration(std::span<const std::uint8_t> image, bool committed,
                                                   std::uint32_t firmwareVersion) {
    image::DecodedImage decoded;
    if (!committed || !image::decodeImage(image, decoded) || !decoded.checksumHolds()) return std::nullopt;
    HeldConfiguration held;
    held.firmwareVersion = firmwareVersion;
    for (const image::GeneralField& f : decoded.general) {
        if (f.name == "ip_device_instance") held.instance = f.number;
        if (f.name == "device_name") held.name = f.text;
        if (f.name == "version") held.version = f.text;
    }
    return held;
}

std::optional<Value> SimulatedBacnetDevice::property(std::uint32_t id, const HeldConfiguration& held) const {
    switch (id) {
    case property::kObjectIdentifier: return Value{ObjectId{kDeviceObjectType, held.instance}};
    case property::kObjectName: return Value{CharString{held.name, 0}};
    case property::kVendorName: return Value{CharString{identity_.vendorName, 0}};
    case property::kModelName: return Value{CharString{identity_.modelName, 0}};
    case property::kFirmwareRevision: return Value{CharString{std::to_string(held.firmwareVersion), 0}};
    case property::kApplicationSoftwareVersion: return Value{CharString{held.version, 0}};
    case property::kProtocolRevision: return Value{kProtocolRevision};
    default: return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> SimulatedBacnetDevice::handle(std::span<const std::uint8_t> datagram,
                                                                       const std::optional<HeldConfiguration>& held) const {
    if (!held) return std::nullopt;
    auto decoded = decodeDatagram(datagram);
    if (!decoded) return std::nullopt;
    const Message& request = *decoded.value;

    if (request.type == PduType::UnconfirmedRequest) {
        if (request.service != service::kWhoIs) return std::nullopt;
        auto whoIs = decodeWhoIs(request.body);
        if (!whoIs) return std::nullopt;
        // Both limits are inclusive: instance 100 answers a range of 100 to 200. Without limits
        // the question goes to every device. Only low is tested before high is read, so the
        // decoder has to deliver both or neither.
        if (whoIs.value->low && (held->instance < *whoIs.value->low || held->instance > *whoIs.value->high))
            return std::nullopt;
        Message iAm;
        iAm.type = PduType::UnconfirmedRequest;
        iAm.service = service::kIAm;
        iAm.body = encodeIAm({held->instance, 1476, 3, identity_.vendorId});
        return answer(iAm);
    }
    if (request.type != PduType::ConfirmedRequest) return std::nullopt;
    // Decided before the service is looked at, because one segment doesn't hold the whole request
    // to decode.
    if (request.segmented) {
        Message abort = replyTo(request, PduType::Abort);
        abort.fromServer = true;
        abort.reason = abortreason::kSegmentationNotSupported;
        return answer(abort);
    }
    if (request.service != service::kReadProperty) return answer(reject(request, rejectreason::kUnrecognizedService));
    auto read = decodeReadProperty(request.body);
    if (!read) return answer(reject(request, rejectreason::kInvalidTag));
    const ObjectId object = read.value->object;
    // From here on the checks go from object to property to index, and the first that fails names
    // the error. An unknown property with an index is thus reported as unknown, not as lacking an
    // array.
    if (object.type != kDeviceObjectType || (object.instance != held->instance && object.instance != kWildcardInstance))
        return answer(error(request, errorcode::kClassObject, errorcode::kUnknownObject));
    const auto value = property(read.value->property, *held);
    if (!value) return answer(error(request, errorcode::kClassProperty, errorcode::kUnknownProperty));
    if (read.value->arrayIndex) return answer(error(request, errorcode::kClassProperty, kPropertyIsNotAnArray));
    Message ack = replyTo(request, PduType::ComplexAck);
    // The answer repeats the request's object, property and index. The instance is then
    // overwritten, so that a read with the wildcard learns the device's real instance.
    ReadPropertyAck body{*read.value, *value};
    body.request.object.instance = held->instance;
    ack.body = encodeReadPropertyAck(body);
    return answer(ack);
}

} // namespace telvari::sim
