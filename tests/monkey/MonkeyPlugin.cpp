// A random-input driver inside the configurator: Qt loads it as an input plugin at start-up
// (QT_QPA_GENERIC_PLUGINS=telvari-monkey), and from then on it clicks and types into whatever
// window is on top, through the same window-system path a real mouse and keyboard take.
//
// Settings (environment):
//   TELVARI_MONKEY_SEED      seed of this start's random choices
//   TELVARI_MONKEY_LOG       file that receives one line per action (appended, flushed)
//   TELVARI_MONKEY_SECONDS   how long to act; then the program is asked to quit
//   TELVARI_MONKEY_INTERVAL  milliseconds between actions (default 20)
// A watchdog thread aborts the program, so the sanitizer prints the main thread's stack, when
// no action could be taken for 10 seconds (not counting time spent waiting for a processor on
// a busy machine): the event loop stopped, or a loop runs that takes no input.
#include <QApplication>
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::chrono::seconds kHangLimit{10};

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

class Monkey : public QObject {
public:
    Monkey()
        : random_(envNumber("TELVARI_MONKEY_SEED", 1)), seconds_(envNumber("TELVARI_MONKEY_SECONDS", 60)),
          mainThread_(pthread_self()), mainTid_(gettid()) {
        if (const char* path = std::getenv("TELVARI_MONKEY_LOG"); path && *path) log_ = std::fopen(path, "a");
        clock_.start();
        beat();
        timer_.setInterval(static_cast<int>(envNumber("TELVARI_MONKEY_INTERVAL", 20)));
        // The tick only queues the action: an action that opens a modal window runs a nested
        // loop, and a timer is not fired again while its own handler is still running.
        connect(&timer_, &QTimer::timeout, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { act(); }, Qt::QueuedConnection);
        });
        timer_.start();
        watchdog_ = std::thread([this] { watch(); });
        // The toolkit's warnings go into the log too, between the actions that caused them.
        instance_ = this;
        previousHandler_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (instance_) instance_->write("qt: " + text.toStdString());
                if (previousHandler_) previousHandler_(type, context, text);
            });
    }

    ~Monkey() override {
        qInstallMessageHandler(previousHandler_);
        instance_ = nullptr;
        stopping_ = true;
        if (watchdog_.joinable()) watchdog_.join();
        if (log_) std::fclose(log_);
    }

