/*
 * Sends Who-Is and ReadProperty requests over one UDP socket and waits for the matching answer.
 * open must succeed before either request. Both requests work alike: encode once, send, then take
 * datagrams from receive until one matches or the deadline passes, and send again while tries
 * remain. Datagrams that do not match go to setAside, whose count and last text each request
 * resets and noAnswer adds to its message. The socket, the invoke id and these counters are shared
 * without locking, so one client serves one request at a time.
 */
#include "bacnet/BacnetClient.h"

#include "common/ValueChecks.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace telvari::bacnet {
namespace {

// The steady clock keeps deadlines right when the system time is changed during a wait.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::string endpointText(const Endpoint& e) {
    return std::to_string(e.address >> 24) + "." + std::to_string((e.address >> 16) & 0xFF) + "." +
           std::to_string((e.address >> 8) & 0xFF) + "." + std::to_string(e.address & 0xFF) + ":" +
           std::to_string(e.port);
}

// On success address is in host order, as Endpoint expects. It may also be overwritten when the
// result is false, so use it only after true.
bool parseUnicastAddress(const std::string& text, std::uint32_t& address, std::string& why) {
    std::array<std::string, 4> parts;
    // Only digits: a part such as "+1" or " 1" is not what a person means by an address.
    const bool digitsOnly = !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos;
    if (!digitsOnly || !Split_IP_Address(text, parts)) {
        why = "\"" + text + "\" is not an IPv4 address of four dotted numbers from 0 to 255";
        return false;
    }
    address = 0;
    for (const std::string& p : parts) address = address << 8 | static_cast<std::uint32_t>(std::stoi(p));
    if (address == 0 || address == 0xFFFFFFFF || (address >> 28) == 0xE) {
        why = "\"" + text + "\" is not the address of a single device (broadcast, multicast or unspecified)";
        return false;
    }
    return true;
}

Client::Client(ClientSettings settings) : settings_(settings) {
    std::random_device random;
    // Only the low byte is kept. A random start makes it less likely that a late answer meant for
    // an earlier client carries the id of a new request.
    nextInvokeId_ = static_cast<std::uint8_t>(random());
}

Client::~Client() {
    if (fd_ >= 0) ::close(fd_);
}

Status Client::open(std::uint32_t localAddress) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return Status::failure(std::string("no UDP socket: ") + std::strerror(errno));
    // No SO_BROADCAST: the system itself refuses to send this socket's datagrams to a
    // broadcast address.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(localAddress);
    socklen_t size = sizeof local;
    // The port in local is still 0, so bind picks a free one and getsockname reads it back for
    // localPort. On failure fd_ stays set and the destructor closes it.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return Status::failure(std::string("cannot open a UDP port: ") + std::strerror(errno));
    localPort_ = ntohs(local.sin_port);
    return {};
}

bool Client::send(const Endpoint& to, const std::vector<std::uint8_t>& datagram, std::string& why) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(to.address);
    peer.sin_port = htons(to.port);
    if (::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer) ==
        static_cast<ssize_t>(datagram.size()))
        return true;
    why = "cannot send to " + endpointText(to) + ": " + std::strerror(errno);
    return false;
}

// The deadline is a fixed point in time, not a length, so callers can call again after an unwanted
// datagram without making the wait longer.
bool Client::receive(std::int64_t deadlineMs, Received& out) {
    std::uint8_t buffer[kMaxDatagram + 1];
    for (;;) {
        const std::int64_t left = deadlineMs - nowMs();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        // A signal cut the poll short; the loop works out the remaining time afresh before waiting
        // again.
        if (ready < 0 && errno == EINTR) continue;
        // 0 means the time ran out. Any other poll error also ends the wait and looks the same to
        // the caller.
        if (ready <= 0) return false;
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        // MSG_TRUNC gives the datagram's real length, so an oversized one is told apart.
        const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, MSG_TRUNC | MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&peer), &size);
        // MSG_DONTWAIT also leads here when poll announced a datagram that can no longer be read;
        // a blocking call could then outlast the deadline.
        if (n < 0) continue; // an ICMP error from an earlier send surfaces here; keep waiting
        out.from = {ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port)};
        // Must come before the copy below: with MSG_TRUNC, n can be larger than the buffer, and
        // buffer + n would then point past its end.
        if (static_cast<std::size_t>(n) > kMaxDatagram) {
            setAside("a datagram of " + std::to_string(n) + " bytes from " + endpointText(out.from) +
                     " is too long for BACnet/IP");
            continue;
        }
        out.bytes.assign(buffer, buffer + n);
        return true;
    }
}

