#pragma once

#include "common/LanguageForm.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class Prompter;

// Asks for the name of a new configuration and creates its folder.
class TFNew_Project final : public QDialog, public LanguageForm {
    Q_OBJECT
public:
    TFNew_Project(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);

    void Set_Lang() override;
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Shell& shell_;
    Prompter& prompter_;
    QLabel* L_SW_Desc;
    QLabel* Label1;
    QLineEdit* E_New_Proj;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace telvari::gui
