#pragma once

#include "common/PageDialog.h"
#include "common/LanguageForm.h"
#include "pages/variants/EdeImport.h"

#include <filesystem>

class QLabel;
class QLineEdit;
class QPushButton;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class GridView;
class Prompter;

// Lists the objects of a BACnet device's EDE file for the BACnet client page, which imports
// those the user keeps ticked, for the device named in E_ID_IP.
class TFImportEDEFile final : public PageDialog, public LanguageForm {
    Q_OBJECT
public:
    TFImportEDEFile(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);
    ~TFImportEDEFile() override;

    // The page's mode and the file to list at the next showing.
    void setSource(int App_BACnet_Type, const std::filesystem::path& EDE_File);

    void Set_Lang() override;
    void FormShow();
    void Btn_OKClick();
    void Btn_Select_AllClick();
    void Btn_Unselect_AllClick();

    variants::EdeImportTable& table() { return table_; }
    const std::vector<variants::TBACnet_Var>& objects() const { return table_.List_EDE_Var; }
    std::string idOrIp() const;

protected:
    void buildOnFirstShow() override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void ACGCheckBoxClick(int row, int col);

    Shell& shell_;
    Prompter& prompter_;
    variants::EdeImportTable table_;
    int mode_ = 0;
    std::filesystem::path file_;

    QLabel* L_SW_Desc = nullptr;
    QLabel* L_ID_IP = nullptr;
    QLineEdit* E_ID_IP = nullptr;
    GridView* ACG = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Select_All = nullptr;
    QPushButton* Btn_Unselect_All = nullptr;
};

} // namespace telvari::gui
