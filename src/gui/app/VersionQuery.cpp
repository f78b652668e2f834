#include "app/VersionQuery.h"

#include "app/BuildConfig.h"
#include "app/Product.h"
#include "app/VersionCheck.h"
#include "common/DropUserInput.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace telvari::gui {
namespace {

// The answer is one short line; anything far longer is not the version server speaking.
constexpr qint64 kMaxAnswerBytes = 4096;

} // namespace

VersionQuery::VersionQuery(QObject* parent)
    : QObject(parent), http_(new QNetworkAccessManager(this)), server_(QString::fromLatin1(build::kVersionUrl)) {
    setObjectName(QStringLiteral("HTTP1"));
    // Straight to the server, as the question has always gone; no proxy of the
    // environment takes part.
    http_->setProxy(QNetworkProxy::NoProxy);
}

void VersionQuery::setTimeouts(int connectMs, int readMs) {
    connectMs_ = connectMs;
    readMs_ = readMs;
}

QUrl VersionQuery::requestUrl() const {
    return server_.resolved(QUrl(QString::fromStdString(versionQueryTarget())));
}

std::optional<std::string> VersionQuery::fetch() {
    if (pending_) return std::nullopt;
    pending_ = true;

    QNetworkRequest request(requestUrl());
    // Qt speaks HTTP/1.1 at the least; every server that answers 1.0 answers that too.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");

    QNetworkReply* reply = http_->get(request);
    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    bool tooLong = false;
    const auto giveUp = [&](bool* why) {
        *why = true;
        reply->abort();
    };
    // Until the request is out, the connect limit runs; then each silence of the server
    // may last the read limit, and the whole exchange both limits together.
    connect(&silence, &QTimer::timeout, &loop, [&] { giveUp(&timedOut); });
    connect(&deadline, &QTimer::timeout, &loop, [&] { giveUp(&timedOut); });
    connect(reply, &QNetworkReply::requestSent, &loop, [&] { silence.start(readMs_); });
    connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > kMaxAnswerBytes) return giveUp(&tooLong);
        silence.start(readMs_);
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    silence.start(connectMs_);
    deadline.start(connectMs_ + readMs_);
    if (!reply->isFinished()) {
        // The window keeps painting while it waits, but clicks and keys go nowhere: they
        // would act on a window that cannot yet show their outcome.
        const DropUserInput dropInput;
        loop.exec();
    }
    silence.stop();
    deadline.stop();
    // The wait also ends when the program quits; the question is then given up.
    if (!reply->isFinished()) giveUp(&timedOut);

    std::optional<std::string> answer;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!timedOut && !tooLong && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        const QByteArray body = reply->readAll();
        answer = body.toStdString();
    }
    reply->deleteLater();
    pending_ = false;
    return answer;
}

bool VersionQuery::Check_Version() {
    const std::optional<std::string> answer = fetch();
    return answer && isNewerVersion(*answer, product::kVersion);
}

} // namespace telvari::gui
