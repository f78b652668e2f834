/*
 * Runs a small UDP device on its own thread, so that a client under test can talk to real sockets
 * in the same process. Each datagram that decodes is handed to the script with a running count,
 * and what the script returns is sent back to the asker from the socket it names. The free
 * functions build the usual answers, from which a script can make true or false replies. The
 * script runs on the device's thread, so what it shares with a test may be read only after the
 * device is destroyed.
 */
#pragma once

// A BACnet/IP device on 127.0.0.1 that answers as its test script says, for the client's
// tests and the update dialog's.
#include "bacnet/BacnetClient.h"

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace telvari::bacnet::testing {

using Bytes = std::vector<std::uint8_t>;

// Host byte order; loopbackSocket converts it with htonl, so adding 1 gives 127.0.0.2.
constexpr std::uint32_t kLoopback = 0x7F000001;

// Binds to port 0, so the system picks a free port, which getsockname then reads back into `port`.
// The caller owns the descriptor and closes it.
inline int loopbackSocket(std::uint16_t& port, std::uint32_t address = kLoopback) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    return fd;
}

// A device on two loopback ports that takes requests on both; the script answers from
// either, or from 127.0.0.2, any number of datagrams, or none.
class ScriptedDevice {
public:
    struct Out {
        Bytes bytes;
        enum From { Device, OtherPort, OtherAddress } from = Device;
    };
    using Script = std::function<std::vector<Out>(const Message& request, int count)>;

    // The sockets are bound before the thread starts, so the ports are known, and requests are
    // queued, once the constructor returns.
    explicit ScriptedDevice(Script script) : script_(std::move(script)) {
        fd_ = loopbackSocket(port);
        other_ = loopbackSocket(otherPort);
        std::uint16_t unused = 0;
        elsewhere_ = loopbackSocket(unused, kLoopback + 1); // 127.0.0.2
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedDevice() {
        // The thread must end before the descriptors it polls are closed.
        stop_ = true;
        thread_.join();
        ::close(fd_);
        ::close(other_);
        ::close(elsewhere_);
    }
    Endpoint endpoint() const { return {kLoopback, port}; }

    std::uint16_t port = 0, otherPort = 0;
    std::atomic<int> requests{0};

private:
    void run() {
        while (!stop_) {
            pollfd p[2] = {{fd_, POLLIN, 0}, {other_, POLLIN, 0}};
            // Wakes every 20 ms at the latest, so that a silent client can't keep the destructor
            // waiting.
            if (::poll(p, 2, 20) <= 0) continue;
            std::uint8_t buffer[2048];
            sockaddr_in peer{};
            socklen_t n = sizeof peer;
            const ssize_t got = ::recvfrom(p[0].revents ? fd_ : other_, buffer, sizeof buffer, 0,
                                           reinterpret_cast<sockaddr*>(&peer), &n);
            // A failed receive gives -1, taken as an empty datagram, which doesn't decode and is
            // skipped.
            auto m = decodeDatagram(std::span(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0))));
            if (!m) continue;
            // The count starts at 1 and leaves out datagrams that don't decode.
            for (const Out& o : script_(*m.value, ++requests))
                ::sendto(o.from == Out::OtherPort ? other_ : o.from == Out::OtherAddress ? elsewhere_ : fd_, o.bytes.data(), o.bytes.size(), 0,
                         reinterpret_cast<sockaddr*>(&peer), sizeof peer);
        }
    }
    Script script_;
    int fd_ = -1, other_ = -1, elsewhere_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

inline Bytes iAm(std::uint32_t instance) {
    Message m;
    m.type = PduType::UnconfirmedRequest;
    m.service = service::kIAm;
    m.body = encodeIAm({instance});
    return encodeDatagram(m);
}

inline Message replyTo(const Message& request, PduType type) {
    Message m;
    m.type = type;
    m.invokeId = request.invokeId;
    m.service = request.service;
    return m;
}

// The request must hold a ReadProperty body. Whatever property it asks for gets the name, except
// the protocol revision, which gets 14. A nonzero `invokeOffset` spoils the invoke id, wrapping at
// 8 bits: 255 with offset 1 gives 0.
inline Bytes nameAnswer(const Message& request, const std::string& name, std::uint8_t invokeOffset = 0) {
    Message m = replyTo(request, PduType::ComplexAck);
    m.invokeId = static_cast<std::uint8_t>(m.invokeId + invokeOffset);
    auto r = decodeReadProperty(request.body);
    Value v = CharString{name, 0};
    if (r.value->property == property::kProtocolRevision) v = std::uint32_t{14};
    m.body = encodeReadPropertyAck({*r.value, v});
    return encodeDatagram(m);
}

// A device that tells the truth: instance 4100 named "hall-east".
inline std::vector<ScriptedDevice::Out> truthful(const Message& request, int) {
    return {{request.type == PduType::UnconfirmedRequest ? iAm(4100) : nameAnswer(request, "hall-east")}};
}

} // namespace telvari::bacnet::testing
