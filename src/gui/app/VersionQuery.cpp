#include "app/VersionQuery.h"

#include "app/BuildConfig.h"
#include "app/Product.h"
#include "app/VersionCheck.h"
#include "app/HttpGet.h"
#include "common/DropUserInput.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

#include <cstdio>

namespace telvari::gui {
namespace {

// The answer is one short line; only its first 4 KB are read and looked at.
constexpr qint64 kMaxAnswerBytes = 4096;

} // namespace

VersionQuery::VersionQuery(QObject* parent)
    : QObject(parent), plugin_(new QPluginLoader(this)), server_(QString::fromLatin1(build::kVersionUrl)) {
    setObjectName(QStringLiteral("HTTP1"));
}

QString VersionQuery::pluginFile() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QString::fromLatin1(build::kPluginsFromProgram) + QStringLiteral("/telvari-http.so"));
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
    if (plugin_->fileName().isEmpty()) plugin_->setFileName(pluginFile());
    auto* http = qobject_cast<HttpGet*>(plugin_->instance());
    if (!http) {
        // A missing or broken library is a failed check, like a server that cannot be reached.
        std::fprintf(stderr, "telvari: %s\n", qPrintable(plugin_->errorString()));
        return std::nullopt;
    }
    pending_ = true;
    // The two headers the server has always been asked with; Host, Connection and
    // Accept-Encoding are what HTTP/1.1 adds, and no others are sent.
    const HttpGet::Headers headers{
        {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
        {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
        {"Accept-Encoding", "identity"},
        {"Connection", "close"},
    };
    QByteArray body;
    bool ok = false;
    {
        // The window keeps painting while it waits, but clicks and keys go nowhere: they
        // would act on a window that cannot yet show their outcome.
        const DropUserInput dropInput;
        ok = http->get(requestUrl(), headers, {connectMs_, readMs_, kMaxAnswerBytes}, &body);
    }
    pending_ = false;
    if (!ok) return std::nullopt;
    return body.toStdString();
}

bool VersionQuery::Check_Version() {
    const std::optional<std::string> answer = fetch();
    return answer && isNewerVersion(*answer, product::kVersion);
}

} // namespace telvari::gui
