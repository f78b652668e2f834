/*
 * Exports the GSDML file in two stages. TFProfinetFileName composes the file name from a fixed
 * first part, the user's text and a dated last part; ProfinetExport then asks for a folder and
 * writes the file there. The name passes between them in Name_File_XML, which is read only after
 * the dialog was accepted. Both fixed parts live in labels, which the OK button reads back.
 */
#include "pages/variants/TFProfinetFileName.h"

#include "app/Shell.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "pages/variants/Gsdml.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace telvari::gui {

namespace gsdml = variants::gsdml;

namespace {
constexpr int kWidth = 540;
constexpr int kHeight = 205;
} // namespace

TFProfinetFileName::TFProfinetFileName(Shell& shell, Prompter& prompter, QWidget* parent)
    : FirstShowDialog(parent), shell_(shell), prompter_(prompter) {
    setObjectName(QStringLiteral("FProfinetFileName"));
    applyWindowLook(this);
    makeFixedDialogFrame(this, kWidth, kHeight);
}

void TFProfinetFileName::buildOnFirstShow() {
    L_SW_Desc = makeTitleBand(this, kWidth).desc;
    Label1 = makeLabel(this, "Label1", 16, 78, true);
    Label2 = makeLabel(this, "Label2", 16, 104);
    Label4 = makeLabel(this, "Label4", 262, 104);
    Label5 = makeLabel(this, "Label5", 416, 104);
    L_XML_Fix1 = makeLabel(this, "L_XML_Fix1", 16, 129);
    // This label is data as well as display: Btn_OKClick takes the first part of the name from it,
    // so Set_Lang leaves it alone.
    setLabelText(L_XML_Fix1, qs(gsdml::fixedFirstPart()));
    E_XML_User = new QLineEdit(this);
    E_XML_User->setObjectName(QStringLiteral("E_XML_User"));
    E_XML_User->setGeometry(262, 125, 146, 22);
    L_XML_Fix2 = makeLabel(this, "L_XML_Fix2", 416, 129);
    QFrame* band = makeButtonBand(this, kWidth, kHeight);
    Btn_OK = makeButton(band, "Btn_OK", 16, 6, 110, 28);
    Btn_Cancel = makeButton(band, "Btn_Cancel", 134, 6, 110, 28);
    connect(Btn_OK, &QPushButton::clicked, this, &TFProfinetFileName::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFProfinetFileName::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored; the date part, position and focus then stay as they are.
    if (event->spontaneous()) return;
    // The date of the export, not of the program's start: a session may span midnight.
    const QDate today = QDate::currentDate();
    setLabelText(L_XML_Fix2, qs(gsdml::fixedLastPart(today.year(), today.month(), today.day())));
    centreOnScreen(this);
    E_XML_User->setFocus();
}

void TFProfinetFileName::Set_Lang() {
    // Until the first show the labels and buttons are null pointers; buildOnFirstShow calls this
    // itself after making them.
    if (!built()) return;
    const TextTable& t = shell_.texts;
    setWindowTitle(qs(t[1000]));
    setLabelText(L_SW_Desc, qs(t[1001]));
    Btn_OK->setText(qs(t[1002]));
    Btn_Cancel->setText(qs(t[1003]));
    setLabelText(Label1, qs(t[1004]));
    setLabelText(Label2, qs(t[1005]));
    setLabelText(Label4, qs(t[1006]));
    setLabelText(Label5, qs(t[1007]));
    E_XML_User->setToolTip(hintText(t[1008]));
    Btn_OK->setToolTip(hintText(t[1009]));
    Btn_Cancel->setToolTip(hintText(t[1010]));
}

void TFProfinetFileName::Btn_OKClick() {
    // The parts come from what the dialog displays, so the date in the name is the one the user
    // saw, even if midnight passed meanwhile.
    const std::optional<std::string> name = gsdml::composeFileName(
        L_XML_Fix1->text().toStdString(), E_XML_User->text().toStdString(), L_XML_Fix2->text().toStdString());
    if (!name) {
        prompter_.error(this, qs(shell_.texts[gsdml::msg::kUserPartRefused]));
        return;
    }
    // Must be set before accept(), since PROFINET_XML reads it as soon as exec() returns. A
    // refused user part leaves the former value in place.
    Name_File_XML = *name;
    accept();
}

ProfinetExport::ProfinetExport(Shell& shell, Prompter& prompter, TFProfinetFileName& dialog)
    : shell_(shell), prompter_(prompter), dialog_(dialog) {}

void ProfinetExport::PROFINET_XML(QWidget* parent) {
    if (dialog_.exec() == QDialog::Accepted) Save_GSDML(parent, dialog_.Name_File_XML);
}

void ProfinetExport::Save_GSDML(QWidget* parent, const std::string& fileName) {
    const QString name = qs(fileName);
    const QString chosen = prompter_.saveFileName(parent, qs(shell_.projectFolder.string()), name,
                                                  QStringLiteral("PROFINET XML (%1)").arg(name));
    // An empty path means that no file was chosen; nothing is written and no message appears.
    if (chosen.isEmpty()) return;
    // The name follows the naming rule whatever was typed in the save dialog.
    const QString path = QDir(QFileInfo(chosen).absolutePath()).filePath(name);
    // Tests the rebuilt path, not the chosen one. Choosing out/other.xml for a name N gives out/N,
    // which a replace question about other.xml would not have covered.
    if (QFileInfo::exists(path) && !prompter_.confirm(parent, qs(shell_.texts[1011]))) return;
    const Status s = gsdml::Write_GSDML(shell_.projectFolder, path.toStdString());
    if (!s) prompter_.error(parent, qs(s.text(shell_.texts)));
}

} // namespace telvari::gui
