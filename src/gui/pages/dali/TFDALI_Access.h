#pragma once

#include "analysis/ProblemPage.h"
#include "common/PageDialog.h"
#include "common/LanguageForm.h"
#include "pages/dali/DaliAccess.h"

#include <QStringList>

#include <array>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class GridView;
class Prompter;
class TableMenu;

// The DALI Access page: the devices present, the access rules and the logic functions. The
// core model holds the three grids and does the reading, checking and writing; this form
// shows the grids and routes the buttons.
class TFDALI_Access final : public PageDialog, public LanguageForm, public ProblemPage {
    Q_OBJECT
public:
    enum Tab { SelectDevice, SetAccess, Functions };

    TFDALI_Access(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);
    ~TFDALI_Access() override;

    void Set_Lang() override;
    void FormShow();
    void PC_DALIChange();
    void Btn_OKClick();
    // Shows the first problem; true when everything passed.
    bool Controllo_dati();

    dali::DaliAccess& values() { return page_; }
    const QStringList& SelFunct() const { return selFunct_; }
    bool Do_Copy() const { return doCopy_; }
    bool Do_Copy_Fun() const { return doCopyFun_; }
    // Export Table and Import Table of the grid of a tab, once the controls are built.
    TableMenu& tableMenu(Tab tab) { return *tableMenus_.at(tab); }

    bool keepsFile(std::string_view fileName) const override;
    // The devices file's problems on Select Device, the rules file's on its grid's tab.
    void showProblem(const analysis::Problem& problem) override;

protected:
    void buildOnFirstShow() override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    GridView* makeGrid(QWidget* tab, const char* name, Grid& grid, bool withCheckBoxes);
    GridView* activeGrid() const;
    void setAllDevices(dali::DeviceColumn col, std::string_view value);
    void copyRow();
    void pasteRow();
    void insertRow();
    void deleteRow();
    // Asks before OK drops typed rows or replaces a file it could not read in full.
    bool confirmSave();
    bool saveFiles();

    Shell& shell_;
    Prompter& prompter_;
    dali::DaliAccess page_;
    QStringList selFunct_;
    bool doCopy_ = false;
    bool doCopyFun_ = false;
    bool unreadableDevices_ = false;
    bool unreadableRules_ = false;

    QTabWidget* PC_DALI = nullptr;
    GridView* ACG_DALI_Device = nullptr;
    GridView* ASG = nullptr;
    GridView* ACG = nullptr;
    std::array<std::shared_ptr<TableMenu>, 3> tableMenus_;
    QMenu* PM_MinMax_Value = nullptr;
    QMenu* PM_Recall_Level = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_SelectAll = nullptr;
    QPushButton* Btn_ClearAll = nullptr;
    QPushButton* Btn_DelRow = nullptr;
    QPushButton* Btn_InsRow = nullptr;
    QPushButton* Btn_CopyRow = nullptr;
    QPushButton* Btn_PasteRow = nullptr;
    QLabel* L_SW_Desc = nullptr;
};

} // namespace telvari::gui
