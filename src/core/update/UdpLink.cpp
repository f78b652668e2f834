#include "update/UdpLink.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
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
    arrived_.clear();
    mayHoldMore_ = true;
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

Status UdpLink::sendBurst(std::span<const std::span<const std::uint8_t>> datagrams) {
    if (fd_ < 0) return Status::failure("not connected");
    std::vector<iovec> parts(datagrams.size());
    std::vector<mmsghdr> messages(datagrams.size());
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        parts[i] = {const_cast<std::uint8_t*>(datagrams[i].data()), datagrams[i].size()};
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    // As in send: a refusal reported for an earlier datagram is passed over; a second one
    // leaves the rest as lost.
    for (std::size_t sent = 0, attempts = 0; sent < messages.size();) {
        const int n = ::sendmmsg(fd_, messages.data() + sent, static_cast<unsigned>(messages.size() - sent), 0);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno != ECONNREFUSED && errno != EINTR) return systemError("sending", errno);
        if (++attempts == 2) break;
    }
    return {};
}

void UdpLink::takeArrived() {
    constexpr std::size_t kAtOnce = 16, kRoom = boot::kMaxDatagram + 64;
    buffer_.resize(kAtOnce * kRoom);
    std::array<iovec, kAtOnce> parts{};
    std::array<mmsghdr, kAtOnce> messages{};
    for (std::size_t i = 0; i < kAtOnce; ++i) {
        parts[i] = {buffer_.data() + i * kRoom, kRoom};
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    // A refusal (nobody listens on that port) fails the call and says no more than silence.
    const int n = ::recvmmsg(fd_, messages.data(), kAtOnce, MSG_DONTWAIT, nullptr);
    // Fewer than asked for: the socket is empty, and only a poll says when it is not.
    mayHoldMore_ = n == static_cast<int>(kAtOnce);
    for (int i = 0; i < n; ++i) {
        const auto at = buffer_.begin() + static_cast<std::ptrdiff_t>(i * kRoom);
        arrived_.emplace_back(at, at + messages[i].msg_len);
    }
}

std::optional<std::vector<std::uint8_t>> UdpLink::receive(int timeoutMs) {
    if (fd_ < 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // What has arrived is taken without waiting; a window's answers come in bursts.
        if (arrived_.empty() && mayHoldMore_) takeArrived();
        if (!arrived_.empty()) {
            std::vector<std::uint8_t> datagram = std::move(arrived_.front());
            arrived_.pop_front();
            return datagram;
        }
        // After a refusal the try's time-out is waited out all the same, so that every try
        // takes its announced time.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        mayHoldMore_ = true;
    }
}

} // namespace telvari::update
