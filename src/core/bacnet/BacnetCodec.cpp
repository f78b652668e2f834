/*
 * Turns BACnet/IP messages into bytes and back without sockets or shared state; the functions work
 * on their arguments alone. Encoders append to a byte vector, and decoders walk a span with a
 * cursor `at` that each step moves forward. encodeDatagram and decodeDatagram handle the outer
 * headers and leave the service data in Message::body, which the caller passes to the matching
 * body function, such as decodeIAm or decodeReadPropertyAck. Those bodies are built from tagged
 * items, whose headers putTag writes and readTag reads. Failures come back as a Decoded with an
 * error text, and the decoders here stop at the first one.
 */
#include "bacnet/BacnetCodec.h"

#include <array>

namespace telvari::bacnet {
namespace {

constexpr std::uint8_t kBvlcType = 0x81;
constexpr std::uint8_t kOriginalUnicast = 0x0A;
constexpr std::uint8_t kOriginalBroadcast = 0x0B;
constexpr std::uint8_t kNpduVersion = 0x01;

// NPDU control bits.
constexpr std::uint8_t kNetworkMessage = 0x80;
// Governs two separate places in the header: the destination address before any source address,
// and the hop count after it.
constexpr std::uint8_t kDestinationPresent = 0x20;
constexpr std::uint8_t kSourcePresent = 0x08;
constexpr std::uint8_t kExpectingReply = 0x04;

// Application tag numbers.
enum AppTag : std::uint8_t {
    kUnsignedTag = 2,
    kCharStringTag = 7,
    kEnumeratedTag = 9,
    kObjectIdTag = 12,
};
// Indexed by application tag number, so the order must not change. decodeValue uses it to name the
// types it refuses.
const char* const kAppTagNames[] = {"null",   "boolean",          "unsigned",  "signed integer", "real",
                                    "double", "octet string",     "character string", "bit string",
                                    "enumerated", "date", "time", "object identifier"};

// The character set is sent as the first content byte of a character string and counts towards the
// tag's length.
constexpr std::uint8_t kUtf8 = 0;
constexpr std::uint8_t kLatin1 = 5;

// A parsed tag header. Opening and closing tags also have `context` set and keep a length of 0, so
// code that wants a plain context item has to test all three flags.
struct Tag {
    std::uint8_t number = 0;
    bool context = false;
    bool opening = false, closing = false;
    std::uint32_t length = 0;
};

// Writes the high byte first and only the low 16 bits of `v`; putTag relies on that when it splits
// a 32-bit length into two calls.
void putU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// The first byte holds the tag number in its upper four bits, the context flag in 0x08 and the
// length in the lowest three. A string of 6 content bytes under application tag 7 gives 0x75 0x06:
// the 5 says that the length follows.
void putTag(std::vector<std::uint8_t>& out, std::uint8_t number, bool context, std::uint32_t length) {
    std::uint8_t first = static_cast<std::uint8_t>((number <= 14 ? number << 4 : 0xF0) | (context ? 0x08 : 0));
    first |= static_cast<std::uint8_t>(length <= 4 ? length : 5);
    out.push_back(first);
    // A number above 14 leaves 0xF in the upper bits and follows in its own byte. That byte must
    // come before any length bytes, because readTag takes them in this order.
    if (number > 14) out.push_back(number);
    if (length <= 4) return;
    if (length < 254) {
        out.push_back(static_cast<std::uint8_t>(length));
    } else if (length <= 0xFFFF) {
        // 254 announces a two-byte length and 255 a four-byte one, which is why a single length
        // byte stops at 253. A length of 300 is written as 254, 0x01, 0x2C.
        out.push_back(254);
        putU16(out, length);
    } else {
        out.push_back(255);
        putU16(out, length >> 16);
        putU16(out, length);
    }
}

// 0x0E is the context flag plus 6 in the length bits, and 0x0F below is the flag plus 7. No
// extended number byte is written, so `number` must be at most 14; number 3 gives 0x3E and 0x3F.
void putOpening(std::vector<std::uint8_t>& out, std::uint8_t number) { out.push_back(static_cast<std::uint8_t>(number << 4 | 0x0E)); }
void putClosing(std::vector<std::uint8_t>& out, std::uint8_t number) { out.push_back(static_cast<std::uint8_t>(number << 4 | 0x0F)); }

// Zero still takes one byte, since readUnsignedContent refuses a number without content.
std::size_t unsignedSize(std::uint32_t v) {
    return v > 0xFFFFFF ? 4 : v > 0xFFFF ? 3 : v > 0xFF ? 2 : 1;
}

// Uses the fewest bytes that hold the value, high byte first. 1476 is 0x05C4, so as an application
// unsigned it becomes 0x22 0x05 0xC4.
void putUnsigned(std::vector<std::uint8_t>& out, std::uint8_t number, bool context, std::uint32_t v) {
    const std::size_t n = unsignedSize(v);
    putTag(out, number, context, static_cast<std::uint32_t>(n));
    // The test decrements after comparing, so the body sees n-1 down to 0 and the unsigned counter
    // ends the loop before it could be used wrapped.
    for (std::size_t i = n; i-- > 0;) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putObjectId(std::vector<std::uint8_t>& out, std::uint8_t number, bool context, const ObjectId& id) {
    putTag(out, number, context, 4);
    // The type takes the upper 10 bits and the instance the lower 22; the mask keeps a large
    // instance from spilling into the type. Type 8 with instance 1234 gives 0x020004D2.
    const std::uint32_t v = static_cast<std::uint32_t>(id.type) << 22 | (id.instance & kMaxInstance);
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Reads a tag header at `at`; on success `at` points at its content.
Decoded<Tag> readTag(std::span<const std::uint8_t> b, std::size_t& at) {
    // The cursor moves while the header is being read, so after a failure it may already stand
    // inside the tag. Callers give up then instead of trying again from `at`.
    if (at >= b.size()) return Decoded<Tag>::fail("a tag is missing at the end of the data");
    Tag t;
    const std::uint8_t first = b[at++];
    t.number = first >> 4;
    t.context = (first & 0x08) != 0;
    const std::uint8_t lvt = first & 0x07;
    if (t.number == 15) {
        if (at >= b.size()) return Decoded<Tag>::fail("a tag number is cut off");
        t.number = b[at++];
        // Numbers up to 14 fit in the first byte, so each tag number has just one accepted form.
        if (t.number < 15) return Decoded<Tag>::fail("a tag number is written in its long form needlessly");
    }
    // Opening and closing tags have no length or content of their own, so they return before the
    // length is worked out.
    if (t.context && lvt == 6) {
        t.opening = true;
        return {t, {}};
    }
    if (t.context && lvt == 7) {
        t.closing = true;
        return {t, {}};
    }
    // An application boolean carries its value in the length bits. Read as a length, "true" would
    // claim one content byte that is not there, so it is refused before that step.
    if (!t.context && t.number == 1) return Decoded<Tag>::fail("a boolean value is not expected here");
    if (lvt < 5) {
        t.length = lvt;
    } else {
        if (at >= b.size()) return Decoded<Tag>::fail("a tag's length is cut off");
        const std::uint8_t n = b[at++];
        if (n < 254) {
            t.length = n;
        } else {
            // The marker 254 is followed by two length bytes and 255 by four.
            const std::size_t bytes = n == 254 ? 2 : 4;
            if (b.size() - at < bytes) return Decoded<Tag>::fail("a tag's length is cut off");
            for (std::size_t i = 0; i < bytes; ++i) t.length = t.length << 8 | b[at++];
        }
    }
    // Content readers index the span without bounds checks of their own and depend on this test.
    // Comparing with the bytes left, rather than adding to `at`, cannot overflow.
    if (t.length > b.size() - at)
        return Decoded<Tag>::fail("a value of " + std::to_string(t.length) + " bytes runs past the end of the data");
    return {t, {}};
}

// Expects readTag to have confirmed that `length` bytes are present. Leading zero bytes are
// accepted, so 00 05 reads as 5, though putUnsigned would write it in one byte.
Decoded<std::uint32_t> readUnsignedContent(std::span<const std::uint8_t> b, std::size_t& at, std::uint32_t length) {
    if (length == 0) return Decoded<std::uint32_t>::fail("a number has no bytes");
    // More than four bytes would push the high ones out of the 32-bit result, so even a long
    // number with leading zeros is refused.
    if (length > 4) return Decoded<std::uint32_t>::fail("a number of " + std::to_string(length) + " bytes is too large");
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < length; ++i) v = v << 8 | b[at++];
    return {v, {}};
}

// Reads four bytes unconditionally; both callers check first that the tag's length is exactly 4.
// 02 00 04 D2 gives type 8, instance 1234.
ObjectId readObjectIdContent(std::span<const std::uint8_t> b, std::size_t& at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | b[at++];
    return {static_cast<std::uint16_t>(v >> 22), v & kMaxInstance};
}

// A context-tagged item with the number `number`; `what` names it in a refusal.
Decoded<Tag> expectContext(std::span<const std::uint8_t> b, std::size_t& at, std::uint8_t number, const char* what) {
    // A damaged tag keeps readTag's own message, while a sound tag of another kind is reported as
    // the missing item. By then the cursor has passed that tag and is not put back, so an optional
    // item has to be tested with nextIsContext first.
    auto t = readTag(b, at);
    if (!t) return t;
    if (!t.value->context || t.value->number != number || t.value->opening || t.value->closing)
        return Decoded<Tag>::fail(std::string("the ") + what + " is missing");
    return t;
}

Decoded<std::uint32_t> contextUnsigned(std::span<const std::uint8_t> b, std::size_t& at, std::uint8_t number,
                                       const char* what) {
    auto t = expectContext(b, at, number, what);
    if (!t) return Decoded<std::uint32_t>::fail(t.error);
    return readUnsignedContent(b, at, t.value->length);
}

Decoded<ObjectId> contextObjectId(std::span<const std::uint8_t> b, std::size_t& at, std::uint8_t number,
                                  const char* what) {
    auto t = expectContext(b, at, number, what);
    if (!t) return Decoded<ObjectId>::fail(t.error);
    if (t.value->length != 4) return Decoded<ObjectId>::fail(std::string("the ") + what + " is not 4 bytes long");
    return {readObjectIdContent(b, at), {}};
}

// True when the next item is a context tag `number` that is not an opening or closing tag.
bool nextIsContext(std::span<const std::uint8_t> b, std::size_t at, std::uint8_t number) {
    // Takes `at` by value, so looking ahead moves nothing. Only the first byte is compared, which
    // limits `number` to 14. 0x29 matches number 2, whereas 0x3E is an opening tag and does not
    // match 3; the end of the data counts as "not there".
    if (at >= b.size()) return false;
    const std::uint8_t first = b[at];
    const std::uint8_t lvt = first & 0x07;
    return (first & 0x08) && (first >> 4) == number && lvt != 6 && lvt != 7;
}

// Decodes whatever value comes next and then insists on the type T, which must be one of Value's
// alternatives. An unsigned number where an enumerated one belongs is refused, although both hold
// 32 bits.
template <class T>
Decoded<T> appValue(std::span<const std::uint8_t> b, std::size_t& at, const char* what) {
    auto v = decodeValue(b, at);
    if (!v) return Decoded<T>::fail(std::string("the ") + what + ": " + v.error);
    if (const T* x = std::get_if<T>(&*v.value)) return {*x, {}};
    return Decoded<T>::fail(std::string("the ") + what + " has the wrong type");
}

bool validUtf8(std::string_view s) {
    // The smallest code point that needs n continuation bytes, indexed by n. Entry 0 is only a
    // filler, as ASCII bytes are skipped before the lookup.
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = c;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            n = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // The bytes left include the lead byte, so they must number more than n for all
        // continuation bytes to exist.
        if (s.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        // Refuses overlong forms, values beyond Unicode and surrogates. C0 AF decodes to 0x2F,
        // below the 0x80 that two-byte forms start at, so it fails.
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

std::string latin1ToUtf8(std::span<const std::uint8_t> b) {
    std::string s;
    for (const std::uint8_t c : b) {
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else {
            // Latin-1 bytes equal their code points, so two UTF-8 bytes are enough for the upper
            // half. 0xE9 becomes 0xC3 0xA9.
            s += static_cast<char>(0xC0 | c >> 6);
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return s;
}

} // namespace

std::string valueText(const Value& value) {
    // One call operator for each alternative of Value, as std::visit must be able to call the
    // visitor with whichever is held.
    struct {
        std::string operator()(const ObjectId& id) const {
            return std::to_string(id.type) + "," + std::to_string(id.instance);
        }
        std::string operator()(std::uint32_t v) const { return std::to_string(v); }
        std::string operator()(const Enumerated& e) const { return std::to_string(e.value); }
        std::string operator()(const CharString& s) const { return s.utf8; }
    } text;
    return std::visit(text, value);
}

void encodeValue(std::vector<std::uint8_t>& out, const Value& value) {
    // A new alternative in Value needs its own branch here: unlike std::visit, this chain would
    // compile without it and write nothing.
    if (const auto* id = std::get_if<ObjectId>(&value)) {
        putObjectId(out, kObjectIdTag, false, *id);
    } else if (const auto* u = std::get_if<std::uint32_t>(&value)) {
        putUnsigned(out, kUnsignedTag, false, *u);
    } else if (const auto* e = std::get_if<Enumerated>(&value)) {
        putUnsigned(out, kEnumeratedTag, false, e->value);
    } else if (const auto* s = std::get_if<CharString>(&value)) {
        // A false return leaves `out` untouched, so text that does not fit Latin-1 can still be
        // written as UTF-8 below.
        if (s->charset == kLatin1 && encodeLatin1String(out, s->utf8)) return;
        // The extra byte is the character set. "AHU" in UTF-8 gives 0x74 0x00 0x41 0x48 0x55.
        putTag(out, kCharStringTag, false, static_cast<std::uint32_t>(s->utf8.size() + 1));
        out.push_back(kUtf8);
        out.insert(out.end(), s->utf8.begin(), s->utf8.end());
    }
}

bool encodeLatin1String(std::vector<std::uint8_t>& out, const std::string& utf8) {
    // Collected apart because the tag in front needs the final length, and because `out` must stay
    // unchanged if a later character does not fit.
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            bytes.push_back(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() && (utf8[i + 1] & 0xC0) == 0x80) {
            // Lead bytes C2 and C3 cover exactly U+0080 to U+00FF. C3 A9 gives 0xC0 | 0x29 = 0xE9;
            // the increment inside the expression steps over the continuation byte.
            bytes.push_back(static_cast<std::uint8_t>((c & 0x03) << 6 | (utf8[++i] & 0x3F)));
        } else {
            return false;
        }
    }
    putTag(out, kCharStringTag, false, static_cast<std::uint32_t>(bytes.size() + 1));
    out.push_back(kLatin1);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

Decoded<Value> decodeValue(std::span<const std::uint8_t> b, std::size_t& at) {
    auto t = readTag(b, at);
    if (!t) return Decoded<Value>::fail(t.error);
    const Tag& tag = *t.value;
    if (tag.context || tag.opening || tag.closing)
        return Decoded<Value>::fail("a context-tagged item stands where a value is expected");
    const std::uint32_t n = tag.length;
    switch (tag.number) {
    case kObjectIdTag:
        if (n != 4) return Decoded<Value>::fail("an object identifier is not 4 bytes long");
        return {Value{readObjectIdContent(b, at)}, {}};
    case kUnsignedTag:
    case kEnumeratedTag: {
        auto v = readUnsignedContent(b, at, n);
        if (!v) return Decoded<Value>::fail(v.error);
        // Both types share the number reader, and the tag alone decides which alternative is
        // returned, which is what appValue later checks.
        if (tag.number == kUnsignedTag) return {Value{*v.value}, {}};
        return {Value{Enumerated{*v.value}}, {}};
    }
    case kCharStringTag: {
        // Without this test n - 1 would wrap round in the subspan call below.
        if (n == 0) return Decoded<Value>::fail("a character string lacks its character set");
        const std::uint8_t charset = b[at];
        const auto text = b.subspan(at + 1, n - 1);
        at += n;
        // Needs no validity check, since each Latin-1 byte maps to a character.
        if (charset == kLatin1) return {Value{CharString{latin1ToUtf8(text), kLatin1}}, {}};
        if (charset != kUtf8)
            return Decoded<Value>::fail("a character string in character set " + std::to_string(charset) +
                                        " (only UTF-8 and ISO 8859-1 are read)");
        std::string s(text.begin(), text.end());
        if (!validUtf8(s)) return Decoded<Value>::fail("a character string said to be UTF-8 is not");
        return {Value{CharString{std::move(s), kUtf8}}, {}};
    }
    default:
        // The unread content is skipped although the call fails, so `at` stands behind the value
        // as it does after a refused character set.
        at += n;
        return Decoded<Value>::fail(std::string("a value of type ") +
                                    (tag.number < std::size(kAppTagNames) ? kAppTagNames[tag.number]
                                                                          : "#" + std::to_string(tag.number)) +
                                    " (not read by this client)");
    }
}

std::vector<std::uint8_t> encodeDatagram(const Message& m) {
    // The two zeros are places for the total length, filled in at the end when the size is known.
    std::vector<std::uint8_t> out = {kBvlcType, m.broadcast ? kOriginalBroadcast : kOriginalUnicast, 0, 0};
    std::uint8_t control = m.expectingReply ? kExpectingReply : 0;
    if (m.sourceNetwork) control |= kSourcePresent;
    out.push_back(kNpduVersion);
    out.push_back(control);
    // Message keeps the source network but no station address, so a fixed address stands in for
    // it: network 5 gives 00 05 01 00. The address cannot be left empty, as decodeDatagram refuses
    // a source of length 0.
    if (m.sourceNetwork) {
        putU16(out, *m.sourceNetwork);
        out.push_back(1); // a one-byte station address on that network
        out.push_back(0);
    }
    // The PDU type fills the upper four bits of the first APDU byte, leaving the lower four for
    // flags. A segmented ComplexAck with more to follow starts with 0x3C.
    const std::uint8_t type = static_cast<std::uint8_t>(static_cast<std::uint8_t>(m.type) << 4);
    switch (m.type) {
    // With default fields, an unsegmented ReadProperty request with invoke ID 1 gets the header 00
    // 05 01 0C.
    case PduType::ConfirmedRequest:
        out.push_back(static_cast<std::uint8_t>(type | (m.segmented ? 0x08 : 0) | (m.moreFollows ? 0x04 : 0) |
                                                (m.segmentedAccepted ? 0x02 : 0)));
        out.push_back(m.maxApduCode & 0x0F);
        out.push_back(m.invokeId);
        // Sequence and window sit between the invoke ID and the service choice, and only when the
        // segmented flag is set; the decoder uses that flag to find the service byte.
        if (m.segmented) {
            out.push_back(m.sequence);
            out.push_back(m.windowSize);
        }
        out.push_back(m.service);
        break;
    case PduType::UnconfirmedRequest:
        out.push_back(type);
        out.push_back(m.service);
        break;
    case PduType::SimpleAck:
    case PduType::Error:
        out.push_back(type);
        out.push_back(m.invokeId);
        out.push_back(m.service);
        break;
    case PduType::ComplexAck:
        out.push_back(static_cast<std::uint8_t>(type | (m.segmented ? 0x08 : 0) | (m.moreFollows ? 0x04 : 0)));
        out.push_back(m.invokeId);
        if (m.segmented) {
            out.push_back(m.sequence);
            out.push_back(m.windowSize);
        }
        out.push_back(m.service);
        break;
    case PduType::SegmentAck:
        out.push_back(static_cast<std::uint8_t>(type | (m.fromServer ? 0x01 : 0)));
        out.push_back(m.invokeId);
        out.push_back(m.sequence);
        out.push_back(m.windowSize);
        break;
    case PduType::Reject:
        out.push_back(type);
        out.push_back(m.invokeId);
        out.push_back(m.reason);
        break;
    case PduType::Abort:
        out.push_back(static_cast<std::uint8_t>(type | (m.fromServer ? 0x01 : 0)));
        out.push_back(m.invokeId);
        out.push_back(m.reason);
        break;
    }
    // A body set on any other type is dropped. decodeDatagram refuses bytes behind those headers,
    // so the two lists of types must stay the same.
    const bool hasBody = m.type == PduType::ConfirmedRequest || m.type == PduType::UnconfirmedRequest ||
                         m.type == PduType::ComplexAck || m.type == PduType::Error;
    if (hasBody) out.insert(out.end(), m.body.begin(), m.body.end());
    // The length counts the whole datagram, including these four header bytes. A request with 2
    // NPDU bytes, 4 APDU header bytes and 7 body bytes gives 17, written as 00 11.
    out[2] = static_cast<std::uint8_t>(out.size() >> 8);
    out[3] = static_cast<std::uint8_t>(out.size());
    return out;
}

Decoded<Message> decodeDatagram(std::span<const std::uint8_t> d) {
    using D = Decoded<Message>;
    // Must come first, since the checks below read the first four bytes by index.
    if (d.size() < 4) return D::fail("a datagram of " + std::to_string(d.size()) + " bytes is too short for BACnet/IP");
    if (d.size() > kMaxDatagram) return D::fail("a datagram of " + std::to_string(d.size()) + " bytes is too long for BACnet/IP");
    if (d[0] != kBvlcType) return D::fail("not a BACnet/IP datagram (first byte " + std::to_string(d[0]) + ")");
    if (d[1] != kOriginalUnicast && d[1] != kOriginalBroadcast)
        return D::fail("BVLC function " + std::to_string(d[1]) + " is not handled by this client");
    const std::size_t length = static_cast<std::size_t>(d[2] << 8 | d[3]);
    if (length != d.size())
        return D::fail("the BVLC length " + std::to_string(length) + " disagrees with the datagram's " +
                       std::to_string(d.size()) + " bytes");
    Message m;
    m.broadcast = d[1] == kOriginalBroadcast;
    std::size_t at = 4;
    // Tells whether n bytes are left from the current `at`, which it sees by reference. The
    // subtraction holds only while `at` stays within the datagram, so each advance below has to be
    // covered by a check.
    auto need = [&](std::size_t n) { return d.size() - at >= n; };
    if (!need(2)) return D::fail("the network header is cut off");
    if (d[at] != kNpduVersion) return D::fail("network protocol version " + std::to_string(d[at]) + " is unknown");
    const std::uint8_t control = d[at + 1];
    at += 2;
    if (control & kNetworkMessage) return D::fail("a network-layer message, not an application message");
    m.expectingReply = (control & kExpectingReply) != 0;
    if (control & kDestinationPresent) {
        // The first test makes the address length at d[at + 2] readable, and the second covers the
        // address itself. Length 0 is allowed here, unlike for the source; the destination is
        // skipped, not kept.
        if (!need(3) || !need(3 + std::size_t{d[at + 2]})) return D::fail("the destination address is cut off");
        at += 3 + std::size_t{d[at + 2]};
    }
    if (control & kSourcePresent) {
        if (!need(3)) return D::fail("the source address is cut off");
        m.sourceNetwork = static_cast<std::uint16_t>(d[at] << 8 | d[at + 1]);
        const std::size_t slen = d[at + 2];
        if (slen == 0 || !need(3 + slen)) return D::fail("the source address is missing or cut off");
        at += 3 + slen;
    }
    // The hop count exists only with a destination but lies behind the source address, so it
    // cannot be skipped together with the destination.
    if (control & kDestinationPresent) {
        if (!need(1)) return D::fail("the hop count is cut off");
        ++at;
    }
    if (!need(1)) return D::fail("the datagram carries no application data");
    const std::uint8_t first = d[at++];
    const std::uint8_t type = first >> 4;
    // Keeps the cast below within PduType's enumerators, so that one of the switch cases applies.
    if (type > 7) return D::fail("application data of unknown type " + std::to_string(type));
    m.type = static_cast<PduType>(type);
    const char* const cut = "the application header is cut off";
    switch (m.type) {
    case PduType::ConfirmedRequest:
        m.segmented = first & 0x08;
        m.moreFollows = first & 0x04;
        m.segmentedAccepted = first & 0x02;
        // Covers all the reads in this case at once: three bytes, plus sequence and window when
        // segmented.
        if (!need(m.segmented ? 5 : 3)) return D::fail(cut);
        m.maxApduCode = d[at++] & 0x0F;
        m.invokeId = d[at++];
        if (m.segmented) {
            m.sequence = d[at++];
            m.windowSize = d[at++];
        }
        m.service = d[at++];
        break;
    case PduType::UnconfirmedRequest:
        if (!need(1)) return D::fail(cut);
        m.service = d[at++];
        break;
    case PduType::SimpleAck:
    case PduType::Error:
        if (!need(2)) return D::fail(cut);
        m.invokeId = d[at++];
        m.service = d[at++];
        break;
    case PduType::ComplexAck:
        m.segmented = first & 0x08;
        m.moreFollows = first & 0x04;
        // One byte fewer than for a request, as an answer has no maximum-APDU byte.
        if (!need(m.segmented ? 4 : 2)) return D::fail(cut);
        m.invokeId = d[at++];
        if (m.segmented) {
            m.sequence = d[at++];
            m.windowSize = d[at++];
        }
        m.service = d[at++];
        break;
    case PduType::SegmentAck:
        m.fromServer = first & 0x01;
        if (!need(3)) return D::fail(cut);
        m.invokeId = d[at++];
        m.sequence = d[at++];
        m.windowSize = d[at++];
        break;
    case PduType::Reject:
    case PduType::Abort:
        // Reject shares the layout of Abort but has no server flag, so its lowest bit is ignored.
        m.fromServer = m.type == PduType::Abort && (first & 0x01);
        if (!need(2)) return D::fail(cut);
        m.invokeId = d[at++];
        m.reason = d[at++];
        break;
    }
    const bool hasBody = m.type == PduType::ConfirmedRequest || m.type == PduType::UnconfirmedRequest ||
                         m.type == PduType::ComplexAck || m.type == PduType::Error;
    // The body may be empty, and for a segmented message it is that segment's part alone; nothing
    // is joined together here. Types without a body must end exactly at `at`.
    if (hasBody)
        m.body.assign(d.begin() + static_cast<std::ptrdiff_t>(at), d.end());
    else if (at != d.size())
        return D::fail(std::to_string(d.size() - at) + " bytes follow a complete answer");
    return {std::move(m), {}};
}

std::vector<std::uint8_t> encodeWhoIs(const WhoIs& w) {
    std::vector<std::uint8_t> out;
    // A range needs both limits; otherwise the body stays empty, which asks all devices. Limits
    // 1000 and 2000 give 0A 03 E8 1A 07 D0.
    if (w.low && w.high) {
        putUnsigned(out, 0, true, *w.low);
        putUnsigned(out, 1, true, *w.high);
    }
    return out;
}

Decoded<WhoIs> decodeWhoIs(std::span<const std::uint8_t> b) {
    using D = Decoded<WhoIs>;
    if (b.empty()) return {WhoIs{}, {}};
    std::size_t at = 0;
    auto low = contextUnsigned(b, at, 0, "low limit of the instance range");
    if (!low) return D::fail(low.error);
    auto high = contextUnsigned(b, at, 1, "high limit of the instance range");
    if (!high) return D::fail(high.error);
    if (at != b.size()) return D::fail("bytes follow the instance range");
    // 4194303 is 0x3FFFFF, the largest instance that fits the 22 bits of an object identifier.
    if (*low.value > kMaxInstance || *high.value > kMaxInstance) return D::fail("the instance range goes beyond 4194303");
    return {WhoIs{low.value, high.value}, {}};
}

// The items carry no names, so order and type alone identify them. Plain numbers go out as
// unsigned, hence the Enumerated wrapper on the segmentation. Instance 1234 with the other fields
// at their defaults gives C4 02 00 04 D2 22 05 C4 91 03 21 00.
std::vector<std::uint8_t> encodeIAm(const IAm& i) {
    std::vector<std::uint8_t> out;
    encodeValue(out, ObjectId{kDeviceObjectType, i.instance});
    encodeValue(out, i.maxApdu);
    encodeValue(out, Enumerated{i.segmentation});
    encodeValue(out, i.vendorId);
    return out;
}

Decoded<IAm> decodeIAm(std::span<const std::uint8_t> b) {
    using D = Decoded<IAm>;
    std::size_t at = 0;
    auto id = appValue<ObjectId>(b, at, "I-Am's device identifier");
    if (!id) return D::fail(id.error);
    // Only the instance is kept in IAm, so the type has to be checked here before it is lost.
    if (id.value->type != kDeviceObjectType)
        return D::fail("the I-Am names an object of type " + std::to_string(id.value->type) + ", not a device");
    auto maxApdu = appValue<std::uint32_t>(b, at, "I-Am's largest APDU");
    if (!maxApdu) return D::fail(maxApdu.error);
    auto segmentation = appValue<Enumerated>(b, at, "I-Am's segmentation");
    if (!segmentation) return D::fail(segmentation.error);
    auto vendor = appValue<std::uint32_t>(b, at, "I-Am's vendor identifier");
    if (!vendor) return D::fail(vendor.error);
    if (at != b.size()) return D::fail("bytes follow the I-Am");
    return {IAm{id.value->instance, *maxApdu.value, segmentation.value->value, *vendor.value}, {}};
}

namespace {

// Shared by the request and its answer, which both start with this reference. The index is tested
// for presence, not value, so index 0 is written as 29 00.
void putReference(std::vector<std::uint8_t>& out, const ReadProperty& r) {
    putObjectId(out, 0, true, r.object);
    putUnsigned(out, 1, true, r.property);
    if (r.arrayIndex) putUnsigned(out, 2, true, *r.arrayIndex);
}

Decoded<ReadProperty> readReference(std::span<const std::uint8_t> b, std::size_t& at) {
    using D = Decoded<ReadProperty>;
    ReadProperty r;
    auto object = contextObjectId(b, at, 0, "object identifier");
    if (!object) return D::fail(object.error);
    r.object = *object.value;
    auto prop = contextUnsigned(b, at, 1, "property identifier");
    if (!prop) return D::fail(prop.error);
    r.property = *prop.value;
    // Looks before reading because the index is optional: in an answer the opening tag 3 may come
    // next and must be left for decodeReadPropertyAck.
    if (nextIsContext(b, at, 2)) {
        auto index = contextUnsigned(b, at, 2, "array index");
        if (!index) return D::fail(index.error);
        r.arrayIndex = index.value;
    }
    return {r, {}};
}

} // namespace

std::vector<std::uint8_t> encodeReadProperty(const ReadProperty& r) {
    std::vector<std::uint8_t> out;
    putReference(out, r);
    return out;
}

Decoded<ReadProperty> decodeReadProperty(std::span<const std::uint8_t> b) {
    std::size_t at = 0;
    auto r = readReference(b, at);
    // A failed reference keeps its own error; leftover bytes matter only after a successful read.
    if (r && at != b.size()) return Decoded<ReadProperty>::fail("bytes follow the property reference");
    return r;
}

std::vector<std::uint8_t> encodeReadPropertyAck(const ReadPropertyAck& a) {
    std::vector<std::uint8_t> out;
    putReference(out, a.request);
    // The opening and closing tags 3 frame the value, which has its own application tag. The text
    // "AHU" becomes 3E 74 00 41 48 55 3F.
    putOpening(out, 3);
    encodeValue(out, a.value);
    putClosing(out, 3);
    return out;
}

Decoded<ReadPropertyAck> decodeReadPropertyAck(std::span<const std::uint8_t> b) {
    using D = Decoded<ReadPropertyAck>;
    std::size_t at = 0;
    auto r = readReference(b, at);
    if (!r) return D::fail(r.error);
    auto open = readTag(b, at);
    if (!open || !open.value->opening || open.value->number != 3) return D::fail("the property value is missing");
    auto value = decodeValue(b, at);
    if (!value) return D::fail(value.error);
    // Exactly one value may stand in the frame. Any readable tag other than closing 3 is taken as
    // the start of another value, while an unreadable one keeps its own error.
    auto close = readTag(b, at);
    if (!close) return D::fail(close.error);
    if (!close.value->closing || close.value->number != 3)
        return D::fail("the property holds more than one value (lists are not read)");
    if (at != b.size()) return D::fail("bytes follow the property value");
    return {ReadPropertyAck{*r.value, *value.value}, {}};
}

// Class first, then code, both enumerated. Class 1 with code 31 gives 91 01 91 1F.
std::vector<std::uint8_t> encodeError(const ErrorBody& e) {
    std::vector<std::uint8_t> out;
    encodeValue(out, Enumerated{e.errorClass});
    encodeValue(out, Enumerated{e.errorCode});
    return out;
}

Decoded<ErrorBody> decodeError(std::span<const std::uint8_t> b) {
    using D = Decoded<ErrorBody>;
    std::size_t at = 0;
    auto c = appValue<Enumerated>(b, at, "error class");
    if (!c) return D::fail(c.error);
    auto code = appValue<Enumerated>(b, at, "error code");
    if (!code) return D::fail(code.error);
    if (at != b.size()) return D::fail("bytes follow the error");
    return {ErrorBody{c.value->value, code.value->value}, {}};
}

std::string errorText(const ErrorBody& e) {
    static const std::array<const char*, 8> classes = {"device",   "object",   "property",     "resources",
                                                       "security", "services", "virtual terminal", "communication"};
    std::string s = "error class ";
    // The class number is the index into the table, and numbers from 8 up are printed as they are.
    // Class 2 with code 32 reads "error class property, code unknown property".
    s += e.errorClass < classes.size() ? classes[e.errorClass] : std::to_string(e.errorClass);
    s += ", code ";
    if (e.errorCode == errorcode::kUnknownObject)
        s += "unknown object";
    else if (e.errorCode == errorcode::kUnknownProperty)
        s += "unknown property";
    else
        s += std::to_string(e.errorCode);
    return s;
}

std::string rejectText(std::uint8_t reason) {
    static const std::array<const char*, 10> reasons = {
        "other",       "buffer overflow",        "inconsistent parameters", "invalid parameter data type",
        "invalid tag", "missing required parameter", "parameter out of range", "too many arguments",
        "undefined enumeration", "unrecognized service"};
    // Reason 9 is the last named one; 10 gives "rejected: reason 10".
    return "rejected: " + (reason < reasons.size() ? std::string(reasons[reason]) : "reason " + std::to_string(reason));
}

std::string abortText(std::uint8_t reason) {
    // Abort reasons are numbered separately from reject reasons: 4 means missing segmentation
    // support here but an invalid tag in rejectText, so the tables cannot be shared.
    static const std::array<const char*, 5> reasons = {"other", "buffer overflow", "invalid APDU in this state",
                                                       "preempted by higher priority task",
                                                       "segmentation not supported"};
    return "aborted: " + (reason < reasons.size() ? std::string(reasons[reason]) : "reason " + std::to_string(reason));
}

} // namespace telvari::bacnet
