#pragma once

#include "analysis/ProblemPage.h"
#include "common/PageDialog.h"
#include "common/LanguageForm.h"
#include "pages/pargen/ParGen.h"
#include "pages/pargen/ParGenLayout.h"

#include <QDialog>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class Prompter;

// The Set Communication page: the BACnet and DALI parameters of the converter, kept in
// the project's ParGen.xml. The values live in the controls while the page is open; the
// core model reads, checks and writes them.
class TFParGen final : public PageDialog, public LanguageForm, public ProblemPage {
    Q_OBJECT
public:
    enum Group { TypeGroup, SerialGroup, BacnetGroup, DaliGroup, kGroupCount };

    TFParGen(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);

    void Set_Lang() override;
    void FormShow();
    void FormActivate();
    void Btn_OKClick();
    void Btn_CancelClick();
    // Shows the first failing value's message; true when every check passed.
    bool Controllo_Dati();
    void Move_GroupBoxs();
    void Btn_GB_Collapse(Group group);
    void Btn_GB_Expande(Group group);

    bool Is_Change() const { return isChange_; }
    const pargen::Expanded& expanded() const { return expanded_; }

    // The question OK asks before it replaces a file that could not be read.
    QString replaceUnreadableQuestion() const;

    bool keepsFile(std::string_view fileName) const override;
    // Focuses the control of the problem's key, its group opened if it was collapsed.
    void showProblem(const analysis::Problem& problem) override;


protected:
    void buildOnFirstShow() override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct GroupParts {
        QGroupBox* box = nullptr;
        QToolButton* collapse = nullptr;
        QToolButton* expand = nullptr;
        std::vector<QWidget*> firstRow; // hidden while collapsed, as it would show through the caption
    };

    void createControls();
    void Collapse_Expand_Creation();
    void setTabOrder();
    void nameGroupButtons();
    void On_Change(QObject* sender);
    void On_Click();
    void toControls(const pargen::ParGen& values);
    pargen::ParGen fromControls() const;
    bool& flag(Group group);

    Shell& shell_;
    Prompter& prompter_;
    pargen::ParGen values_;
    bool isChange_ = false;
    // The file could not be read when the page opened; OK asks before replacing it.
    bool unreadableFile_ = false;
    pargen::Expanded expanded_;

    std::array<GroupParts, kGroupCount> groups_;
    std::array<QWidget*, pargen::kKeyCount> keyControls_{};
    std::array<QLineEdit*, 12> addressEdits_{};
    std::vector<QWidget*> ipRows_;
    std::vector<QWidget*> hiddenDali_;
    std::vector<std::pair<QLabel*, int>> labels_; // label and its text index
    QLabel* L_SW_Desc = nullptr;
    QComboBox* CB_BACnet_Type = nullptr;
    QCheckBox* CB_DALI_En_DALI2 = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

} // namespace telvari::gui
