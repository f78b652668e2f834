#pragma once

#include "bacnet/BacnetCodec.h"
#include "common/Status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace telvari::bacnet {

struct ClientSettings {
    int timeoutMs = 2000; // the wait for each answer
    int retries = 2;      // further tries of a request that got no answer
};

// An IPv4 address and UDP port, both in host order.
struct Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    bool operator==(const Endpoint&) const = default;
};
std::string endpointText(const Endpoint& e);
// Takes only four dotted decimal numbers, each 0 to 255, and only an address a single host
// can have: no name is looked up, and broadcast and multicast addresses are refused.
bool parseUnicastAddress(const std::string& text, std::uint32_t& address, std::string& why);

// How a request ended.
enum class Outcome { Answered, NoAnswer, Refused };

struct Found {
    Endpoint from; // where the I-Am came from
    IAm iAm;
};

// A BACnet/IP client on one UDP socket that talks to one device at a time. It sends only
// original-unicast datagrams to the endpoint its caller names, never a broadcast; every
// datagram that arrives during a wait and is not the awaited answer is set aside and
// counted, and the wait still ends at its time-out.
class Client {
public:
    explicit Client(ClientSettings settings = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Opens the socket on any local address (`localAddress` in tests), a free port.
    Status open(std::uint32_t localAddress = 0);
    std::uint16_t localPort() const { return localPort_; }

    // Who-Is for exactly `instance`, sent to `to`; an I-Am for it from `to`'s address (any
    // port) ends the wait.
    Outcome whoIs(const Endpoint& to, std::uint32_t instance, Found& found, std::string& why);
    // ReadProperty of a property of `object` at `device`; the answer must come from there
    // with this request's invoke id.
    Outcome readProperty(const Endpoint& device, const ObjectId& object, std::uint32_t property, Value& value,
                         std::string& why);

    // What was set aside during the last request: how many, and the words for the last one.
    int ignoredCount() const { return ignored_; }
    const std::string& lastIgnored() const { return lastIgnored_; }

private:
    struct Received {
        Endpoint from;
        std::vector<std::uint8_t> bytes;
    };
    // Waits until `deadlineMs` for one datagram; false when none came.
    bool receive(std::int64_t deadlineMs, Received& out);
    bool send(const Endpoint& to, const std::vector<std::uint8_t>& datagram, std::string& why);
    void setAside(const std::string& why);
    std::string noAnswer(const std::string& what, const Endpoint& to) const;

    ClientSettings settings_;
    int fd_ = -1;
    std::uint16_t localPort_ = 0;
    std::uint8_t nextInvokeId_ = 0;
    int ignored_ = 0;
    std::string lastIgnored_;
};

} // namespace telvari::bacnet
