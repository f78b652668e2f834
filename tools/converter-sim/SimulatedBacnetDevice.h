#pragma once

#include "bacnet/BacnetCodec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace telvari::sim {

// What the simulated converter says of itself apart from its configuration.
struct BacnetIdentity {
    std::string vendorName;
    std::string modelName;
    std::uint32_t vendorId = 0;
};

// The parts of the configuration image the device answers from.
struct HeldConfiguration {
    std::uint32_t instance = 0;
    std::string name;        // UTF-8
    std::string version;     // the configurator version that built the image
    std::uint32_t firmwareVersion = 0;
};

// The converter's BACnet/IP side as far as a commissioning check reaches: I-Am for its
// device instance, ReadProperty of its Device object, Reject or Error for the rest, as a
// real device answers. It stays silent without a valid configuration.
class SimulatedBacnetDevice {
public:
    explicit SimulatedBacnetDevice(BacnetIdentity identity) : identity_(std::move(identity)) {}

    // The answer to a datagram, if any; `held` is empty while no valid image is held.
    std::optional<std::vector<std::uint8_t>> handle(std::span<const std::uint8_t> datagram,
                                                    const std::optional<HeldConfiguration>& held) const;

    // The Device object's property, or the error a device gives for it.
    std::optional<bacnet::Value> property(std::uint32_t id, const HeldConfiguration& held) const;

private:
    BacnetIdentity identity_;
};

// A valid image's parts: the bank is committed and its general block's checksum holds.
std::optional<HeldConfiguration> heldConfiguration(std::span<const std::uint8_t> image, bool committed,
                                                   std::uint32_t firmwareVersion);

} // namespace telvari::sim
