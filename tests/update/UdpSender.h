/*
 * Gives a `BootSender` a real socket: each request made through `sender` becomes one send and at
 * most one receive on a loopback port. A failed send, three seconds of silence or a receive error
 * all come back as no answer.
 */
#pragma once

#include "BootSender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A UDP socket of the test's own, talking to the simulator like a second updater would.
class UdpSender {
public:
    explicit UdpSender(int port) : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        // The function keeps `this`, so the object has to stay where it was built for as long as
        // `sender` is used.
        sender.transport = [this](const BootSender::Datagram& d) { return exchange(d); };
    }
    ~UdpSender() { ::close(fd_); }
    std::optional<BootSender::Datagram> exchange(const BootSender::Datagram& d) {
        if (::send(fd_, d.data(), d.size(), 0) != static_cast<ssize_t>(d.size())) return std::nullopt;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 3000) <= 0) return std::nullopt;
        BootSender::Datagram answer(2048);
        const ssize_t n = ::recv(fd_, answer.data(), answer.size(), 0);
        if (n <= 0) return std::nullopt;
        answer.resize(static_cast<std::size_t>(n));
        return answer;
    }
    BootSender sender;
    bool connected = false;

private:
    int fd_;
};

