#pragma once

#include "update/Updater.h"

#include <deque>

namespace telvari::update {

// A UDP socket connected to the one peer it talks to, so that the system passes on only
// that peer's datagrams.
class UdpLink final : public DatagramLink {
public:
    UdpLink() = default;
    ~UdpLink() override;
    UdpLink(const UdpLink&) = delete;
    UdpLink& operator=(const UdpLink&) = delete;

    Status connect(const Ipv4& address, std::uint16_t port) override;
    Status send(std::span<const std::uint8_t> datagram) override;
    Status sendBurst(std::span<const std::span<const std::uint8_t>> datagrams) override;
    std::optional<std::vector<std::uint8_t>> receive(int timeoutMs) override;

private:
    // Takes what has arrived, several datagrams a call, without waiting.
    void takeArrived();

    int fd_ = -1;
    std::deque<std::vector<std::uint8_t>> arrived_;
    std::vector<std::uint8_t> buffer_; // room for the datagrams of one take
    bool mayHoldMore_ = true;          // the last take did not empty the socket, or a poll saw more
};

} // namespace telvari::update
