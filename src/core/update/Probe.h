#pragma once

#include "common/Status.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace telvari::update {

// Why no echo request could be sent at all.
struct OpenFailure {
    // The system allows this program neither kind of ICMP socket.
    bool notPermitted = false;
    std::string reason;
};

// Sends ICMP echo requests and picks up their replies, one request at a time.
class EchoClient {
public:
    virtual ~EchoClient() = default;
    // Gets ready to send.
    virtual std::optional<OpenFailure> open() = 0;
    // Sends one echo request with sequence number 0 to `host` (a dotted address, or a name).
    // Fails when the host text cannot be used or the request cannot be sent.
    virtual Status send(const std::string& host) = 0;
    // The size of the reply to the last request once it has come, 0 while it has not.
    // Never blocks.
    virtual std::size_t receive() = 0;
    virtual void close() = 0;
};

// The probe's sense of time.
class ProbeClock {
public:
    virtual ~ProbeClock() = default;
    // A millisecond tick count.
    virtual std::int64_t nowMs() = 0;
    // Pauses for `ms` milliseconds, letting the window repaint. False asks the probe to stop.
    virtual bool pause(int ms) = 0;
};

// Probes the converter: echo requests for at most about 5 s, until two have been answered.
class Probe {
public:
    static constexpr int kReceiveTimeoutMs = 400;
    static constexpr int kLimitMs = 5000;
    static constexpr int kStepMs = 10;
    static constexpr int kAnswersWanted = 2;

    Probe(EchoClient& client, ProbeClock& clock) : client_(client), clock_(clock) {}

    // True exactly when the last echo request was answered with data. A name is resolved
    // once, before the first request; every request goes to that address.
    bool Send_Ping(const std::string& host);
    // The dotted address the last probe sent to; empty when it sent nothing.
    const std::string& address() const { return address_; }
    // The reply event of one request: `bytesReceived` is 0 when its time-out passed.
    void PingReply(std::size_t bytesReceived);

    // 0: no reply event yet; 1: the last request was answered with data; 2: it timed out.
    int ping_res() const { return pingRes_; }
    // Set when the last probe could not send at all.
    const std::optional<OpenFailure>& openFailure() const { return openFailure_; }
    // Set when the last probe ended on an error (an unusable host text, a failed send).
    const std::optional<std::string>& error() const { return error_; }
    // True when the last probe was stopped through the clock.
    bool cancelled() const { return cancelled_; }
    int requestsSent() const { return requests_; }

private:
    bool pause();

    EchoClient& client_;
    ProbeClock& clock_;
    int pingRes_ = 0;
    int requests_ = 0;
    bool cancelled_ = false;
    std::optional<OpenFailure> openFailure_;
    std::optional<std::string> error_;
    std::string address_;
};

} // namespace telvari::update
