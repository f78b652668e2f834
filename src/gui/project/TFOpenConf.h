#pragma once

#include "common/LanguageForm.h"

#include <QDialog>

#include <string>
#include <vector>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class Prompter;

// Lists the configurations in the projects folder and lets the user choose one.
class TFOpenConf final : public QDialog, public LanguageForm {
    Q_OBJECT
public:
    TFOpenConf(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);

    void Set_Lang() override;
    void Load_Existing_Configuration();
    int Search_Open_Conf(const std::string& snc) const;

    // The chosen name; empty when the list was empty.
    const std::string& Name_Conf() const { return nameConf_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormShow();
    void placeControls();
    void Btn_OKClick();

    Shell& shell_;
    Prompter& prompter_;
    std::vector<std::string> SL;
    std::string nameConf_;

    QFrame* titleBand_;
    QFrame* buttonBand_;
    QLabel* L_SW_Desc;
    QLabel* Label1;
    QListWidget* ListBox1;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace telvari::gui
