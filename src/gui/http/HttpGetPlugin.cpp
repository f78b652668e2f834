// The network half of the version check, built as a library of its own that the
// configurator opens on demand: Qt Network and what it pulls in (TLS, proxies, host name
// lookup) stay out of the process until the first check.
#include "app/HttpGet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>

namespace telvari::gui {

class HttpGetPlugin final : public QObject, public HttpGet {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TELVARI_HTTP_GET_IID)
    Q_INTERFACES(telvari::gui::HttpGet)

public:
    HttpGetPlugin() {
        // Straight to the server; no proxy of the environment takes part.
        http_.setProxy(QNetworkProxy::NoProxy);
    }

    bool get(const QUrl& url, const Headers& headers, const Limits& limits, QByteArray* body) override {
        QNetworkRequest request(url);
        // Qt speaks HTTP/1.1 at the least; every server that answers 1.0 answers that too.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // The manager has no cache, so the default load control asks for none and sends no
        // no-cache headers (AlwaysNetwork would).
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);

        QNetworkReply* reply = http_.get(request);
        // Qt stops reading from the socket once this much waits unread.
        reply->setReadBufferSize(limits.maxBodyBytes);
        QEventLoop loop;
        QTimer silence;
        silence.setSingleShot(true);
        QTimer deadline;
        deadline.setSingleShot(true);
        bool failed = false;
        bool full = false;
        QByteArray taken;
        const auto giveUp = [&] {
            failed = true;
            reply->abort();
        };
        // Until the request is out, the connect limit runs; then each silence of the server
        // may last the read limit, and the whole exchange both limits together.
        connect(&silence, &QTimer::timeout, &loop, giveUp);
        connect(&deadline, &QTimer::timeout, &loop, giveUp);
        connect(reply, &QNetworkReply::requestSent, &loop, [&] { silence.start(limits.readMs); });
        connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            silence.start(limits.readMs);
            if (reply->bytesAvailable() < limits.maxBodyBytes) return;
            // The longest answer worth reading has come; the rest is never fetched.
            taken = reply->read(limits.maxBodyBytes);
            full = true;
            loop.quit();
        });
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        silence.start(limits.connectMs);
        deadline.start(limits.connectMs + limits.readMs);
        if (!reply->isFinished()) loop.exec();
        silence.stop();
        deadline.stop();

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The wait also ends when the program quits; the question is then given up.
        const bool answered = full || (reply->isFinished() && reply->error() == QNetworkReply::NoError);
        const bool ok = !failed && answered && status >= 200 && status < 300;
        if (ok && !full) taken = reply->read(limits.maxBodyBytes);
        if (!reply->isFinished()) reply->abort();
        reply->deleteLater();
        if (ok) *body = taken;
        return ok;
    }

private:
    QNetworkAccessManager http_;
};

} // namespace telvari::gui

#include "HttpGetPlugin.moc"