private:
    static std::int64_t now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void beat() { lastBeat_ = now(); }

    // Milliseconds the main thread has spent waiting for a processor (0 where the kernel
    // does not tell), so that a program starved by a busy machine does not count as hung.
    std::int64_t queueWait() const {
        std::ifstream stat("/proc/self/task/" + std::to_string(mainTid_) + "/schedstat");
        long long running = 0, waiting = 0;
        return stat >> running >> waiting ? waiting / 1000000 : 0;
    }

    void watch() {
        std::int64_t seenBeat = lastBeat_, idle = 0, lastPoll = now(), lastWait = queueWait();
        while (!stopping_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const std::int64_t t = now(), wait = queueWait(), beat = lastBeat_;
            if (beat != seenBeat)
                seenBeat = beat, idle = 0;
            else
                idle += std::max<std::int64_t>(0, (t - lastPoll) - (wait - lastWait));
            lastPoll = t, lastWait = wait;
            if (idle < std::chrono::milliseconds(kHangLimit).count()) continue;
            write("HANG: no input taken for " + std::to_string(idle / 1000) + " s");
            // An abort in the main thread makes the sanitizer print where it is stuck.
            pthread_kill(mainThread_, SIGABRT);
            std::this_thread::sleep_for(std::chrono::seconds(5));
            _exit(97);
        }
    }

    void write(const std::string& line) {
        if (!log_) return;
        std::fprintf(log_, "%s\n", line.c_str());
        std::fflush(log_);
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int percent) { return pick(100) < percent; }

    // The window that takes input now: an open popup, else the modal window on top, else the
    // active window, else any visible top-level window.
    static QWidget* topWindow() {
        if (QWidget* w = QApplication::activePopupWidget()) return w;
        if (QWidget* w = QApplication::activeModalWidget()) return w;
        if (QWidget* w = QApplication::activeWindow()) return w;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) return w;
        return nullptr;
    }

    static std::string describe(const QWidget* w) {
        std::string name = w->objectName().toStdString();
        return std::string(w->metaObject()->className()) + (name.empty() ? "" : "(" + name + ")");
    }

    // A point in `window`: half the time anywhere, else inside one of its visible controls,
    // which reaches small buttons and check boxes far more often.
    QPoint pointIn(QWidget* window, std::string& what) {
        if (chance(50)) {
            QList<QWidget*> controls;
            for (QWidget* c : window->findChildren<QWidget*>())
                if (c->window() == window && c->isVisible() && c->width() > 0 && c->height() > 0)
                    controls.append(c);
            if (!controls.isEmpty()) {
                QWidget* c = controls[pick(static_cast<int>(controls.size()))];
                what = describe(c);
                return c->mapTo(window, QPoint(pick(c->width()), pick(c->height())));
            }
        }
        what = "anywhere";
        return {pick(std::max(1, window->width())), pick(std::max(1, window->height()))};
    }

    // Each action is logged before it runs, so the log ends with the one that crashed.
    void typeText(const QPointer<QWindow>& w) {
        static const char* const kTexts[] = {
            "0",
            "1",
            "7",
            "12",
            "255",
            "256",
            "1439",
            "1440",
            "65535",
            "-1",
            "99999999999",
            "3.5",
            "0,5",
            "127.0.0.1",
            "192.168.1.",
            "300.1.1.1",
            "a",
            "Name",
            "x y",
            "<&\"'>",
            "..",
            "/",
            "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
        };
        std::string text = kTexts[pick(static_cast<int>(std::size(kTexts)))];
        if (chance(5))
            text.assign(static_cast<std::size_t>(40 + pick(300)), static_cast<char>('a' + pick(26)));
        log(text.size() > 40 ? "type " + std::to_string(text.size()) + " x '" + text.substr(0, 1) + "'"
                             : "type \"" + text + "\"");
        for (char c : text) {
            if (!w) return;
            QTest::keyClick(w.data(), c);
        }
    }

    void pressKey(const QPointer<QWindow>& w) {
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* name;
        };
        static const Key kKeys[] = {
            {Qt::Key_Tab, Qt::NoModifier, "Tab"},
            {Qt::Key_Tab, Qt::ShiftModifier, "Shift+Tab"},
            {Qt::Key_Return, Qt::NoModifier, "Return"},
            {Qt::Key_Escape, Qt::NoModifier, "Escape"},
            {Qt::Key_Delete, Qt::NoModifier, "Delete"},
            {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
            {Qt::Key_Up, Qt::NoModifier, "Up"},
            {Qt::Key_Down, Qt::NoModifier, "Down"},
            {Qt::Key_Left, Qt::NoModifier, "Left"},
            {Qt::Key_Right, Qt::NoModifier, "Right"},
            {Qt::Key_Home, Qt::NoModifier, "Home"},
            {Qt::Key_End, Qt::NoModifier, "End"},
            {Qt::Key_PageDown, Qt::NoModifier, "PageDown"},
            {Qt::Key_PageUp, Qt::NoModifier, "PageUp"},
            {Qt::Key_Space, Qt::NoModifier, "Space"},
            {Qt::Key_F2, Qt::NoModifier, "F2"},
            {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
            {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
            {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
            {Qt::Key_X, Qt::ControlModifier, "Ctrl+X"},
            {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
            {Qt::Key_Down, Qt::AltModifier, "Alt+Down"},
            {Qt::Key_Down, Qt::ShiftModifier, "Shift+Down"},
        };
        const Key& k = kKeys[pick(static_cast<int>(std::size(kKeys)))];
        log(std::string("key ") + k.name);
        QTest::keyClick(w.data(), k.key, k.modifiers);
    }

    void click(QWidget* window, const QPointer<QWindow>& w, int kind) {
        static const char* const kNames[] = {"click", "double-click", "right-click"};
        std::string control;
        const QPoint p = pointIn(window, control);
        log(std::string(kNames[kind]) + " " + control + " at " + std::to_string(p.x()) + "," +
            std::to_string(p.y()));
        if (kind == 1)
            QTest::mouseDClick(w.data(), Qt::LeftButton, Qt::NoModifier, p);
        else
            QTest::mouseClick(w.data(), kind == 0 ? Qt::LeftButton : Qt::RightButton, Qt::NoModifier, p);
    }

    // An action runs again inside an earlier one when that one waits in a nested loop: a
    // modal window or popup it opened, or the events the test functions process after each
    // input. Only the first is an action of its own; in the second the earlier action is not
    // finished yet, and a window it just closed has not returned from its loop.
    void act() {
        QWidget* window = topWindow();
        const bool opened = window && (window->isModal() || window->windowType() == Qt::Popup);
        if (!targets_.empty() &&
            (!opened || std::find(targets_.begin(), targets_.end(), window) != targets_.end()))
            return;
        targets_.push_back(window);
        actOnce(window);
        targets_.pop_back();
    }

    void actOnce(QWidget* window) {
        // The watchdog counts from the last action: a program that no longer takes input is
        // as hung as one whose event loop stopped.
        beat();
        if (clock_.elapsed() >= static_cast<qint64>(seconds_) * 1000) {
            if (!quitting_) write("deadline: quitting");
            quitting_ = true;
            QCoreApplication::exit(0);
            return;
        }
        if (!window || !window->windowHandle()) return;
        const QPointer<QWindow> w(window->windowHandle());
        where_ = describe(window);
        const int roll = pick(100);
        if (roll < 30)
            click(window, w, 0);
        else if (roll < 40)
            click(window, w, 1);
        else if (roll < 47)
            click(window, w, 2);
        else if (roll < 80)
            pressKey(w);
        else if (roll < 98 || (!window->isModal() && window->windowType() != Qt::Popup && chance(90)))
            typeText(w); // the main window is rarely closed this way: each close ends the program
        else {
            log("close window"); // the window manager's close button
            w->close();
        }
    }

    void log(const std::string& what) { write(std::to_string(++actions_) + " " + where_ + ": " + what); }

    std::mt19937_64 random_;
    std::uint64_t seconds_;
    pthread_t mainThread_;
    pid_t mainTid_;
    std::FILE* log_ = nullptr;
    QElapsedTimer clock_;
    QTimer timer_;
    std::atomic<std::int64_t> lastBeat_{0};
    std::atomic<bool> stopping_{false};
    std::thread watchdog_;
    std::vector<QPointer<QWidget>> targets_;
    long actions_ = 0;
    std::string where_;
    bool quitting_ = false;
    static inline Monkey* instance_ = nullptr;
    static inline QtMessageHandler previousHandler_ = nullptr;
};

class MonkeyPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "monkey.json")
public:
    QObject* create(const QString& key, const QString&) override {
        return key == QLatin1String("telvari-monkey") ? new Monkey : nullptr;
    }
};

} // namespace

#include "MonkeyPlugin.moc"
