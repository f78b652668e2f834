#pragma once

#include <QObject>
#include <QUrl>

#include <optional>
#include <string>

class QPluginLoader;

namespace telvari::gui {

// The HTTP client of the version check. The question goes to the maker's server with the
// product code; the answer names the newest version. The check waits for the answer on
// the user-interface thread, as the window has nothing else to do meanwhile, but within
// time limits so that a silent server cannot hold the program.
class VersionQuery final : public QObject {
    Q_OBJECT
public:
    explicit VersionQuery(QObject* parent = nullptr);

    // Scheme and host (and port) of the version server; the build setting by default.
    void setServer(const QUrl& server) { server_ = server; }
    const QUrl& server() const { return server_; }
    QUrl requestUrl() const;

    // Time allowed to connect and send the request, and the longest silence of the server
    // while it answers, in milliseconds; the whole exchange ends after both together.
    void setTimeouts(int connectMs, int readMs);

    bool pending() const { return pending_; }

    // The HTTP library the check opens: beside the program when portable, in
    // ../lib/telvari when installed; always from the program's own folder.
    static QString pluginFile();

    // Sends the question and waits for the answer, dropping the user's clicks and keys
    // meanwhile. Gives the body of a successful answer, nothing on any failure or while a
    // check is pending.
    std::optional<std::string> fetch();

    // True when the server reports a version newer than this program's. Failures of every
    // kind count as no newer version.
    bool Check_Version();

private:
    QPluginLoader* plugin_;
    QUrl server_;
    int connectMs_ = 5000;
    int readMs_ = 5000;
    bool pending_ = false;
};

} // namespace telvari::gui
