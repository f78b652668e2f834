#pragma once

#include "common/LanguageForm.h"

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QUrl;

namespace telvari {
class Shell;
namespace analysis {
struct Problem;
}
} // namespace telvari

namespace telvari::gui {

class Prompter;
class ChainsView;
class MapWindow;
class ProblemPage;
class ProblemPanel;
class TFBoot;
class TFHistory;
class ToolRow;
class VersionQuery;
class TFNew_Project;
class TFOpenConf;

// The windows the main window opens; those not built in this variant stay null.
struct Forms {
    TFNew_Project* newProject = nullptr;
    TFOpenConf* openConf = nullptr;
    QDialog* about = nullptr;
    QDialog* softOptions = nullptr;
    QDialog* parGen = nullptr;
    QDialog* daliAccess = nullptr;
    TFBoot* boot = nullptr;
    // Pages of the other variants, by the objectName of the step button that opens them;
    // a variant button without a page does nothing.
    std::vector<std::pair<const char*, QDialog*>> variantPages;
    // Variant buttons that run an action of their own (the file exports), by objectName.
    std::vector<std::pair<const char*, std::function<void()>>> variantActions;
    // Windows whose texts follow a language change, in the order they are refreshed.
    std::vector<LanguageForm*> languageForms;
    // The pages the problem panel opens on a problem's place, found by the file it names.
    std::vector<ProblemPage*> problemPages;
};

// The main window: the numbered steps of a configuration.
class TFTelvarieFirmWare final : public QWidget, public LanguageForm {
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl&)>;

    TFTelvarieFirmWare(Shell& shell, Prompter& prompter, UrlOpener openUrl, QWidget* parent = nullptr);

    void setForms(Forms forms) { forms_ = std::move(forms); }
    // Shows the step buttons of the other variants in rows below the steps, or hides them
    // (the build's choice until set).
    void setVariantButtonsShown(bool shown);

    void Set_Lang() override;
    void Set_Files();
    bool Save_Setting();
    void Create_New_Project();
    void Open_Project();
    void Change_Language();
    // Builds the configuration image and opens the update dialog.
    void Update_Device();
    void Btn_Click(QAbstractButton* button);
    // A button in the row below the steps, captioned and hinted from the text table (and
    // again on a language change), that runs `onClick`.
    QPushButton* addToolButton(const char* objectName, int textIndex, int hintIndex, std::function<void()> onClick);
    // Opens the problem panel over the open project, checked afresh.
    void Check_Project();
    // Opens the saves and loads of the open project.
    void Show_History();
    // The history window, once History has made it.
    TFHistory* historyWindow() const { return history_; }
    // Opens the page that keeps the problem's file there, as its step button would.
    void openProblem(const analysis::Problem& problem);
    // The problem panel, once Check Project has made it.
    ProblemPanel* problemPanel() const { return problems_; }
    // Asks where to save the open project's points list and saves it there.
    void Save_Report();
    // Opens the chains view over the open project, read afresh.
    void Show_Chains();
    // The chains view, once the Chains button has made it.
    ChainsView* chainsView() const { return chains_; }
    // Opens the data-array maps of the open project, read afresh.
    void Show_Map();
    // The map window, once Show_Map has made it.
    MapWindow* mapWindow() const { return map_; }
    void L_TarvixClick();
    // The periodic version check, and the link it shows when a newer version exists.
    void Timer_UpdateTimer();
    void LL_UpdateLinkClick();
    // The HTTP client of the version check, shared with the options dialog.
    VersionQuery& HTTP() { return *HTTP1; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    int layOutVariantButtons();
    QDialog* variantPage(const QAbstractButton* button) const;
    void showModal(QDialog* dialog);
    void setConfigurationLabel();
    // Checks the project again for an open problem panel and chains view, and reads an open map again.
    void refreshProblems();
    void enableUpdateTimer(bool enabled);

    Shell& shell_;
    Prompter& prompter_;
    UrlOpener openUrl_;
    Forms forms_;

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* LL_Update;
    QToolButton* Btn_Info;
    QToolButton* Btn_Opz;
    QToolButton* Btn_Close;
    QLabel* L_Begin;
    QFrame* Shape2;
    QLabel* L_Name_Conf;
    QLabel* L_Name_Conf_L2;
    std::vector<QLabel*> L_Step; // L_Step_1 .. L_Step_8
    QPushButton* Btn_New;
    QPushButton* Btn_Open;
    QPushButton* Btn_Prm_Gen;
    QPushButton* Btn_DALI_Access;
    QPushButton* Btn_CreateBin;
    std::vector<QPushButton*> variantButtons_;
    bool variantButtonsShown_;
    QLabel* L_Tarvix;
    QFrame* Shape1;
    ToolRow* toolRow_;
    QPushButton* Btn_CheckProject;
    QPushButton* Btn_Report;
    QPushButton* Btn_Chains;
    ProblemPanel* problems_ = nullptr;
    ChainsView* chains_ = nullptr;
    QPushButton* Btn_Map;
    MapWindow* map_ = nullptr;
    QPushButton* Btn_History;
    TFHistory* history_ = nullptr;
    QTimer* Timer_Update;
    VersionQuery* HTTP1;
};

} // namespace telvari::gui
