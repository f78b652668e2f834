/*
 * Drives the real windows of the program, its options dialog, version check and about box, by
 * clicking named controls and comparing texts, timers, saved settings and opened addresses.
 * Version checks run against a small TCP server living in the test's own thread, so they can be
 * answered because the check keeps the event loop turning while it waits. Tests with windows build
 * their own fixture folder, put settings or language files in it, start the program and run a
 * callback inside the modal dialog. Settings must be on disk before the start that should read
 * them, while language files may follow, since the dialog lists them when it is shown.
 */
#include "GuiTestSupport.h"

#include "app/Settings.h"
#include "app/TFAbout.h"
#include "app/TFSoftOptions.h"
#include "app/VersionQuery.h"
#include "common/Look.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>

using namespace telvari;
using namespace telvari::gui;
using namespace telvari::gui::test;

namespace {

// A version server on loopback: records each request and answers it with a canned
// response, or keeps silent when there is none.
class VersionServer : public QObject {
public:
    // Port 0 lets the system pick a free port, so the address is known only once listening has
    // begun. A failed QVERIFY returns from this constructor alone: the test that owns the server
    // carries on, marked as failed.
    VersionServer() {
        QVERIFY(server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting sockets, so the loop takes them until the
            // queue returns null.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    // A request may arrive in pieces, so bytes gather until the blank line that
                    // ends the headers. The buffer belongs to the server and not to a socket,
                    // which works as long as requests come one after the other.
                    buffer_ += socket->readAll();
                    if (!buffer_.contains("\r\n\r\n")) return;
                    requests << buffer_;
                    buffer_.clear();
                    // The request is recorded before this return, so a silent server still shows
                    // what it was asked. The connection stays open, which leaves the client
                    // waiting for its time limits.
                    if (response.isEmpty()) return;
                    socket->write(response);
                    // Closes the connection after the bytes just written have gone out, as the
                    // "Connection: close" header in the answers announces.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // Uses the live port, which drops to 0 once the server is closed; take the address before
    // calling close().
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }
    // A complete HTTP answer with the given status line and body.
    void answer(const QByteArray& body, const QByteArray& status = "200 OK") {
        // Replaces the answer for later requests and keeps those already recorded, so a test can
        // change the published version between two checks. The length is counted from the body, so
        // the two always agree.
        response = "HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    void close() { server_.close(); }

    QByteArray response;
    QList<QByteArray> requests;
    // Counts at connection time, before a request is read, so even a connection that sends nothing
    // is noticed.
    int connections = 0;

private:
    QTcpServer server_;
    QByteArray buffer_;
};

// A failed open ends this helper but not its caller, which goes on with the test marked as failed.
// The file is flushed and closed when the object goes out of scope, so it is complete on return.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A small picture in the format the flag files use.
void writeFlag(const QString& path, Qt::GlobalColor colour) {
    // One flat colour fills the picture, so a single pixel read back from the dialog tells which
    // flag was loaded, whatever its scaling.
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "BMP"));
}

// Searches the whole tree below the given widget by object name. A wrong name or type gives null,
// and since callers mostly use the result at once, the warning is what names the control before
// the test goes down.
template <typename T> T* child(QWidget* in, const char* name) {
    T* w = in->findChild<T*>(QString::fromLatin1(name));
    if (!w) qWarning("missing control %s", name);
    return w;
}

QString text(QWidget* in, const char* name) { return child<QLabel>(in, name)->text(); }

// Clicks the main window's options button and runs `action` in the dialog.
void withOptions(AppFixture& f, std::function<void(QWidget*)> action) {
    // The action has to be armed before the click, because the click opens the modal dialog and
    // comes back after it has closed. That is why callers can check timers and saved settings
    // right after this helper.
    whenModalShows(std::move(action));
    child<QToolButton>(&f.app->mainWindow(), "Btn_Opz")->click();
}

// Gives the main window's version client the server and short time limits.
VersionQuery& useServer(AppFixture& f, const VersionServer& server) {
    // This is the client that both the update timer and the dialog's check button use, so
    // redirecting it here covers the two ways of asking. The program must have been started first,
    // and the reference dies with it.
    VersionQuery& http = f.app->mainWindow().HTTP();
    http.setServer(server.url());
    // Both limits are in milliseconds. A check against a silent server therefore ends after about
    // 2400 ms at the latest.
    http.setTimeouts(2000, 400);
    return http;
}

// Call it before the fixture's start(), which reads this file. The other settings keep their
// defaults. The qualified call below picks the program's own function rather than this helper of
// the same name.
void writeSettings(AppFixture& f, bool internet, bool update) {
    Settings s;
    s.enableInternet = internet;
    s.enableUpdate = update;
    QVERIFY(telvari::writeSettings(f.path("Telvari.xml").toStdString(), s));
}

} // namespace

