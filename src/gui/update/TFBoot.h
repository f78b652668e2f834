#pragma once

#include "common/FirstShowDialog.h"
#include "common/LanguageForm.h"
#include "bacnet/BacnetClient.h"
#include "update/Probe.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class Prompter;
class TFVerify;

// The update dialog: probes the converter at the typed address, writes the updater's
// parameter file and starts the updater beside the configurator.
class TFBoot final : public FirstShowDialog, public LanguageForm {
    Q_OBJECT
public:
    using EchoClientFactory = std::function<std::unique_ptr<update::EchoClient>()>;

    static constexpr int kClientWidth = 449;
    static constexpr int kEthernetForm = 1;

    TFBoot(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);
    ~TFBoot() override;

    // Which form the dialog shows; only the Ethernet form is built in this variant.
    int Form_Type = kEthernetForm;

    void Set_Lang() override;
    void FormShow();
    // Key handler of the address edits: "." moves on to the next one and is never typed.
    bool KeyPress(QLineEdit* edit, QKeyEvent* key);
    void Btn_UpdateClick();
    // Asks the converter at the typed address over BACnet/IP whether it answers with the
    // open project's identity, and shows the table. Opens only on a click.
    void Btn_VerifyClick();
    // The table of the last check; none before the first.
    TFVerify* verifyWindow() const { return verify_; }
    void setBacnetSettings(const bacnet::ClientSettings& settings) { bacnetSettings_ = settings; }
    // Probes the address `host`; true when the converter answered.
    bool Send_Ping(const std::string& host);
    // The BACnet mode of the open project; fails with the reason when ParGen.xml cannot be read.
    Status Get_Type_Dev(int& typeDev) const;
    // Writes Ethernet_Update.xml from the stored choices; shows why when it cannot.
    bool Compile_XML_Parameter(int Type_dev);

    int ping_res() const { return probe_ ? probe_->ping_res() : 0; }
    // True while a probe or the updater runs.
    bool busy() const { return busy_; }
    // The four address texts as typed, joined with ".".
    std::string typedAddress() const;
    // The updater's exit code after the last update; nothing when it could not be started,
    // outlasted the wait or ended on a signal. The dialog shows nothing of it.
    std::optional<int> lastUpdaterExit() const { return lastUpdaterExit_; }

    // Tests put a fake in place of the ICMP socket.
    void setEchoClientFactory(EchoClientFactory factory) { echoClientFactory_ = std::move(factory); }

public slots:
    // While a probe runs, closing the dialog stops the probe first.
    void reject() override;

protected:
    void buildOnFirstShow() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class WindowClock;

    void createControls();
    void reportFailedProbe();

    Shell& shell_;
    Prompter& prompter_;
    EchoClientFactory echoClientFactory_;
    std::unique_ptr<update::EchoClient> echoClient_;
    std::unique_ptr<WindowClock> clock_;
    std::unique_ptr<update::Probe> probe_;
    bool busy_ = false;
    std::optional<int> lastUpdaterExit_;
    bool cancelRequested_ = false;

    QLabel* L_SW_Desc = nullptr;
    QFrame* P_IP_Address = nullptr;
    QLabel* L_IP_Address = nullptr;
    std::array<QLineEdit*, 4> E_IP{};
    QFrame* P_Options = nullptr;
    QLabel* L_Update_Option = nullptr;
    QComboBox* CB_Update_Options = nullptr;
    QCheckBox* CB_Update_Option_Read_Back = nullptr;
    QFrame* P_Buttons = nullptr;
    QPushButton* Btn_Update = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Verify = nullptr;
    TFVerify* verify_ = nullptr;
    bacnet::ClientSettings bacnetSettings_;
};

} // namespace telvari::gui
