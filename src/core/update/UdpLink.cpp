#include "update/UdpLink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace telvari::update {
namespace {

Status systemError(const std::string& what, int error) {
    return Status::failure(what + ": " + std::strerror(error));
}

} // namespace

UdpLink::~UdpLink() {
    if (fd_ >= 0) ::close(fd_);
}

Status UdpLink::connect(const Ipv4& address, std::uint16_t port) {
    // A fresh socket per peer: nothing queued for an earlier one is read as an answer.
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return systemError("UDP socket", errno);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    std::memcpy(&peer.sin_addr, address.data(), 4);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0)
        return systemError("connecting to " + formatIpv4(address) + " port " + std::to_string(port), errno);
    return {};
}

Status UdpLink::send(std::span<const std::uint8_t> datagram) {
    if (fd_ < 0) return Status::failure("not connected");
    // A refused earlier datagram (nobody listening) is reported on a later call; it says no
    // more than a lost one, so it is sent again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::send(fd_, datagram.data(), datagram.size(), 0) == static_cast<ssize_t>(datagram.size()))
            return {};
        if (errno != ECONNREFUSED && errno != EINTR) return systemError("sending", errno);
    }
    return {};
}

std::optional<std::vector<std::uint8_t>> UdpLink::receive(int timeoutMs) {
    if (fd_ < 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::uint8_t> buffer(boot::kMaxDatagram + 64);
    for (;;) {
        // What has arrived is taken without waiting; a window's answers come in bursts.
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n >= 0) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        // A refusal (nobody listens on that port) says no more than silence: the try's
        // time-out is waited out all the same, so that every try takes its announced time.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
    }
}

} // namespace telvari::update
