/*
 * Sends ICMP echo requests over IPv4 and recognises their replies on a non-blocking socket. open
 * takes the first socket kind the system grants, send resolves the host and puts one request under
 * way, and receive is to be called until it reports the reply. The request bytes, the target
 * address and awaiting_ link the two: send stores them, and receive compares incoming messages
 * with them. One request at most is awaited, so a new send gives up the previous one.
 */
#include "update/IcmpEchoClient.h"

#include "common/IntConv.h"
#include "common/ValueChecks.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace telvari::update {
namespace {

constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kEchoReply = 0;
constexpr std::size_t kHeaderSize = 8;

// The Internet checksum: adds big-endian 16-bit words, folds the carries back in and inverts. The
// words 0x0800 and 0xFFFF sum to 0x107FF, fold to 0x0800 and give 0xF7FF. The packet's checksum
// field must be zero while this runs.
std::uint16_t checksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero.
    if (size % 2) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::string systemError(const std::string& what, int err) { return what + ": " + std::strerror(err); }

bool hasLetter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

} // namespace

Status resolveIpv4(const std::string& host, in_addr& address) {
    std::array<std::string, 4> parts;
    if (Split_IP_Address(host, parts)) {
        std::uint32_t value = 0;
        for (const std::string& part : parts) value = value << 8 | static_cast<std::uint32_t>(strToIntDef(part, 0));
        address.s_addr = htonl(value);
        return {};
    }
    // Host names always hold a letter; anything else is a mistyped address and is not
    // handed to the name service.
    if (!hasLetter(host)) return Status::failure("\"" + host + "\" is not an IPv4 address");
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing each address once for every type.
    hints.ai_socktype = SOCK_RAW;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found); rc != 0 || !found)
        return Status::failure("\"" + host + "\" cannot be resolved: " + ::gai_strerror(rc));
    // Uses the first address found and copies it before the list is freed. The cast is valid
    // because the hints ask for AF_INET only.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return {};
}

// The random identifier and token set this client's requests apart from those of other clients and
// programs on the host.
IcmpEchoClient::IcmpEchoClient(std::vector<IcmpSocketKind> kinds) : kinds_(std::move(kinds)) {
    std::random_device random;
    identifier_ = static_cast<std::uint16_t>(random());
    token_ = static_cast<std::uint64_t>(random()) << 32 | random();
}

IcmpEchoClient::~IcmpEchoClient() { close(); }

// Tries the kinds in the order given and returns nothing on success. Otherwise the reasons of all
// attempts are joined, and notPermitted stays true only if every attempt failed for lack of
// permission.
std::optional<OpenFailure> IcmpEchoClient::open() {
    close();
    OpenFailure failure{true, {}};
    for (const IcmpSocketKind kind : kinds_) {
        const bool datagram = kind == IcmpSocketKind::Datagram;
        fd_ = ::socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_RAW) | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd_ >= 0) {
            kind_ = kind;
            return std::nullopt;
        }
        const int err = errno;
        if (err != EACCES && err != EPERM) failure.notPermitted = false;
        if (!failure.reason.empty()) failure.reason += "; ";
        failure.reason += systemError(datagram ? "ICMP datagram socket" : "raw ICMP socket", err);
    }
    // With no kinds the loop never ran and notPermitted would still be true, so the failure is
    // replaced.
    if (kinds_.empty()) failure = {false, "no ICMP socket kind to try"};
    return failure;
}

// May be called repeatedly or without an open socket; open and the destructor both rely on that.
void IcmpEchoClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    kind_.reset();
    awaiting_ = false;
}

Status IcmpEchoClient::send(const std::string& host) {
    // Cleared first, so that a send that fails on the way leaves no request awaited, and so that
    // the draining call to receive below accepts nothing.
    awaiting_ = false;
    if (fd_ < 0) return Status::failure("The ICMP socket is not open");
    if (Status s = resolveIpv4(host, target_); !s) return s;

    // Header: type, code, checksum, identifier, sequence number 0. Data: the client's token,
    // the request's number, then a fill pattern.
    ++requestNumber_;
    // Also zeroes the checksum field left from the previous request, which would otherwise spoil
    // the new sum.
    request_.fill(0);
    request_[0] = kEchoRequest;
    request_[4] = static_cast<std::uint8_t>(identifier_ >> 8);
    request_[5] = static_cast<std::uint8_t>(identifier_);
    // Token and number are copied in host byte order, which is enough because a reply returns the
    // data unchanged and it is compared only with this buffer.
    std::memcpy(&request_[kHeaderSize], &token_, sizeof token_);
    std::memcpy(&request_[kHeaderSize + sizeof token_], &requestNumber_, sizeof requestNumber_);
    for (std::size_t i = kHeaderSize + sizeof token_ + sizeof requestNumber_; i < kPacketSize; ++i)
        request_[i] = static_cast<std::uint8_t>('a' + i % 26);
    // The kernel fills in the checksum itself on datagram sockets.
    const std::uint16_t sum = checksum(request_.data(), request_.size());
    // High byte first, matching the way checksum reads its words.
    request_[2] = static_cast<std::uint8_t>(sum >> 8);
    request_[3] = static_cast<std::uint8_t>(sum);

    // Drops what is queued: nothing is awaited yet, so late replies to earlier requests go.
    receive();

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target_;
    ssize_t sent;
    do {
        sent = ::sendto(fd_, request_.data(), request_.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) return Status::failure(systemError("Cannot send an echo request to \"" + host + "\"", errno));
    // Setting this after sending loses nothing: a quick reply waits in the socket's queue until
    // receive is called.
    awaiting_ = true;
    return {};
}

// Never waits. It discards foreign messages until it meets the awaited reply, whose ICMP size it
// returns, or until the queue is empty, when it returns 0.
std::size_t IcmpEchoClient::receive() {
    if (fd_ < 0) return 0;
    std::array<std::uint8_t, 4096> buffer;
    for (;;) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t got = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (got < 0) {
            if (errno == EINTR) continue;
            return 0; // nothing queued, or an error report that is no reply
        }
        std::size_t offset = 0;
        if (kind_ == IcmpSocketKind::Raw) {
            // Raw sockets deliver the IP header too, and every ICMP message the host receives.
            if (got < 20) continue;
            // The low four bits give the IP header's length in 32-bit words: a first byte of 0x45
            // means 5 * 4 = 20 bytes.
            offset = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
        }
        // The minimum keeps the subtraction from wrapping when the stated header is longer than
        // the message: 40 bytes received with a 60-byte header give size 0. The size test below
        // then fails before icmp is read.
        const std::size_t size = static_cast<std::size_t>(got) - std::min(offset, static_cast<std::size_t>(got));
        const std::uint8_t* icmp = buffer.data() + offset;
        if (!awaiting_ || from.sin_addr.s_addr != target_.s_addr || size != kPacketSize || icmp[0] != kEchoReply ||
            icmp[1] != 0)
            continue;
        // The data holds the token and the request's number, so a late reply to an earlier request
        // does not match. The identifier is left out of the comparison because Linux puts its own
        // into requests sent on datagram sockets.
        if (std::memcmp(icmp + kHeaderSize, request_.data() + kHeaderSize, kPacketSize - kHeaderSize) != 0) continue;
        // A duplicate of the same reply is ignored from now on.
        awaiting_ = false;
        return size;
    }
}

} // namespace telvari::update
