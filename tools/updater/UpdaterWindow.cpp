/*
 * Runs an update on a worker thread and shows its course in a dialog. Reports travel one way, as
 * calls queued to the window's thread, so widgets are touched only there; the flag cancel_ travels
 * the other way and asks the worker to stop. The worker's last act is to queue end(), which joins
 * the thread, stores the result and turns the Cancel button into Close. Until end() has run the
 * window counts as running and refuses to close. Closing it afterwards makes the outcome the
 * dialog's return value.
 */
#include "UpdaterWindow.h"

#include "common/Look.h"
#include "common/Prompter.h"
#include "i18n/TextTable.h"
#include "update/UdpLink.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <future>

namespace telvari::updater {

using gui::qs;

// Hands the transfer's reports to the window's thread.
class UpdaterWindow::Listener final : public update::UpdaterListener {
public:
    explicit Listener(UpdaterWindow* window) : window_(window) {}
    void operationStarted(int index, int count, const std::string& what) override {
        post([index, count, text = qs(what)](UpdaterWindow* w) {
            // `index` counts from 0, so index 0 of 3 reads "Operation 1 of 3". The free text is
            // inserted last, so a %1 or %2 inside it is left as it is.
            w->L_Operation->setText(
                QStringLiteral("Operation %1 of %2: %3").arg(index + 1).arg(count).arg(text));
            w->PB_Progress->setValue(0);
        });
    }
    void progress(std::size_t done, std::size_t total) override {
        // 512 of 2048 bytes give 25. A total of 0 counts as finished, which also avoids dividing
        // by zero.
        const int percent = total ? static_cast<int>(done * 100 / total) : 100;
        // Only a changed percentage is posted, so many small blocks do not flood the window's
        // event queue.
        if (percent == lastPercent_) return;
        lastPercent_ = percent;
        post([percent](UpdaterWindow* w) { w->PB_Progress->setValue(percent); });
    }
    void log(const std::string& line) override {
        post([text = qs(line)](UpdaterWindow* w) { w->appendLog(text); });
    }
    // Asked on the transfer's thread; the window's thread shows the question. A window that
    // closes meanwhile is a No.
    bool allowOlderFirmware(const update::OlderFirmware& older) override {
        // Shared by this function and the queued question: when a cancel ends the wait early, the
        // question may still be answered later and needs a live promise to write to.
        auto answer = std::make_shared<std::promise<bool>>();
        std::future<bool> asked = answer->get_future();
        post([older, answer](UpdaterWindow* w) { answer->set_value(w->askOlderFirmware(older)); });
        // The wait is cut into steps of 100 ms to look at cancel_. The destructor joins this
        // thread from the window's thread, where the queued question could then no longer run; an
        // unlimited wait would block both.
        while (asked.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            if (window_->cancel_) return false;
        return asked.get();
    }

private:
    // Calls run in the order they were posted. The window is also the context object, so Qt drops
    // calls still queued when it is destroyed. `f` must own its data, as the caller's references
    // are gone by then.
    template <class F> void post(F f) {
        QMetaObject::invokeMethod(
            window_, [w = window_, f] { f(w); }, Qt::QueuedConnection);
    }
    UpdaterWindow* window_;
    // No real percentage, so the first report is posted even when it is 0.
    int lastPercent_ = -1;
};

UpdaterWindow::UpdaterWindow(update::UpdaterTiming timing, update::FirmwareTrust trust, const TextTable& texts,
                             gui::Prompter& prompter, QWidget* parent)
    : QDialog(parent), timing_(timing), trust_(trust), texts_(texts), prompter_(prompter) {
    setObjectName(QStringLiteral("FEthernet_Update"));
    gui::applyWindowLook(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    L_Operation = new QLabel(QStringLiteral("Reading the parameter file"), this);
    L_Operation->setObjectName(QStringLiteral("L_Operation"));
    L_Operation->setFont(gui::verdana(12, true));
    // Plain text keeps Qt from reading markup into names that come from the job.
    L_Operation->setTextFormat(Qt::PlainText);
    QPalette strong = L_Operation->palette();
    strong.setColor(QPalette::WindowText, Qt::black);
    L_Operation->setPalette(strong);
    PB_Progress = new QProgressBar(this);
    PB_Progress->setObjectName(QStringLiteral("PB_Progress"));
    PB_Progress->setRange(0, 100);
    PB_Progress->setValue(0);
    L_Result = new QLabel(QStringLiteral("Working..."), this);
    L_Result->setObjectName(QStringLiteral("L_Result"));
    L_Result->setTextFormat(Qt::PlainText);
    L_Result->setWordWrap(true);
    M_Log = new QPlainTextEdit(this);
    M_Log->setObjectName(QStringLiteral("M_Log"));
    M_Log->setReadOnly(true);
    M_Log->setFont(gui::verdana(11));
    Btn_Close = gui::makeButton(this, "Btn_Close", 0, 0, 110, 28);
    Btn_Close->setText(QStringLiteral("Cancel"));
    // The button keeps this one connection under both labels; reject() decides between cancelling
    // and closing.
    connect(Btn_Close, &QPushButton::clicked, this, &UpdaterWindow::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Close);
    layout->addWidget(L_Operation);
    layout->addWidget(PB_Progress);
    layout->addWidget(L_Result);
    layout->addWidget(M_Log, 1);
    layout->addLayout(buttons);
    setFixedSize(560, 380);
}

// cancel_ is set before the join so that the transfer can end early. The join must come before the
// members go, since the worker uses listener_, timing_ and cancel_, and destroying a joinable
// std::thread terminates the program.
UpdaterWindow::~UpdaterWindow() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

void UpdaterWindow::appendLog(const QString& line) {
    M_Log->appendPlainText(line);
}

bool UpdaterWindow::askOlderFirmware(const update::OlderFirmware& older) {
    // The order held version, file, offered version is what the text's placeholders refer to, in
    // each language.
    return prompter_.confirm(this, qs(formatArgs(texts_[msg::kOlderFirmwareQuestion],
                                                 std::vector<std::string>{std::to_string(older.held), older.file,
                                                                          std::to_string(older.offered)})));
}

// Must not be called while an earlier worker is still unjoined: assigning to a joinable
// std::thread terminates the program. The listener is made first because the worker uses it from
// its start.
void UpdaterWindow::start(update::UpdaterJob job) {
    if (!job.title.empty()) setWindowTitle(qs(job.title));
    listener_ = std::make_unique<Listener>(this);
    worker_ = std::thread([this, job = std::move(job)] {
        update::UdpLink link;
        update::Updater updater(link, timing_, trust_, *listener_, &cancel_);
        update::UpdaterResult r = updater.run(job);
        // Queued after the reports the worker posted, so the last log lines appear before the
        // result. `r` is copied because the worker's own is gone when end() runs.
        QMetaObject::invokeMethod(
            this, [this, r] { end(r); }, Qt::QueuedConnection);
    });
}

// Takes the same way out as a finished run, through end(), though no worker was started. With
// result_ set, the next close returns `outcome`.
void UpdaterWindow::showFailure(update::Outcome outcome, const QString& message) {
    L_Operation->setText(QStringLiteral("Nothing was sent to the converter"));
    appendLog(message);
    end({outcome, message.toStdString()});
}

void UpdaterWindow::end(update::UpdaterResult r) {
    // The worker has nothing left to do after queueing this call, so the join is short. After
    // showFailure() there is no thread to join.
    if (worker_.joinable()) worker_.join();
    result_ = r;
    const bool ok = r.outcome == update::Outcome::Success;
    if (ok) PB_Progress->setValue(100);
    L_Result->setText(ok ? QStringLiteral("Update complete.")
                         : QStringLiteral("Update failed: ") + qs(r.message));
    QPalette palette = L_Result->palette();
    palette.setColor(QPalette::WindowText, ok ? QColor(0, 110, 0) : QColor(180, 0, 0));
    L_Result->setPalette(palette);
    Btn_Close->setText(QStringLiteral("Close"));
    emit finished(static_cast<int>(r.outcome));
}

// Reached from the button, the Escape key and closeEvent(). While a run is under way it only asks
// for the stop; the user closes the window once end() has shown the result.
void UpdaterWindow::reject() {
    if (running()) {
        // The transfer stops at its next request; the window closes once it has.
        cancel_ = true;
        L_Result->setText(QStringLiteral("Cancelling..."));
        return;
    }
    // Without a result nothing was run, which counts as Cancelled.
    done(result_ ? static_cast<int>(result_->outcome) : static_cast<int>(update::Outcome::Cancelled));
}

void UpdaterWindow::closeEvent(QCloseEvent* event) {
    if (running()) {
        // Ignoring the event keeps the window open while the worker still reports to it.
        event->ignore();
        reject();
        return;
    }
    // Qt's own handler calls reject() for a visible dialog, so the title bar's close button
    // returns the same code as the Close button.
    QDialog::closeEvent(event);
}

} // namespace telvari::updater
