#pragma once

#include "bacnet/DeviceCheck.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace telvari {
class TextTable;
}

namespace telvari::gui {

// The result of the BACnet/IP check as a table: what the project expects beside what the
// device answered, line by line, and the verdict below. Opened by the update dialog's
// Verify button only.
class TFVerify final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 600;
    static constexpr int kClientHeight = 296;

    TFVerify(const TextTable& texts, QWidget* parent);

    // While the check runs: an empty table and the address being asked.
    void showChecking(const std::string& address);
    void showResult(const bacnet::CheckResult& result);
    // Refills every text in the current language.
    void Set_Lang();
    // Below the window `over` where the screen has room, else above it; centred on it
    // otherwise, so that the address asked stays in sight.
    void placeNear(const QWidget* over);

private:
    void fill();

    const TextTable& texts_;
    std::optional<std::string> checking_;
    std::optional<bacnet::CheckResult> result_;
    QTableWidget* SG_Verify = nullptr;
    QLabel* L_Verdict = nullptr;
    QPushButton* Btn_Close = nullptr;
};

} // namespace telvari::gui
