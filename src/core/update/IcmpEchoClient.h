#pragma once

#include "update/Probe.h"

#include <array>
#include <cstdint>
#include <netinet/in.h>
#include <vector>

namespace telvari::update {

// The system's two ways to send ICMP echo requests: a datagram ICMP socket, open to the groups
// that net.ipv4.ping_group_range names, and a raw socket, which needs CAP_NET_RAW.
enum class IcmpSocketKind { Datagram, Raw };

// An echo client on an ICMP socket: 1024-byte requests with sequence number 0, IPv4 only.
// A reply is matched by its source address and payload, not by the identifier, which the
// kernel replaces on datagram sockets; each request carries its own payload, so a late reply
// to an earlier one is never taken for the current one.
class IcmpEchoClient final : public EchoClient {
public:
    static constexpr std::size_t kPacketSize = 1024; // ICMP header and data

    // The kinds are tried in this order when opening.
    explicit IcmpEchoClient(std::vector<IcmpSocketKind> kinds = {IcmpSocketKind::Datagram, IcmpSocketKind::Raw});
    ~IcmpEchoClient() override;
    IcmpEchoClient(const IcmpEchoClient&) = delete;
    IcmpEchoClient& operator=(const IcmpEchoClient&) = delete;

    std::optional<OpenFailure> open() override;
    Status send(const std::string& host) override;
    std::size_t receive() override;
    void close() override;

    // The kind of the open socket.
    std::optional<IcmpSocketKind> kind() const { return kind_; }

private:
    std::vector<IcmpSocketKind> kinds_;
    std::optional<IcmpSocketKind> kind_;
    int fd_ = -1;
    std::uint16_t identifier_ = 0;
    std::uint64_t token_ = 0;
    std::uint32_t requestNumber_ = 0;
    in_addr target_{};
    bool awaiting_ = false;
    std::array<std::uint8_t, kPacketSize> request_{};
};

// The address of a host text: a dotted IPv4 address, or a name, which is resolved. A text of
// digits and dots only is never looked up as a name.
Status resolveIpv4(const std::string& host, in_addr& address);

} // namespace telvari::update