void Client::setAside(const std::string& why) {
    ++ignored_;
    lastIgnored_ = why;
}

// With the default settings the text ends in "in 3 tries of 2000 ms", as retries counts only the
// tries after the first.
std::string Client::noAnswer(const std::string& what, const Endpoint& to) const {
    std::string s = "no " + what + " from " + endpointText(to) + " in " + std::to_string(settings_.retries + 1) +
                    (settings_.retries ? " tries" : " try") + " of " + std::to_string(settings_.timeoutMs) + " ms";
    if (ignored_ > 0)
        s += "; " + std::to_string(ignored_) + " other datagram" + (ignored_ == 1 ? "" : "s") +
             " set aside, the last: " + lastIgnored_;
    return s;
}

// Returns Refused only when sending fails, and then without using up the remaining tries. With the
// default settings an absent device takes about 3 * 2000 ms to give NoAnswer.
Outcome Client::whoIs(const Endpoint& to, std::uint32_t instance, Found& found, std::string& why) {
    ignored_ = 0;
    lastIgnored_.clear();
    Message request;
    request.type = PduType::UnconfirmedRequest;
    request.service = service::kWhoIs;
    // The lowest and highest instance are the same, so only the one device is asked to answer.
    request.body = encodeWhoIs({instance, instance});
    const auto datagram = encodeDatagram(request);
    for (int attempt = 0; attempt <= settings_.retries; ++attempt) {
        if (!send(to, datagram, why)) return Outcome::Refused;
        const std::int64_t deadline = nowMs() + settings_.timeoutMs;
        for (Received r; receive(deadline, r);) {
            const std::string from = " from " + endpointText(r.from);
            // Compares the address alone, since the I-Am may come from another port. found.from
            // keeps the port it really came from, which matters because readProperty compares the
            // port too.
            if (r.from.address != to.address) {
                setAside("a datagram" + from + ", not the address asked");
                continue;
            }
            auto m = decodeDatagram(r.bytes);
            if (!m) {
                setAside(m.error + from);
                continue;
            }
            if (m.value->type != PduType::UnconfirmedRequest || m.value->service != service::kIAm) {
                setAside("a message other than I-Am" + from);
                continue;
            }
            auto iAm = decodeIAm(m.value->body);
            if (!iAm) {
                setAside("an I-Am that cannot be read" + from + ": " + iAm.error);
                continue;
            }
            if (iAm.value->instance != instance) {
                setAside("an I-Am for device " + std::to_string(iAm.value->instance) + from + ", not " +
                         std::to_string(instance));
                continue;
            }
            // Tested after the instance, so this text is set aside only for an I-Am that names the
            // very device asked for.
            if (m.value->sourceNetwork) {
                setAside("an I-Am" + from + " routed from network " + std::to_string(*m.value->sourceNetwork) +
                         " (devices behind a router are not checked)");
                continue;
            }
            found = {r.from, *iAm.value};
            return Outcome::Answered;
        }
    }
    why = noAnswer("I-Am for device " + std::to_string(instance), to);
    return Outcome::NoAnswer;
}

