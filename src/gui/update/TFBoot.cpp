/*
 * Probes a typed address and, if it answers, writes a parameter file and runs the updater; a
 * second button checks the device against values read from the project folder. An update goes
 * strictly in order: probe, store the choices in the shell, get the device type, write the
 * parameters, run the updater, record the load. Events are processed while either action waits on
 * the network, so busy_ bars a second action and cancelRequested_ carries a close request to the
 * running one. The controls do not exist before the first show.
 */
#include "update/TFBoot.h"

#include "app/Shell.h"
#include "app/StartProgram.h"
#include "common/Look.h"
#include "common/WindowAccess.h"
#include "common/Prompter.h"
#include "common/ValueChecks.h"
#include "history/History.h"
#include "update/IcmpEchoClient.h"
#include "update/TFVerify.h"
#include "update/UpdaterParameters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QThread>

#include <algorithm>
#include <future>

namespace telvari::gui {

namespace {

constexpr int kIpPanelHeight = 72;
constexpr int kOptionsPanelHeight = 96;

QFrame* makePanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

// Marks the window busy for the length of a scope: one probe, check or updater at a time.
struct Busy {
    bool& flag;
    // The destructor clears the flag on every way out of the scope, early returns included.
    // Copying is deleted because a copy's end would clear the flag while the action still runs.
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

} // namespace

// The probe's clock: a 10 ms pause lets the window repaint and take a close request.
class TFBoot::WindowClock final : public update::ProbeClock {
public:
    // Keeps a reference to the dialog's flag, not a copy, so a cancel made during a pause is seen.
    // nowMs counts from this construction, so it serves for differences and not as a time of day.
    explicit WindowClock(const bool& cancelRequested) : cancelRequested_(cancelRequested) { started_.start(); }
    std::int64_t nowMs() override { return started_.elapsed(); }
    bool pause(int ms) override {
        QThread::msleep(static_cast<unsigned long>(ms));
        // Handling events can run reject(), which sets the flag; that is why it is read
        // afterwards. Returning false asks the probe to stop.
        QCoreApplication::processEvents();
        return !cancelRequested_;
    }

private:
    const bool& cancelRequested_;
    QElapsedTimer started_;
};

// Creates no controls: their pointers are unusable until buildOnFirstShow has run. The factory is
// called once per probe, so each probe starts with a new echo client.
TFBoot::TFBoot(Shell& shell, Prompter& prompter, QWidget* parent)
    : FirstShowDialog(parent), shell_(shell), prompter_(prompter),
      echoClientFactory_([] { return std::make_unique<update::IcmpEchoClient>(); }),
      clock_(std::make_unique<WindowClock>(cancelRequested_)) {
    setObjectName(QStringLiteral("FBoot"));
    applyWindowLook(this);
}

void TFBoot::buildOnFirstShow() {
    createControls();
    Set_Lang();
}

TFBoot::~TFBoot() = default;

void TFBoot::createControls() {
    const int height = kTitleBandHeight + kIpPanelHeight + kOptionsPanelHeight + kButtonBandHeight;
    makeFixedDialogFrame(this, kClientWidth, height);
    L_SW_Desc = makeTitleBand(this, kClientWidth).desc;

    P_IP_Address = makePanel(this, "P_IP_Address");
    L_IP_Address = makeLabel(P_IP_Address, "L_IP_Address", 16, 14);
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(P_IP_Address);
        edit->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        // The edits start at x = 16, 82, 148 and 214. Each is 60 wide with a gap of 6 that holds
        // the dot, and the last one ends at 274, level with the option list below.
        edit->setGeometry(16 + 66 * i, 36, 60, 21);
        // The filter sees a key before the edit does, which lets KeyPress take the dot away from
        // it.
        edit->installEventFilter(this);
        E_IP[static_cast<std::size_t>(i)] = edit;
        if (i < 3) {
            QLabel* dot = makeLabel(P_IP_Address, "", 79 + 66 * i, 39);
            setLabelText(dot, QStringLiteral("."));
        }
    }

