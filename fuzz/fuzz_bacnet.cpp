// The BACnet/IP decoder on any datagram: it never reads past its input, and what it reads
// comes back the same when encoded and read again. The simulated converter's answers to
// whatever arrives are themselves datagrams the decoder reads.
#include "FuzzSupport.h"
#include "SimulatedBacnetDevice.h"
#include "bacnet/BacnetCodec.h"

using namespace telvari;
using namespace telvari::bacnet;

namespace {

// Encodes what `decode` read from `body` and reads it again; the two readings must agree.
template <class T, class Decode, class Encode>
void roundTrip(std::span<const std::uint8_t> body, Decode decode, Encode encode, const char* what) {
    auto first = decode(body);
    if (!first) {
        if (first.error.empty()) broken("a refusal without a reason");
        return;
    }
    const std::vector<std::uint8_t> again = encode(*first.value);
    auto second = decode(again);
    if (!second || !(*second.value == *first.value)) broken(what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);

    std::size_t at = 0;
    if (auto v = decodeValue(input, at); v) {
        if (at > size) broken("a value read past the end");
        std::vector<std::uint8_t> out;
        encodeValue(out, *v.value);
        std::size_t again = 0;
        auto w = decodeValue(out, again);
        if (!w || !(*w.value == *v.value) || again != out.size()) broken("a value changed on its way round");
    }

    roundTrip<Message>(input, decodeDatagram, encodeDatagram, "a datagram changed on its way round");
    auto m = decodeDatagram(input);
    if (m) {
        const auto& body = m.value->body;
        roundTrip<WhoIs>(body, decodeWhoIs, encodeWhoIs, "a Who-Is changed on its way round");
        roundTrip<IAm>(body, decodeIAm, encodeIAm, "an I-Am changed on its way round");
        roundTrip<ReadProperty>(body, decodeReadProperty, encodeReadProperty, "a ReadProperty changed");
        roundTrip<ReadPropertyAck>(body, decodeReadPropertyAck, encodeReadPropertyAck, "an answer changed");
        roundTrip<ErrorBody>(body, decodeError, encodeError, "an error changed on its way round");
    }

    static const sim::SimulatedBacnetDevice device({"Vendor", "Model", 0});
    static const sim::HeldConfiguration held{4100, "hall-east", "1.107", 1};
    if (auto answer = device.handle(input, held); answer && !decodeDatagram(*answer))
        broken("the simulated converter sent what the decoder cannot read");
    return 0;
}
