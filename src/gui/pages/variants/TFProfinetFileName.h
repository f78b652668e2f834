#pragma once

#include "common/FirstShowDialog.h"
#include "common/LanguageForm.h"

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class Prompter;

// Composes the name of the GSDML file by its naming rule: a fixed first part, the part the
// user types and a fixed last part with the date the dialog opened.
class TFProfinetFileName final : public FirstShowDialog, public LanguageForm {
    Q_OBJECT
public:
    TFProfinetFileName(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);

    void Set_Lang() override;
    // Composes Name_File_XML and closes with OK; a user part with other characters than
    // letters, digits and "_" is refused and the dialog stays open.
    void Btn_OKClick();

    std::string Name_File_XML;

protected:
    void buildOnFirstShow() override;
    void showEvent(QShowEvent* event) override;

private:
    Shell& shell_;
    Prompter& prompter_;
    QLabel* L_SW_Desc = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* L_XML_Fix1 = nullptr;
    QLabel* L_XML_Fix2 = nullptr;
    QLineEdit* E_XML_User = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

// The main window's GSDML button: the name dialog, then the folder, then the file.
class ProfinetExport {
public:
    ProfinetExport(Shell& shell, Prompter& prompter, TFProfinetFileName& dialog);

    void PROFINET_XML(QWidget* parent);
    // Asks for the folder (only the folder of the chosen path counts), asks before replacing
    // the file and writes it.
    void Save_GSDML(QWidget* parent, const std::string& fileName);

private:
    Shell& shell_;
    Prompter& prompter_;
    TFProfinetFileName& dialog_;
};

} // namespace telvari::gui
