#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtPlugin>

class QUrl;

namespace telvari::gui {

// One HTTP GET, from the library that carries the network code: the configurator loads it
// only when it first asks the version server, so a start without a check never maps the
// network libraries.
class HttpGet {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct Limits {
        int connectMs;      // to connect and send the request
        int readMs;         // longest silence of the server while it answers
        qint64 maxBodyBytes; // read no further; the body is cut there
    };

    virtual ~HttpGet() = default;

    // Sends the request with exactly `headers` beside what HTTP/1.1 needs, and waits in a
    // local event loop (the whole exchange ends after both limits together). True with the
    // body, cut to the limit, for a 2xx answer; false on every failure.
    virtual bool get(const QUrl& url, const Headers& headers, const Limits& limits, QByteArray* body) = 0;
};

} // namespace telvari::gui

#define TELVARI_HTTP_GET_IID "telvari.HttpGet/1"
Q_DECLARE_INTERFACE(telvari::gui::HttpGet, TELVARI_HTTP_GET_IID)