    P_Options = makePanel(this, "P_Options");
    L_Update_Option = makeLabel(P_Options, "L_Update_Option", 16, 10);
    CB_Update_Options = new QComboBox(P_Options);
    L_Update_Option->setBuddy(CB_Update_Options); // the list is labelled by it for a screen reader
    CB_Update_Options->setObjectName(QStringLiteral("CB_Update_Options"));
    CB_Update_Options->setGeometry(16, 30, 258, 22);
    CB_Update_Options->setEditable(false);
    CB_Update_Option_Read_Back = new QCheckBox(P_Options);
    CB_Update_Option_Read_Back->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
    CB_Update_Option_Read_Back->setGeometry(16, 64, 258, 17);
    // Texts from the text table are shown as they are, never as markup.
    for (QLabel* label : {L_SW_Desc, L_IP_Address, L_Update_Option}) label->setTextFormat(Qt::PlainText);

    P_Buttons = makeButtonBand(this, kClientWidth, height);
    Btn_Update = makeButton(P_Buttons, "Btn_Update", 137, 6, 178, 28);
    Btn_Cancel = makeButton(P_Buttons, "Btn_Cancel", 323, 6, 110, 28);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFBoot::reject);
    // Added beside the update's own buttons, in the band's free left part, and last in the
    // tab order.
    Btn_Verify = makeButton(P_Buttons, "Btn_Verify", 16, 6, 113, 28);
    connect(Btn_Verify, &QPushButton::clicked, this, &TFBoot::Btn_VerifyClick);

    QWidget* order[] = {E_IP[0], E_IP[1], E_IP[2], E_IP[3], CB_Update_Options, CB_Update_Option_Read_Back,
                        Btn_Update, Btn_Cancel, Btn_Verify};
    // setTabOrder links two widgets at a time, so the chain is built from the front, neighbour by
    // neighbour.
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TFBoot::Set_Lang() {
    // Without controls there is nothing to label; buildOnFirstShow calls this again once they
    // exist.
    if (!built()) return;
    const TextTable& t = shell_.texts;
    setWindowTitle(qs(t[802]));
    setLabelText(L_SW_Desc, qs(t[803]));
    setLabelText(L_IP_Address, qs(t[806]));
    setLabelText(L_Update_Option, qs(t[814]));
    CB_Update_Options->clear();
    // The position in this list is the option number handed to the updater and the history, so the
    // order of the texts must not change.
    for (int text : {815, 816, 817}) CB_Update_Options->addItem(qs(t[text]));
    // Refilling loses the selection. FormShow therefore calls Set_Lang first and restores the
    // remembered index afterwards.
    CB_Update_Options->setCurrentIndex(0);
    CB_Update_Option_Read_Back->setText(qs(t[818]));
    Btn_Cancel->setText(qs(t[819]));
    Btn_Update->setText(qs(t[820]));
    for (int i = 0; i < 4; ++i) {
        E_IP[static_cast<std::size_t>(i)]->setToolTip(qs(t[821 + i]));
        E_IP[static_cast<std::size_t>(i)]->setAccessibleName(qs(formatText(t[accessText::kIpByte], {i + 1LL})));
    }
    CB_Update_Options->setToolTip(qs(t[832]));
    CB_Update_Option_Read_Back->setToolTip(qs(t[833]));
    Btn_Cancel->setToolTip(qs(t[834]));
    Btn_Update->setToolTip(qs(t[835]));
    Btn_Verify->setText(qs(t[bacnet::text::kVerifyButton]));
    Btn_Verify->setToolTip(hintText(t[bacnet::text::kVerifyHint]));
    // The verify window is created by the first check, so until then there is none to relabel.
    if (verify_) verify_->Set_Lang();
}

void TFBoot::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when a minimized window
    // is restored. Running FormShow then would overwrite what the user has typed.
    if (!event->spontaneous()) FormShow();
}

