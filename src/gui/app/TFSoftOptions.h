#pragma once

#include "app/LanguageList.h"
#include "common/FirstShowDialog.h"
#include "common/LanguageForm.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QUrl;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class Prompter;
class VersionQuery;

// The software options: the language of the texts, the Internet options with a manual
// version check, and the table-editing options. A language chosen here takes effect at
// once; the settings keep it only when the dialog is confirmed.
class TFSoftOptions final : public FirstShowDialog, public LanguageForm {
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl&)>;

    // `changeLanguage` refreshes the texts of every window after the table was rebuilt for
    // the language it is given.
    using LanguageChange = std::function<void(const std::string& language)>;
    TFSoftOptions(Shell& shell, Prompter& prompter, VersionQuery& http, LanguageChange changeLanguage,
                  UrlOpener openUrl, QWidget* parent = nullptr);

    void Set_Lang() override;
    void FormShow();
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    void Btn_NextClick(QAbstractButton* button);
    // A click on the picture or the name of language slot `slot` (from 1).
    void LangClick(int slot);
    void Update_CheckBox();
    void Btn_Check_UpdateClick();
    void LL_Check_UpdateLinkClick();
    void Btn_OKClick();
    bool Check_Version();

    const std::vector<std::string>& SL_Languages() const { return SL_Languages_; }
    int Show_Page() const { return Show_Page_; }
    const std::string& Language_In_Use() const { return Language_In_Use_; }

protected:
    void buildOnFirstShow() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class CheckResult { None, Newer, NoUpdate };

    void createLanguageTab(QWidget* tab);
    void createConnectionTab(QWidget* tab);
    void createSettingsTab(QWidget* tab);
    void showSelectedLanguage();
    void showPageNumber();
    void showCheckResult();
    // The language slot (from 0) whose flag or name `watched` is; -1 for any other object.
    int slotOf(const QObject* watched) const;
    // Whether `globalPos` lies on the slot's flag or name (the one that took the press counts
    // even when it shows nothing).
    bool slotUnder(int slot, const QObject* watched, const QPoint& globalPos) const;

    Shell& shell_;
    Prompter& prompter_;
    VersionQuery& http_;
    LanguageChange changeLanguage_;
    UrlOpener openUrl_;

    std::vector<std::string> SL_Languages_;
    int Show_Page_ = 1;
    std::string Language_In_Use_;
    // Page number and count as last shown; one page of one before the first showing.
    int shownPage_ = 1;
    int pageCount_ = 1;
    CheckResult checkResult_ = CheckResult::None;
    // The slot the left button went down on; a language is chosen, as a button is clicked,
    // only when the button comes up over the same slot.
    int pressedSlot_ = -1;

    QLabel* L_SW_Desc;
    QTabWidget* PC_Options;
    QWidget* TS_Language;
    QWidget* TS_Con_Options;
    QWidget* TS_Soft_Settings;
    QLabel* L_Sel_Lang;
    std::array<QLabel*, kLanguagesPerPage> I_L{};
    std::array<QLabel*, kLanguagesPerPage> L_L{};
    QPushButton* Btn_Prev;
    QLabel* L_Page_Lang;
    QPushButton* Btn_Next;
    QCheckBox* CB_En_Con;
    QCheckBox* CB_Update;
    QPushButton* Btn_Check_Update;
    QLabel* LL_Check_Update;
    QCheckBox* CB_Soft_Set_Jump_Table;
    QCheckBox* CB_DoubleClick_Auto_Size;
    QSpinBox* SE_History_Keep;
    QLabel* L_History_Keep;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace telvari::gui
