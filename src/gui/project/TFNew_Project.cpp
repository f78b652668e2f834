/*
 * Takes a name from a single edit and hands it to createProject on OK or Enter. The dialog closes
 * as accepted when createProject reports no error; otherwise the matching message is shown and the
 * dialog stays open with the typed name intact. Captions come from the shell's text table, and
 * showing the dialog again starts over with an empty, focused edit.
 */
#include "project/TFNew_Project.h"

#include "app/Shell.h"
#include "common/WindowAccess.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "project/Projects.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace telvari::gui {

namespace {
constexpr int kWidth = 331;
constexpr int kHeight = 162;
} // namespace

TFNew_Project::TFNew_Project(Shell& shell, Prompter& prompter, QWidget* parent)
    : QDialog(parent), shell_(shell), prompter_(prompter) {
    setObjectName(QStringLiteral("FNew_Project"));
    applyWindowLook(this);
    makeFixedDialogFrame(this, kWidth, kHeight);

    L_SW_Desc = makeTitleBand(this, kWidth).desc;
    Label1 = makeLabel(this, "Label1", 16, 70);
    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
    E_New_Proj->setGeometry(16, 94, 297, 21);
    Label1->setBuddy(E_New_Proj); // names the edit for a screen reader

    QFrame* band = makeButtonBand(this, kWidth, kHeight);
    Btn_OK = makeButton(band, "Btn_OK", 85, 6, 110, 28);
    Btn_Cancel = makeButton(band, "Btn_Cancel", 203, 6, 110, 28);

    // Enter in the edit confirms; nothing else filters what is typed.
    connect(E_New_Proj, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

// Writes into the widgets through their pointers, so the constructor calls it last. The table is
// read afresh on each call, which lets a later call relabel the same widgets.
void TFNew_Project::Set_Lang() {
    const TextTable& t = shell_.texts;
    setWindowTitle(qs(t[100]));
    setLabelText(L_SW_Desc, qs(t[101]));
    setLabelText(Label1, qs(t[102]));
    Btn_OK->setText(qs(t[103]));
    Btn_OK->setToolTip(hintText(t[109]));
    Btn_Cancel->setText(qs(t[104]));
    Btn_Cancel->setToolTip(hintText(t[110]));
    E_New_Proj->setToolTip(hintText(t[108]));
}

void TFNew_Project::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnScreen(this);
    // Cleared here and not in the constructor, so a dialog object shown a second time does not
    // offer the previous name.
    E_New_Proj->clear();
    E_New_Proj->setFocus();
    setUpWindowAccess(this);
}

void TFNew_Project::Btn_OKClick() {
    // The name is used exactly as typed, blanks at its ends included.
    if (const std::optional<int> error = createProject(shell_, E_New_Proj->text().toStdString())) {
        prompter_.error(this, qs(shell_.texts[*error]));
        return;
    }
    accept();
}

} // namespace telvari::gui