void TFBoot::FormShow() {
    Set_Lang();
    // The panels stack from the top in this order; the button band stays at the bottom.
    P_IP_Address->setVisible(Form_Type == kEthernetForm);
    P_IP_Address->setGeometry(0, kTitleBandHeight, kClientWidth, kIpPanelHeight);
    // QRect::bottom() is top + height - 1, hence the + 1. The address panel gets its geometry even
    // when hidden, so the options stand at the same height for every form type.
    P_Options->setGeometry(0, P_IP_Address->geometry().bottom() + 1, kClientWidth, kOptionsPanelHeight);
    P_Options->show();

    std::array<std::string, 4> parts;
    const std::string& last = shell_.settings.ipAddress;
    // If the remembered address does not split into four parts, the edits keep what they hold.
    if (!last.empty() && Split_IP_Address(last, parts))
        for (std::size_t i = 0; i < 4; ++i) E_IP[i]->setText(qs(parts[i]));

    CB_Update_Options->setCurrentIndex(shell_.updateOptionIndex);
    CB_Update_Option_Read_Back->setChecked(shell_.updateReadBack);
    centreOnScreen(this);
    if (E_IP[0]->isVisible() && E_IP[0]->isEnabled()) E_IP[0]->setFocus();
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (QLineEdit* edit : E_IP)
            if (edit == watched) return KeyPress(edit, static_cast<QKeyEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}

// A dot moves on to the next edit and is swallowed, so typing 192.168 puts 192 in the first edit
// and 168 in the second. In the last edit the dot is swallowed without a move. False hands any
// other key on to the edit.
bool TFBoot::KeyPress(QLineEdit* edit, QKeyEvent* key) {
    if (key->text() != QStringLiteral(".")) return false;
    const auto it = std::find(E_IP.begin(), E_IP.end(), edit);
    if (it != E_IP.end() && it + 1 != E_IP.end() && (*(it + 1))->isVisible() && (*(it + 1))->isEnabled())
        (*(it + 1))->setFocus(Qt::TabFocusReason);
    return true;
}

// Joins the four edits without judging them: empty ones give "...". Whether the result is an
// address is left to the probe or to parseUnicastAddress.
std::string TFBoot::typedAddress() const {
    std::string joined;
    for (std::size_t i = 0; i < E_IP.size(); ++i) {
        if (i) joined += '.';
        joined += E_IP[i]->text().toStdString();
    }
    return joined;
}

// Cancel, Escape and the title bar's close button all arrive here. During a probe or check the
// dialog must stay alive, because the handler is still on the call stack; the request is just
// noted, and the handler closes the dialog when it gets control back.
void TFBoot::reject() {
    if (busy_) {
        cancelRequested_ = true;
        return;
    }
    QDialog::reject();
}

bool TFBoot::Send_Ping(const std::string& host) {
    // The old probe refers to the old echo client, so it has to go before the next line replaces
    // that client.
    probe_.reset();
    echoClient_ = echoClientFactory_();
    // The probe is kept after the call: its failure, cancel state and answering address are read
    // later by the update steps.
    probe_ = std::make_unique<update::Probe>(*echoClient_, *clock_);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool answered = probe_->Send_Ping(host);
    QApplication::restoreOverrideCursor();
    return answered;
}

// Call it after Send_Ping, since probe_ is dereferenced. The open failure is tested first, because
// without a socket the ping result has no meaning.
void TFBoot::reportFailedProbe() {
    const TextTable& t = shell_.texts;
    if (const auto& failure = probe_->openFailure()) {
        // No socket at all says nothing about the address; name the real cause and its fix.
        prompter_.error(this, failure->notPermitted ? qs(t[msg::kProbeNotPermitted]) : qs(failure->reason));
    } else if (probe_->ping_res() == 2) {
        prompter_.warning(this, qs(t[836]));
    } else {
        prompter_.error(this, qs(t[837]));
    }
}

Status TFBoot::Get_Type_Dev(int& typeDev) const {
    return update::Get_Type_Dev(shell_.files[ProjectFile::ParGen], typeDev);
}

// Option and read-back come from the shell and not from the controls, so Btn_UpdateClick must
// store them before it calls this. A write failure is reported here, and the caller just stops on
// false.
bool TFBoot::Compile_XML_Parameter(int Type_dev) {
    update::UpdaterParameters p;
    // The address that answered the probe; the remembered text may be a name.
    p.ipAddress = probe_ && !probe_->address().empty() ? probe_->address() : shell_.settings.ipAddress;
    p.option = shell_.updateOptionIndex;
    p.readBack = shell_.updateReadBack;
    p.typeDev = Type_dev;
    p.masterFolder = shell_.masterFolder;
    p.projectFolder = shell_.projectFolder;
    if (const Status s = update::writeParameterFile(shell_.updaterParameterFile(), p); !s) {
        prompter_.error(this, qs(s.text(shell_.texts)));
        return false;
    }
    return true;
}

void TFBoot::Btn_UpdateClick() {
    // One probe or updater at a time: the window keeps handling clicks while it probes.
    if (busy_) return;
    const Busy busy{busy_};
    cancelRequested_ = false;
    lastUpdaterExit_.reset();

    // The choices are taken as they stand at the click; what is typed during the probe
    // changes nothing of this update.
    const std::string address = typedAddress();
    const int option = CB_Update_Options->currentIndex();
    const bool readBack = CB_Update_Option_Read_Back->isChecked();

    if (!Send_Ping(address)) {
        if (probe_->cancelled())
            QDialog::reject();
        else
            reportFailedProbe();
        return;
    }
    // Stored once the probe has been answered, so a mistyped or silent address does not replace
    // the remembered one.
    shell_.settings.ipAddress = address;
    shell_.updateOptionIndex = option;
    shell_.updateReadBack = readBack;

    int typeDev = 0;
    if (const Status s = Get_Type_Dev(typeDev); !s) {
        prompter_.error(this, qs(s.text(shell_.texts)));
        return;
    }
    if (!Compile_XML_Parameter(typeDev)) return;
    const std::filesystem::path updater = shell_.updaterProgram();
    // Taken before the updater runs, so the history holds the start of the load and not its end.
    const history::Clock::time_point started = history::Clock::now();
    lastUpdaterExit_ = Start_Program(QString::fromStdString(updater.string()), QString(), 0);
    // The project keeps what was loaded where, and how the updater ended.
    const std::string loadedAt = probe_ && !probe_->address().empty() ? probe_->address() : address;
    if (const Status s = history::keepLoad(shell_.projectFolder, {started, loadedAt, option, readBack, lastUpdaterExit_}); !s)
        prompter_.warning(this, qs(s.text(shell_.texts)));
}

// Sends no probe first. Address and expected values are checked before busy_ is set and the verify
// window appears, so bad input ends with a message alone.
void TFBoot::Btn_VerifyClick() {
    if (busy_) return;
    const TextTable& t = shell_.texts;
    const std::string typed = typedAddress();
    bacnet::Endpoint to;
    std::string why;
    if (!bacnet::parseUnicastAddress(typed, to.address, why)) {
        prompter_.error(this, qs(formatArgs(t[bacnet::text::kBadAddress], std::vector<std::string>{typed})));
        return;
    }
    bacnet::Expected expected;
    if (const Status s = bacnet::readExpected(shell_.projectFolder, expected); !s) {
        prompter_.error(this, qs(s.text(t)));
        return;
    }
    // The address comes from the edits, but the port is the one the project expects.
    to.port = expected.port;
    const Busy busy{busy_};
    cancelRequested_ = false;

    // Created once and reused by later checks; as a child of this dialog it is destroyed along
    // with it.
    if (!verify_) verify_ = new TFVerify(t, this);
    verify_->placeNear(this);
    verify_->showChecking(typed);
    verify_->setWindowModality(Qt::WindowModal);
    verify_->show();
    // The check waits on the network; the window keeps painting meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The task works on copies, so the worker thread touches no member of the window while events
    // are being handled here.
    auto check = std::async(std::launch::async, [expected, to, settings = bacnetSettings_] {
        return bacnet::checkDevice(expected, to, settings);
    });
    // Alternates up to 10 ms of waiting with up to 10 ms of events. A cancel does not shorten the
    // check: the flag is read after the loop has ended.
    while (check.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::restoreOverrideCursor();
    // get() also rethrows an exception from the task; the cursor has been restored by then.
    verify_->showResult(check.get());
    if (cancelRequested_) {
        verify_->hide();
        QDialog::reject();
    }
}

} // namespace telvari::gui