// Once an answer from the device carries the right invoke id and service, it settles the request:
// if unusable it gives Refused with the reason in why, and no further try is made. value is
// written only for Answered.
Outcome Client::readProperty(const Endpoint& device, const ObjectId& object, std::uint32_t property, Value& value,
                             std::string& why) {
    ignored_ = 0;
    lastIgnored_.clear();
    // Each request takes a new id, and the 8-bit counter goes from 255 back to 0.
    const std::uint8_t invokeId = nextInvokeId_++;
    Message request;
    request.type = PduType::ConfirmedRequest;
    request.expectingReply = true;
    request.invokeId = invokeId;
    request.service = service::kReadProperty;
    request.segmentedAccepted = false; // answers in segments are not taken
    request.maxApduCode = 5;
    request.body = encodeReadProperty({object, property, std::nullopt});
    const auto datagram = encodeDatagram(request);
    // A retry is the same request with the same invoke id, so a late answer to the first
    // try still counts.
    for (int attempt = 0; attempt <= settings_.retries; ++attempt) {
        if (!send(device, datagram, why)) return Outcome::Refused;
        const std::int64_t deadline = nowMs() + settings_.timeoutMs;
        for (Received r; receive(deadline, r);) {
            const std::string from = " from " + endpointText(r.from);
            // Unlike whoIs, this compares address and port together, so an answer sent from
            // another port is set aside.
            if (r.from != device) {
                setAside("a datagram" + from + ", not the device at " + endpointText(device));
                continue;
            }
            auto decoded = decodeDatagram(r.bytes);
            if (!decoded) {
                setAside(decoded.error + from);
                continue;
            }
            const Message& m = *decoded.value;
            const bool answer = m.type == PduType::ComplexAck || m.type == PduType::SimpleAck ||
                                m.type == PduType::Error || m.type == PduType::Reject || m.type == PduType::Abort;
            if (!answer) {
                setAside("a message that is no answer" + from);
                continue;
            }
            // Keeps out late answers to earlier requests: if the request with id 7 timed out, its
            // answer may still arrive while id 8 is waiting.
            if (m.invokeId != invokeId) {
                setAside("an answer with invoke id " + std::to_string(m.invokeId) + from + ", not " +
                         std::to_string(invokeId));
                continue;
            }
            // Reject and Abort are handled before the service test because in BACnet they carry a
            // reason but no service choice.
            if (m.type == PduType::Reject) {
                why = rejectText(m.reason);
                return Outcome::Refused;
            }
            if (m.type == PduType::Abort) {
                why = abortText(m.reason);
                return Outcome::Refused;
            }
            if (m.service != service::kReadProperty) {
                setAside("an answer to another service" + from);
                continue;
            }
            if (m.type == PduType::Error) {
                auto e = decodeError(m.body);
                why = e ? errorText(*e.value) : "an error that cannot be read: " + e.error;
                return Outcome::Refused;
            }
            if (m.type == PduType::SimpleAck) {
                why = "a simple acknowledgement where a value was due";
                return Outcome::Refused;
            }
            if (m.segmented) {
                // Tell the device to stop sending the rest.
                Message abort;
                abort.type = PduType::Abort;
                abort.invokeId = invokeId;
                abort.reason = abortreason::kSegmentationNotSupported;
                // The request ends as Refused whether or not the abort could be sent, so its send
                // error is dropped.
                std::string ignoredWhy;
                send(device, encodeDatagram(abort), ignoredWhy);
                why = "the device answered in segments, which this check does not take";
                return Outcome::Refused;
            }
            auto ack = decodeReadPropertyAck(m.body);
            if (!ack) {
                why = "an answer that cannot be read: " + ack.error;
                return Outcome::Refused;
            }
            // The invoke id matched, yet the content must name what was asked for too; otherwise a
            // wrong value would be passed on as the answer.
            if (ack.value->request.object != object || ack.value->request.property != property) {
                why = "an answer for another object or property";
                return Outcome::Refused;
            }
            value = ack.value->value;
            return Outcome::Answered;
        }
    }
    why = noAnswer("answer to ReadProperty", device);
    return Outcome::NoAnswer;
}

} // namespace telvari::bacnet
