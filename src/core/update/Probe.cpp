#include "update/Probe.h"

#include "update/IcmpEchoClient.h"

#include <arpa/inet.h>

namespace telvari::update {

void Probe::PingReply(std::size_t bytesReceived) { pingRes_ = bytesReceived > 0 ? 1 : 2; }

bool Probe::pause() {
    if (clock_.pause(kStepMs)) return true;
    cancelled_ = true;
    return false;
}

bool Probe::Send_Ping(const std::string& host) {
    pingRes_ = 0;
    requests_ = 0;
    cancelled_ = false;
    openFailure_.reset();
    error_.reset();
    address_.clear();
    if ((openFailure_ = client_.open())) return false;
    struct Closer {
        EchoClient& client;
        ~Closer() { client.close(); }
    } closer{client_};

    // One look-up: a name that the name service answered differently later could send the
    // update to another host than the one that answered the probe.
    in_addr resolved{};
    if (Status s = resolveIpv4(host, resolved); !s) {
        error_ = s.error();
        return false;
    }
    char dotted[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &resolved, dotted, sizeof dotted);
    address_ = dotted;

    const std::int64_t t0 = clock_.nowMs();
    int answers = 0;
    do {
        const std::int64_t t1 = clock_.nowMs();
        if (Status s = client_.send(address_); !s) {
            error_ = s.error();
            return false;
        }
        ++requests_;
        // The reply, or the end of its time-out, is awaited in steps, so that the window
        // keeps painting; either raises the reply event.
        for (;;) {
            if (const std::size_t bytes = client_.receive()) {
                PingReply(bytes);
                break;
            }
            if (clock_.nowMs() - t1 > kReceiveTimeoutMs) {
                PingReply(0);
                break;
            }
            if (!pause()) return false;
        }
        // The reply event has set ping_res, so the wait after each request is one step.
        if (!pause()) return false;
        if (pingRes_ == 1) ++answers;
    } while (answers < kAnswersWanted && clock_.nowMs() - t0 <= kLimitMs);
    return pingRes_ == 1;
}

} // namespace telvari::update
