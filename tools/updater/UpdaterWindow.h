#pragma once

#include "update/Updater.h"
#include "update/UpdaterJob.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace telvari {
class TextTable;
namespace gui {
class Prompter;
}
} // namespace telvari

namespace telvari::updater {

// The updater's window: the operation under way, a progress bar and the log. The transfer
// runs on a thread of its own so that the window keeps painting; closing the window while it
// runs asks the transfer to stop and waits for it. Before an older firmware replaces the
// converter's, it asks, unless the downgrade was allowed beforehand.
class UpdaterWindow final : public QDialog {
    Q_OBJECT
public:
    // `texts` (the user's language) and `prompter` outlive the window.
    UpdaterWindow(update::UpdaterTiming timing, update::FirmwareTrust trust, const TextTable& texts,
                  gui::Prompter& prompter, QWidget* parent = nullptr);
    ~UpdaterWindow() override;

    // Starts the operations of `job`.
    void start(update::UpdaterJob job);
    // Shows a failure that came before any operation (a parameter file that cannot be read).
    void showFailure(update::Outcome outcome, const QString& message);

    bool running() const { return worker_.joinable() && !result_; }
    // The run's end, once it is over.
    const std::optional<update::UpdaterResult>& outcome() const { return result_; }

signals:
    void finished(int exitCode);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    class Listener;
    void appendLog(const QString& line);
    bool askOlderFirmware(const update::OlderFirmware& older);
    void end(update::UpdaterResult result);

    update::UpdaterTiming timing_;
    update::FirmwareTrust trust_;
    const TextTable& texts_;
    gui::Prompter& prompter_;
    QLabel* L_Operation = nullptr;
    QProgressBar* PB_Progress = nullptr;
    QLabel* L_Result = nullptr;
    QPlainTextEdit* M_Log = nullptr;
    QPushButton* Btn_Close = nullptr;
    std::unique_ptr<Listener> listener_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    std::optional<update::UpdaterResult> result_;
};

} // namespace telvari::updater