// Qt Test runs the private slots in order and calls a slot ending in _data first to fill the rows
// of its namesake. No state is kept in the class, so a slot can be run alone.
class SoftwareOptionsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row holds the raw bytes the server sends, which lets broken answers be written as
    // easily as good ones. The second column is the expected result for a program that calls
    // itself 1.107.
    void versionCheckAgainstLoopbackServer_data() {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("newer");
        // Wraps a body in a well-formed answer with the right length, so these rows differ in
        // their text and not in their HTTP.
        auto ok = [](const QByteArray& body) {
            return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body;
        };
        QTest::newRow("newer") << ok("VER. 1.108") << true;
        QTest::newRow("newer, lower case, line end") << ok("ver. 2.000\r\n") << true;
        QTest::newRow("same") << ok("VER. 1.107") << false;
        QTest::newRow("older") << ok("VER. 1.000") << false;
        QTest::newRow("none published") << ok("VER. 0.000") << false;
        QTest::newRow("empty") << ok("") << false;
        // Two digits before the point do not fit the expected form. The text counts as unreadable
        // and gives no newer version, even though 10.05 is a larger number than 1.107.
        QTest::newRow("unreadable") << ok("VER. 10.05") << false;
        QTest::newRow("html page") << ok("<html><body>Not found</body></html>") << false;
        // Only the first 4 KB are read and parsed: a version in them counts, one after them
        // is never seen.
        QTest::newRow("far too long, version first") << ok("VER. 1.108 " + QByteArray(100000, 'x')) << true;
        // The 4096 line ends fill the first 4 KB exactly, so the version starts at the first byte
        // that is not read. As 9.999 would count as newer, the false result proves the cut.
        QTest::newRow("version after 4 KB") << ok(QByteArray(4096, '\n') + "VER. 9.999") << false;
        // The body is a valid 10-byte answer with a newer version, so only the status can be the
        // reason for false. The redirect row below works the same way.
        QTest::newRow("server error") << QByteArray("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 10\r\n"
                                                    "Connection: close\r\n\r\nVER. 9.999")
                                      << false;
        QTest::newRow("redirect") << QByteArray("HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 10\r\n"
                                                "Connection: close\r\n\r\nVER. 9.999")
                                  << false;
        // Contains the blank line's bytes but no status line, so a text that looks like a version
        // is not accepted without HTTP around it.
        QTest::newRow("not http") << QByteArray("VER. 9.999\r\n\r\n") << false;
        // An empty response makes the server keep silent, and the result then comes from the time
        // limits.
        QTest::newRow("no answer") << QByteArray() << false;
    }
    void versionCheckAgainstLoopbackServer() {
        QFETCH(QByteArray, response);
        QFETCH(bool, newer);
        VersionServer server;
        server.response = response;
        VersionQuery http;
        http.setServer(server.url());
        http.setTimeouts(2000, 400);

        QElapsedTimer clock;
        clock.start();
        // The server's slots run in this same thread while this call waits, so the check has to
        // process events or no row could be answered.
        QCOMPARE(http.Check_Version(), newer);
        // Even a silent server lets the check go within its limits.
        QVERIFY2(clock.elapsed() < 3000, QByteArray::number(clock.elapsed()));
        // A check that left itself marked as pending would block the ones after it, so this is
        // tested for failed and timed-out answers too.
        QVERIFY(!http.pending());

        // (Qt asks again, a few times, a server whose answer is not HTTP.)
        QVERIFY(!server.requests.isEmpty());
        // Splitting at the line feed leaves a carriage return on each line, hence the trimming.
        // The first request is the one examined, since repeats may follow it.
        const QList<QByteArray> lines = server.requests[0].split('\n');
        QCOMPARE(lines[0].trimmed(), QByteArray("GET /home/download/GetversionSW.asp?nomesw=KV41508 HTTP/1.1"));
        // Exactly the two headers the server has always been asked with and what HTTP/1.1
        // needs; no cookies, no compression, no cache control. (Qt adds Accept-Language
        // to every request.)
        QMap<QByteArray, QByteArray> headers;
        // Starts after the request line and stops at the blank line that ends the headers.
        for (qsizetype i = 1; i < lines.size() && !lines[i].trimmed().isEmpty(); ++i) {
            const QByteArray line = lines[i].trimmed();
            // The first colon divides name from value; the host value has a colon of its own
            // before the port. Names are lowered because HTTP ignores their case, and the map
            // makes their order irrelevant.
            const qsizetype colon = line.indexOf(':');
            headers.insert(line.left(colon).toLower(), line.mid(colon + 1).trimmed());
        }
        // The port differs from run to run, so the host is checked by its beginning and then taken
        // out. What remains is compared as a whole, so an extra header fails the test as surely as
        // a missing one.
        QVERIFY(headers.value("host").startsWith("127.0.0.1:"));
        headers.remove("host");
        QVERIFY(headers.contains("accept-language"));
        headers.remove("accept-language");
        const QMap<QByteArray, QByteArray> expected{
            {"accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
            {"user-agent", "Mozilla/3.0 (compatible; Indy Library)"},
            {"accept-encoding", "identity"},
            {"connection", "close"},
        };
        QCOMPARE(headers, expected);
    }

    void tricklingAnswerIsCutOff() {
        // Each byte comes well within the read limit, but the whole answer would take
        // seconds: the check gives up once both limits together have passed.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        // With its padding the body is 100 bytes long, and one byte per 100 ms would take about 10
        // seconds. The version itself is over after 10 bytes, so the check may well have received
        // it in full and must still refuse the unfinished answer.
        QByteArray body = "VER. 9.999";
        body.append(QByteArray(90, ' '));
        const QByteArray answer =
            "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QTimer drip;
        qsizetype sent = 0;
        QTcpSocket* socket = nullptr;
        // The dripping starts with the connection, so the time needed to connect does not use up
        // any of the answer.
        connect(&server, &QTcpServer::newConnection, [&] {
            socket = server.nextPendingConnection();
            drip.start(100);
        });
        connect(&drip, &QTimer::timeout, [&] {
            // The first tick sends everything before the body, and later ticks send one byte. The
            // client thus has valid headers early and is cut off while reading the body.
            const qsizetype n = sent == 0 ? answer.size() - body.size() : 1; // headers at once
            if (socket && sent < answer.size()) socket->write(answer.mid(sent, n));
            sent += n;
        });
        VersionQuery http;
        http.setServer(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())));
        http.setTimeouts(1000, 400);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!http.Check_Version());
        // The limits add up to 1400 ms. The lower bound allows for timers that fire a little
        // early, and the upper one stays far below the 10 seconds the whole body needs.
        QVERIFY2(clock.elapsed() >= 1300 && clock.elapsed() < 2500, QByteArray::number(clock.elapsed()));
        // More than five body bytes went out, so data really was trickling in when the check
        // stopped. Without this, a connection that stalled at the start would pass as well.
        QVERIFY(sent > answer.size() - body.size() + 5);
    }

    void noServerMeansNoNewerVersion() {
        VersionServer server;
        // Taken while the server still listens, because the port is lost on closing. The closed
        // port then refuses the connection.
        const QUrl url = server.url();
        server.close();
        VersionQuery http;
        http.setServer(url);
        http.setTimeouts(2000, 400);
        QVERIFY(!http.Check_Version());
        QVERIFY(!http.pending());
    }

    void buildSettingIsTheDefaultServer() {
        VersionQuery http;
        QCOMPARE(http.requestUrl().path(), QStringLiteral("/home/download/GetversionSW.asp"));
        QCOMPARE(http.requestUrl().query(), QStringLiteral("nomesw=KV41508"));
        // No request is sent here. The host is tested for being present and not loopback, without
        // fixing its name, so it can change with the build setting.
        QVERIFY(!http.server().host().isEmpty());
        QVERIFY(http.server().host() != QStringLiteral("127.0.0.1"));
    }

    void noSecondCheckWhileOneIsPending() {
        AppFixture f;
        writeSettings(f, true, true);
        f.start();
        // Silence keeps the check waiting for some 2400 ms, which leaves plenty of room for the
        // steps that run 100 ms into it.
        VersionServer server; // silent
        VersionQuery& http = useServer(f, server);
        auto* timer = f.app->mainWindow().findChild<QTimer*>("Timer_Update");

        // A window of its own, outside the main window, so a swallowed click shows that input is
        // held back across the program.
        QPushButton probe;
        probe.show();
        int clicks = 0;
        connect(&probe, &QPushButton::clicked, [&] { ++clicks; });

        // Starts with a value so that the test fails if the delayed block never runs; an empty
        // result can come only from the refused fetch.
        std::optional<std::string> second = std::string("not run");
        bool pendingMeanwhile = false;
        // Fires from the event loop inside Check_Version() below, which is the one moment when a
        // check is pending and test code can still run.
        QTimer::singleShot(100, [&] {
            pendingMeanwhile = http.pending();
            // The user's clicks go nowhere while the check waits.
            QTest::mouseClick(&probe, Qt::LeftButton);
            QTest::keyClick(&probe, Qt::Key_Space);
            second = http.fetch();
            // The timer's tick leaves the pending check alone and keeps its own rhythm.
            f.app->mainWindow().Timer_UpdateTimer();
        });
        QVERIFY(!http.Check_Version());
        QVERIFY(pendingMeanwhile);
        QVERIFY(!second.has_value());
        // Neither the extra fetch nor the timer's tick opened a connection of its own.
        QCOMPARE(server.connections, 1);
        QVERIFY(timer->isActive());
        // A tick that completes its check sets the interval to 7200000, as the announcement test
        // shows. The unchanged 60000 means this one stepped aside.
        QCOMPARE(timer->interval(), 60000);
        // The clicks were dropped and not merely delayed, since none has arrived by now. The next
        // click counts again, so the block ends with the check.
        QCOMPARE(clicks, 0);
        QTest::mouseClick(&probe, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    void timerAtStartUp_data() {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<bool>("update");
        QTest::newRow("both") << true << true;
        QTest::newRow("internet only") << true << false;
        QTest::newRow("update only") << false << true;
        QTest::newRow("neither") << false << false;
    }
    void timerAtStartUp() {
        QFETCH(bool, internet);
        QFETCH(bool, update);
        AppFixture f;
        writeSettings(f, internet, update);
        f.start();
        auto* timer = f.app->mainWindow().findChild<QTimer*>("Timer_Update");
        // The timer needs both options. Its interval is set in all four rows, so it is right even
        // while the timer stands still.
        QCOMPARE(timer->isActive(), internet && update);
        QCOMPARE(timer->interval(), 60000);
    }

    void timerTickAnnouncesANewerVersion() {
        AppFixture f;
        writeSettings(f, true, true);
        f.start();
        VersionServer server;
        useServer(f, server);
        QWidget& w = f.app->mainWindow();
        // isVisible() is true only if the parents are shown too, so the link could not be tested
        // with the window hidden.
        w.show();
        auto* timer = w.findChild<QTimer*>("Timer_Update");
        auto* link = child<QLabel>(&w, "LL_Update");

        server.answer("VER. 1.108");
        timer->start(1); // the tick itself, without the minute's wait
        // The tick comes through the event loop, so the test has to poll until the link appears.
        QTRY_VERIFY(link->isVisible());
        QVERIFY(link->text().contains("New Version Available. Click Here for more Details"));
        QVERIFY(timer->isActive());
        // The tick replaces the 1 ms set above with 7200000 ms, which is two hours. From here on
        // the timer does not fire again within the test.
        QCOMPARE(timer->interval(), 7200000);
        // The signal is emitted directly, which avoids having to find the link's place inside the
        // label.
        emit link->linkActivated(QStringLiteral("#"));
        QCOMPARE(f.openedUrls.size(), 1);
        QCOMPARE(f.openedUrls[0].path(), QStringLiteral("/Home/download/download.asp"));
        QCOMPARE(f.openedUrls[0].fragment(), QStringLiteral("KH41508"));

        // A later tick that finds no newer version takes the announcement away.
        server.answer("VER. 1.107");
        // Called directly, the tick returns after its check is finished, so the results can be
        // compared without polling.
        f.app->mainWindow().Timer_UpdateTimer();
        QVERIFY(!link->isVisible());
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 7200000);
        // One request for each of the two ticks. While the interval was still 1 ms, further ticks
        // made no requests of their own.
        QCOMPARE(server.requests.size(), 2);
    }

    void optionsOkSetsTheTimerAndSaves() {
        AppFixture f;
        writeSettings(f, true, true);
        f.start();
        auto* timer = f.app->mainWindow().findChild<QTimer*>("Timer_Update");
        QVERIFY(timer->isActive());

        // Clearing the Internet option disables the update controls, keeps the update
        // option ticked and stops the timer.
        withOptions(f, [](QWidget* d) {
            auto* internet = child<QCheckBox>(d, "CB_En_Con");
            auto* update = child<QCheckBox>(d, "CB_Update");
            auto* check = child<QPushButton>(d, "Btn_Check_Update");
            QVERIFY(internet->isChecked() && update->isChecked());
            QVERIFY(update->isEnabled() && check->isEnabled());
            // click() toggles the box and sends its signals as a user's click would, which is what
            // brings the dependent controls up to date.
            internet->click();
            QVERIFY(!update->isEnabled());
            // The tick survives while the box is disabled, so turning the Internet option back on
            // restores the earlier choice, as the third showing below does.
            QVERIFY(update->isChecked());
            QVERIFY(!check->isEnabled());
            child<QCheckBox>(d, "CB_Soft_Set_Jump_Table")->click();
            child<QPushButton>(d, "Btn_OK")->click();
        });
        QVERIFY(!timer->isActive());
        // Read back from disk, so this checks what OK wrote and not just the settings in memory.
        Settings saved = readSettings(f.path("Telvari.xml").toStdString());
        QVERIFY(!saved.enableInternet);
        QVERIFY(saved.enableUpdate);
        // One of the two software settings was clicked and the other was not. Checking both shows
        // that the boxes are not mixed up on saving.
        QVERIFY(saved.enableJumpFieldTables);
        QVERIFY(!saved.doubleClickAutoSize);

        // Cancel changes nothing.
        withOptions(f, [](QWidget* d) {
            child<QCheckBox>(d, "CB_En_Con")->click();
            child<QCheckBox>(d, "CB_DoubleClick_Auto_Size")->click();
            child<QPushButton>(d, "Btn_Cancel")->click();
        });
        // The cancelled clicks would have turned the Internet option on, so a running timer here
        // would mean that Cancel had applied them.
        QVERIFY(!timer->isActive());
        QVERIFY(!f.app->shell().settings.enableInternet);
        QVERIFY(!f.app->shell().settings.doubleClickAutoSize);

        withOptions(f, [](QWidget* d) {
            auto* update = child<QCheckBox>(d, "CB_Update");
            // A new showing fills the boxes from the current settings, so the ticks cancelled
            // before are gone.
            QVERIFY(!update->isEnabled() && update->isChecked());
            child<QCheckBox>(d, "CB_En_Con")->click();
            QVERIFY(update->isEnabled());
            QVERIFY(child<QPushButton>(d, "Btn_Check_Update")->isEnabled());
            // Unticking the update option leaves the manual check disabled.
            update->click();
            QVERIFY(!child<QPushButton>(d, "Btn_Check_Update")->isEnabled());
            update->click();
            child<QPushButton>(d, "Btn_OK")->click();
        });
        QVERIFY(timer->isActive());
        // OK starts the timer with the short interval, so the first check follows a minute after
        // the option is turned on.
        QCOMPARE(timer->interval(), 60000);
        saved = readSettings(f.path("Telvari.xml").toStdString());
        QVERIFY(saved.enableInternet && saved.enableUpdate);
    }

    void manualCheck() {
        AppFixture f;
        writeSettings(f, true, true);
        f.start();
        VersionServer server;
        useServer(f, server);
        server.answer("VER. 1.108");
        withOptions(f, [&](QWidget* d) {
            auto* link = child<QLabel>(d, "LL_Check_Update");
            QVERIFY(!link->isVisible());
            // The link sits on the second page, and a control on a page that is not in front
            // counts as invisible.
            child<QTabWidget>(d, "PC_Options")->setCurrentIndex(1);
            child<QPushButton>(d, "Btn_Check_Update")->click();
            QVERIFY(link->isVisible());
            QCOMPARE(link->text(), QStringLiteral("New Version Available. Click Here for more Details"));
            // Here the label is plain text and reacts to a mouse click on itself, unlike the main
            // window's label, which holds a link.
            QCOMPARE(link->textFormat(), Qt::PlainText);
            QTest::mouseClick(link, Qt::LeftButton);
            QCOMPARE(f.openedUrls.size(), 1);
            QCOMPARE(f.openedUrls[0].fragment(), QStringLiteral("KH41508"));

            server.answer("VER. 1.107");
            child<QPushButton>(d, "Btn_Check_Update")->click();
            QCOMPARE(link->text(), QStringLiteral("No Update Available"));
            QTest::mouseClick(link, Qt::LeftButton);
            // Still the one address from before: with no update to offer, a click on the label
            // opens nothing.
            QCOMPARE(f.openedUrls.size(), 1);
            child<QPushButton>(d, "Btn_Cancel")->click();
        });
        // The result is not carried into the next showing.
        withOptions(f, [](QWidget* d) { QVERIFY(!child<QLabel>(d, "LL_Check_Update")->isVisible()); });
        // Two clicks, two requests. Showing the dialog does not ask the server by itself.
        QCOMPARE(server.requests.size(), 2);
    }

    void installedLanguagesJoinTheUsersOwn() {
        AppFixture f;
        QDir top(f.folder.path());
        // Two language folders under the fixture's own root stand for the shared installation and
        // the user's data, so nothing outside it is touched.
        QVERIFY(top.mkpath("usr/share/telvari/LANGUAGE") && top.mkpath("home/.local/share/telvari/LANGUAGE"));
        writeFile(f.path("usr/share/telvari/LANGUAGE/Italiano.lng"), "STR15 = Nuova configurazione\n");
        writeFlag(f.path("usr/share/telvari/LANGUAGE/Italiano.bmp"), Qt::green);
        writeFile(f.path("usr/share/telvari/LANGUAGE/Deutsch.lng"), "STR15 = Neu\n");
        writeFile(f.path("home/.local/share/telvari/LANGUAGE/Deutsch.lng"), "STR15 = Eigene\n");
        writeFile(f.path("home/.local/share/telvari/LANGUAGE/Zeta.lng"), "STR15 = Zeta\n");
        writeFlag(f.path("home/.local/share/telvari/LANGUAGE/DefaultFlag.bmp"), Qt::gray);
        // The files are laid down before this start, which runs the program as installed and makes
        // it look in both folders.
        f.startInstalled();
        withOptions(f, [&](QWidget* d) {
            // Deutsch lies in both folders and is listed once, and the merged names are sorted
            // together.
            QCOMPARE(static_cast<TFSoftOptions&>(*d).SL_Languages(),
                     (std::vector<std::string>{"Deutsch.lng", "Italiano.lng", "Zeta.lng"}));
            // Italiano shows its own flag from the shared folder. The other two fall back to the
            // default flag, which lies in the user's folder, so pictures are looked for in both
            // places as well.
            const QColor expected[] = {Qt::gray, Qt::green, Qt::gray};
            for (int k = 1; k <= 3; ++k) {
                auto* image = child<QLabel>(d, "I_L" + QByteArray::number(k));
                QVERIFY(image->isVisible());
                QCOMPARE(image->pixmap().toImage().pixelColor(image->pixmap().rect().center()), expected[k - 1]);
            }
        });
    }

    void sevenLanguagesOverTwoPages() {
        AppFixture f;
        f.start();
        // The lower-case espanol is there to test the sorting. Ignoring case it comes after
        // Deutsch; by byte value it would come last, after Magyar.
        for (const char* name : {"Cesky", "Dansk", "Deutsch", "espanol", "Francais", "Italiano", "Magyar"})
            writeFile(f.path(QStringLiteral("LANGUAGE/%1.lng").arg(QLatin1String(name))), "STR0 = x\n");
        writeFile(f.path("LANGUAGE/readme.txt"), "not a language");
        // A folder whose name ends like a language file must not be listed.
        QVERIFY(QDir(f.folder.path()).mkpath("LANGUAGE/Old.lng"));
        writeFile(f.path("LANGUAGE/Locked.lng"), "STR0 = x\n");
        // Taking away the write permission keeps this file out of the expected list, although its
        // name and content are those of a language file.
        QVERIFY(QFile::setPermissions(f.path("LANGUAGE/Locked.lng"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        writeFlag(f.path("LANGUAGE/Italiano.bmp"), Qt::green);
        writeFlag(f.path("LANGUAGE/DefaultFlag.bmp"), Qt::gray);

        withOptions(f, [&](QWidget* d) {
            auto& options = static_cast<TFSoftOptions&>(*d);
            QCOMPARE(options.SL_Languages(),
                     (std::vector<std::string>{"Cesky.lng", "Dansk.lng", "Deutsch.lng", "espanol.lng", "Francais.lng",
                                               "Italiano.lng", "Magyar.lng"}));
            QCOMPARE(child<QTabWidget>(d, "PC_Options")->currentWidget()->objectName(), QStringLiteral("TS_Language"));
            QCOMPARE(text(d, "L_Sel_Lang"), QStringLiteral("Selected Language : English"));
            // Seven files at six to a page make two pages, the second with one entry.
            QCOMPARE(text(d, "L_Page_Lang"), QStringLiteral("Page 1 / 2"));
            QVERIFY(!child<QPushButton>(d, "Btn_Prev")->isVisible());
            QVERIFY(child<QPushButton>(d, "Btn_Next")->isVisible());
            const char* firstPage[] = {"Cesky", "Dansk", "Deutsch", "espanol", "Francais", "Italiano"};
            for (int k = 1; k <= 6; ++k) {
                const QByteArray n = QByteArray::number(k);
                QCOMPARE(text(d, "L_L" + n), QString::fromLatin1(firstPage[k - 1]));
                auto* image = child<QLabel>(d, "I_L" + n);
                QVERIFY(image->isVisible());
                // Italiano has its own flag, the others the default one.
                const QColor colour = image->pixmap().toImage().pixelColor(image->pixmap().rect().center());
                QCOMPARE(colour, QColor(k == 6 ? Qt::green : Qt::gray));
            }

            child<QPushButton>(d, "Btn_Next")->click();
            QCOMPARE(options.Show_Page(), 2);
            QCOMPARE(text(d, "L_Page_Lang"), QStringLiteral("Page 2 / 2"));
            QVERIFY(child<QPushButton>(d, "Btn_Prev")->isVisible());
            QVERIFY(!child<QPushButton>(d, "Btn_Next")->isVisible());
            // The seventh name goes into slot 1 of page 2. Slots 2 to 6 have nothing to show and
            // are hidden, name and picture both.
            QCOMPARE(text(d, "L_L1"), QStringLiteral("Magyar"));
            for (int k = 2; k <= 6; ++k) {
                QVERIFY(!child<QLabel>(d, "L_L" + QByteArray::number(k))->isVisible());
                QVERIFY(!child<QLabel>(d, "I_L" + QByteArray::number(k))->isVisible());
            }
            // Without any flag picture the slot shows the name alone.
            QVERIFY(QFile::remove(f.path("LANGUAGE/DefaultFlag.bmp")));
            // Turning back fills the slots anew from disk, so the picture deleted a moment ago is
            // missed at once. Italiano in slot 6 has a file of its own and keeps its flag.
            child<QPushButton>(d, "Btn_Prev")->click();
            QCOMPARE(options.Show_Page(), 1);
            QVERIFY(!child<QLabel>(d, "I_L1")->isVisible());
            QVERIFY(child<QLabel>(d, "L_L1")->isVisible());
            QVERIFY(child<QLabel>(d, "I_L6")->isVisible());
            child<QPushButton>(d, "Btn_Cancel")->click();
        });
    }

    void noLanguageFiles() {
        AppFixture f;
        f.start();
        withOptions(f, [](QWidget* d) {
            // No files give zero pages while the current page stays at 1, so the text reads "1 /
            // 0". The Next button is visible in this state, and clicking it must not move past
            // page 1.
            QCOMPARE(text(d, "L_Page_Lang"), QStringLiteral("Page 1 / 0"));
            QVERIFY(child<QPushButton>(d, "Btn_Next")->isVisible());
            for (int k = 1; k <= 6; ++k) QVERIFY(!child<QLabel>(d, "L_L" + QByteArray::number(k))->isVisible());
            child<QPushButton>(d, "Btn_Next")->click();
            QCOMPARE(text(d, "L_Page_Lang"), QStringLiteral("Page 1 / 0"));
        });
    }

    void switchLanguageThenCancel() {
        AppFixture f;
        f.start();
        // The bytes C2 B6 are the UTF-8 form of the pilcrow sign. In the dialog the inserted value
        // appears in its place: text 304 becomes "Lingua selezionata : Italiano" and text 305
        // becomes "Pagina 1 / 1".
        writeFile(f.path("LANGUAGE/Italiano.lng"),
                  "STR15 = Nuova configurazione\nSTR304 = Lingua selezionata : \xC2\xB6\nSTR305 = Pagina \xC2\xB6\n"
                  "STR312 = Conferma\nSTR316 = Cambiare la lingua da \xC2\xB6\nSTR317 = \xC2\xB6 a \xC2\xB6\n");
        writeFile(f.path("LANGUAGE/Zeta.lng"), "STR15 = Zeta\n");
        QWidget& w = f.app->mainWindow();
        // Fetched before the dialog opens to watch the main window change behind it. The pointer
        // is good until the program is reset further down.
        auto* newButton = child<QPushButton>(&w, "Btn_New");

        withOptions(f, [&](QWidget* d) {
            // No: nothing changes.
            f.prompter.answers = {false};
            // The prompter answers from the list set above and keeps the question's text, so no
            // real message box appears.
            QTest::mouseClick(child<QLabel>(d, "L_L1"), Qt::LeftButton);
            QCOMPARE(f.prompter.messages.back().text,
                     QStringLiteral("Do you want to change the Language from English to Italiano?"));
            QCOMPARE(newButton->text(), QStringLiteral("New Configuration"));

            f.prompter.answers = {true};
            QTest::mouseClick(child<QLabel>(d, "I_L1"), Qt::LeftButton);
            // The texts of the main window and the dialog change as soon as the question is
            // answered, while the setting below waits for OK.
            QCOMPARE(newButton->text(), QStringLiteral("Nuova configurazione"));
            QCOMPARE(child<QPushButton>(d, "Btn_OK")->text(), QStringLiteral("Conferma"));
            QCOMPARE(text(d, "L_Sel_Lang"), QStringLiteral("Lingua selezionata : Italiano"));
            QCOMPARE(text(d, "L_Page_Lang"), QStringLiteral("Pagina 1 / 1"));
            QCOMPARE(f.app->shell().settings.language, std::string("English"));

            // The question names the language now in use.
            f.prompter.answers = {false};
            QTest::mouseClick(child<QLabel>(d, "L_L2"), Qt::LeftButton);
            QCOMPARE(f.prompter.messages.back().text, QStringLiteral("Cambiare la lingua da Italiano a Zeta?"));
            child<QPushButton>(d, "Btn_Cancel")->click();
        });
        // After Cancel the switched texts stay; the settings keep the old language.
        QCOMPARE(newButton->text(), QStringLiteral("Nuova configurazione"));
        QCOMPARE(f.app->shell().settings.language, std::string("English"));
        w.show();
        // Closing the window must not slip the switched language into the file.
        QVERIFY(w.close());
        QCOMPARE(readSettings(f.path("Telvari.xml").toStdString()).language, std::string("English"));
        // Ending the program and starting it in the same folder imitates a restart. Widgets
        // fetched earlier are gone after the reset and have to be looked up again.
        f.app.reset();
        f.start();
        QCOMPARE(child<QPushButton>(&f.app->mainWindow(), "Btn_New")->text(), QStringLiteral("New Configuration"));
        QVERIFY(f.prompter.errors().isEmpty());
    }

    void switchLanguageThenOk() {
        AppFixture f;
        f.start();
        writeFile(f.path("LANGUAGE/Italiano.lng"), "STR15 = Nuova configurazione\n");
        withOptions(f, [&](QWidget* d) {
            f.prompter.answers = {true};
            QTest::mouseClick(child<QLabel>(d, "L_L1"), Qt::LeftButton);
            child<QPushButton>(d, "Btn_OK")->click();
        });
        // Checked in memory and then on disk, because the restart below depends on the file alone.
        QCOMPARE(f.app->shell().settings.language, std::string("Italiano"));
        QCOMPARE(readSettings(f.path("Telvari.xml").toStdString()).language, std::string("Italiano"));
        f.app.reset();
        f.start();
        QCOMPARE(child<QPushButton>(&f.app->mainWindow(), "Btn_New")->text(), QStringLiteral("Nuova configurazione"));
        // The next showing starts from the saved language.
        withOptions(f, [](QWidget* d) {
            QCOMPARE(static_cast<TFSoftOptions*>(d)->Language_In_Use(), std::string("Italiano"));
            QCOMPARE(text(d, "L_Sel_Lang"), QStringLiteral("Selected Language : Italiano"));
        });
    }

    // A language is chosen as a button is clicked: down and up over the same flag or name.
    void languageChosenOnlyByPressAndReleaseOverIt() {
        AppFixture f;
        f.start();
        writeFile(f.path("LANGUAGE/Italiano.lng"), "STR15 = Nuova configurazione\n");
        withOptions(f, [&](QWidget* d) {
            auto* name = child<QLabel>(d, "L_L1");
            auto* elsewhere = child<QLabel>(d, "L_Sel_Lang");
            // There are more answers than the one question expected, so a question asked by
            // mistake is answered and counted rather than running out of replies.
            f.prompter.answers = {true, true, true};
            // Pressed elsewhere, released over the name: nothing.
            QTest::mousePress(elsewhere, Qt::LeftButton);
            QTest::mouseRelease(name, Qt::LeftButton);
            // Pressed on the name, released outside it.
            QTest::mousePress(name, Qt::LeftButton);
            // The point is 40 pixels beyond the label's right edge. The event still goes to the
            // label, which has to compare the position with its own size.
            QTest::mouseRelease(name, Qt::LeftButton, {}, QPoint(name->width() + 40, name->height() / 2));
            QVERIFY(f.prompter.messages.empty());
            QTest::mousePress(name, Qt::LeftButton);
            QTest::mouseRelease(name, Qt::LeftButton);
            // QCOMPARE wants both sides to have the same type, hence the std::size_t.
            QCOMPARE(f.prompter.messages.size(), std::size_t{1});
            QCOMPARE(f.prompter.messages.back().kind, QStringLiteral("confirm"));
            child<QPushButton>(d, "Btn_Cancel")->click();
        });
    }

    // A language file that cannot be read at start-up is reported over the shown window.
    void unreadableLanguageAtStartUpIsWarned() {
        AppFixture f;
        QVERIFY(QDir(f.folder.path()).mkpath("LANGUAGE/Italiano.lng")); // a folder: unreadable as a file
        Settings s;
        s.language = "Italiano";
        QVERIFY(telvari::writeSettings(f.path("Telvari.xml").toStdString(), s));
        f.start();
        // The failure is known right after the start, but the message is held back until the
        // window is shown, when it arrives through the event loop.
        QVERIFY(!f.app->startUpStatus());
        QVERIFY(f.prompter.messages.empty());
        f.app->show();
        QTRY_COMPARE(f.prompter.messages.size(), std::size_t{1});
        QCOMPARE(f.prompter.messages[0].kind, QStringLiteral("warning"));
        // The beginning and the file name are compared. The reason after the colon is left open.
        QVERIFY2(f.prompter.messages[0].text.startsWith("Cannot read \"") &&
                     f.prompter.messages[0].text.contains("Italiano.lng\": "),
                 qPrintable(f.prompter.messages[0].text));
        QVERIFY(f.app->mainWindow().isVisible());
    }

    // Qt's own buttons follow the chosen language at once, and go back to English with a
    // language Qt has no translation for.
    void qtTextsFollowTheLanguage() {
        const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFile::exists(translations + "/qtbase_de.qm"))
            QSKIP("Qt's translations are not installed (qt6-translations-l10n; scripts/setup installs it)");
        AppFixture f;
        f.start();
        QVERIFY(QFile::copy(QStringLiteral(TELVARI_LANGUAGE_DIR "/Deutsch.lng"), f.path("LANGUAGE/Deutsch.lng")));
        writeFile(f.path("LANGUAGE/Zeta.lng"), "STR15 = Zeta\n");
        // Builds a fresh box on each call, because a button takes its text from the translation
        // installed at that moment. The box is never shown.
        const auto yesText = [] {
            QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
            return box.button(QMessageBox::Yes)->text() + "/" + box.button(QMessageBox::No)->text();
        };
        QCOMPARE(yesText(), QStringLiteral("&Yes/&No"));
        withOptions(f, [&](QWidget* d) {
            f.prompter.answers = {true, true};
            QTest::mouseClick(child<QLabel>(d, "L_L1"), Qt::LeftButton);
            // Asked while the dialog is still open, so the switch reaches Qt's texts without
            // waiting for OK.
            QCOMPARE(yesText(), QStringLiteral("&Ja/&Nein"));
            QTest::mouseClick(child<QLabel>(d, "L_L2"), Qt::LeftButton);
            QCOMPARE(yesText(), QStringLiteral("&Yes/&No"));
            child<QPushButton>(d, "Btn_Cancel")->click();
        });
        // A start in German speaks German from the first box on.
        Settings s;
        s.language = "Deutsch";
        QVERIFY(telvari::writeSettings(f.path("Telvari.xml").toStdString(), s));
        // The old program has to go before the new one starts, so that the second start takes its
        // language from the file just written.
        f.app.reset();
        f.start();
        // The configurator's own boxes, as the user sees them.
        MessageBoxPrompter boxes;
        // This prompter opens real boxes, unlike the fixture's, which records questions. It is
        // given a pointer to the program's texts, so it must not be used after the reset at the
        // end.
        boxes.setTexts(&f.app->shell().texts);
        f.app->mainWindow().show();
        QString buttons;
        // Armed before confirm(), which blocks until the box is closed. The button texts are
        // copied out because the box may be gone by the time they are compared.
        whenModalShows([&](QWidget* shown) {
            auto* box = static_cast<QMessageBox*>(shown);
            buttons = box->button(QMessageBox::Yes)->text() + "/" + box->button(QMessageBox::No)->text();
            saveScreenshot(box, "Deutsch-message-box");
            box->button(QMessageBox::No)->click();
        });
        QVERIFY(!boxes.confirm(&f.app->mainWindow(), qs(f.app->shell().texts[424])));
        QCOMPARE(buttons, QStringLiteral("&Ja/&Nein"));
        // Ending the program takes its translation away with it, so the German buttons do not leak
        // into whatever runs next in this process.
        f.app.reset();
        QCOMPARE(yesText(), QStringLiteral("&Yes/&No"));
    }

    void optionsLayout() {
        AppFixture f;
        f.start();
        // Shown directly rather than through the main window's button, so the code below can go on
        // while the dialog is open.
        TFSoftOptions& d = f.app->softOptions();
        d.show(); // its controls are made when it is first shown
        QCOMPARE(d.size(), QSize(509, 373));
        QCOMPARE(d.windowTitle(), QStringLiteral("Software Options"));
        QCOMPARE(text(&d, "L_SW_Code"), QStringLiteral("KV41508"));
        QCOMPARE(text(&d, "L_SW_Desc"), QStringLiteral("Software Options"));
        auto* tabs = child<QTabWidget>(&d, "PC_Options");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Language"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Connection Options"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Software Settings"));
        // Positions count from each control's own parent. That is why CB_En_Con and
        // CB_Soft_Set_Jump_Table can both stand at 12, 16: they lie on different pages.
        const struct {
            const char* name;
            QPoint at;
        } controls[] = {
            {"Btn_OK", {16, 6}},      {"Btn_Cancel", {134, 6}},  {"L_Sel_Lang", {12, 11}},
            {"I_L1", {24, 40}},       {"L_L1", {80, 56}},        {"I_L2", {26, 94}},
            {"L_L3", {80, 164}},      {"I_L6", {254, 148}},      {"L_L6", {310, 164}},
            {"Btn_Prev", {12, 204}},  {"L_Page_Lang", {220, 212}}, {"Btn_Next", {379, 205}},
            {"CB_En_Con", {12, 16}},  {"CB_Update", {36, 47}},   {"Btn_Check_Update", {36, 78}},
            {"LL_Check_Update", {40, 120}}, {"CB_Soft_Set_Jump_Table", {12, 16}},
            {"CB_DoubleClick_Auto_Size", {12, 39}},
        };
        for (const auto& c : controls) {
            QWidget* control = child<QWidget>(&d, c.name);
            // Stops with the control's name when it is missing, before the pointer is used.
            QVERIFY2(control, c.name);
            QCOMPARE(control->pos(), c.at);
        }
        QCOMPARE(child<QWidget>(&d, "Btn_Check_Update")->size(), QSize(204, 28));
        QCOMPARE(child<QWidget>(&d, "I_L1")->size(), QSize(48, 48));
        for (const char* label : {"L_Sel_Lang", "L_L1", "L_Page_Lang", "LL_Check_Update", "L_SW_Desc"})
            QCOMPARE(child<QLabel>(&d, label)->textFormat(), Qt::PlainText);
        d.reject();
    }

    void aboutBox() {
        AppFixture f;
        f.start();
        QWidget& w = f.app->mainWindow();
        w.show();
        // Stays empty if no modal window appears. The comparison after the click then fails, where
        // the checks inside the callback would simply not have run.
        QString opened;
        whenModalShows([&](QWidget* d) {
            opened = d->objectName();
            QCOMPARE(d->size(), QSize(425, 148));
            QCOMPARE(text(d, "Label1"), QStringLiteral("Software Telvari "));
            QCOMPARE(text(d, "Label2"), QStringLiteral("DALI / BACnet Slave - Converter"));
            QCOMPARE(text(d, "Label6"), QStringLiteral("Software Code : "));
            QCOMPARE(text(d, "Label9"), QStringLiteral("KV41508"));
            QCOMPARE(text(d, "Label3"), QStringLiteral("Version :"));
            QCOMPARE(text(d, "Label10"), QStringLiteral("1.107"));
            QCOMPARE(text(d, "Label8"), QStringLiteral("Document Code :"));
            QCOMPARE(text(d, "Label12"), QStringLiteral("KD41508"));
            QCOMPARE(child<QLabel>(d, "Label9")->pos(), QPoint(240, 62));
            QCOMPARE(child<QLabel>(d, "Label4")->pos(), QPoint(316, 131));
            QVERIFY(!child<QLabel>(d, "Image2")->pixmap().isNull());
            // The picture and the label are each clicked once, and both lead to the same address,
            // which is why two opened addresses are expected below.
            QTest::mouseClick(child<QLabel>(d, "Image2"), Qt::LeftButton);
            QTest::mouseClick(child<QLabel>(d, "Label4"), Qt::LeftButton);
            saveScreenshot(d, "about");
            child<QPushButton>(d, "LbButton1")->click();
            // Checked inside the callback, so it is the button that closes the box and not the end
            // of the test.
            QVERIFY(!d->isVisible());
        });
        child<QToolButton>(&w, "Btn_Info")->click();
        QCOMPARE(opened, QStringLiteral("FAbout"));
        QCOMPARE(f.openedUrls.size(), 2);
        for (const QUrl& url : f.openedUrls) {
            QCOMPARE(url.path(), QStringLiteral("/HOME/default.asp"));
            QCOMPARE(url.query(), QStringLiteral("frompg=KV41508"));
        }
    }
};

// Supplies main() with a QApplication and runs the slots. The include after it is needed because
// the class uses Q_OBJECT in a source file, so its generated code has to be compiled here.
QTEST_MAIN(SoftwareOptionsTest)
#include "software_options_test.moc"
