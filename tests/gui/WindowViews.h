#pragma once

// Every window of the configurator in each of the states that shows other controls: the
// tabs of its tab widgets, both layouts of Set Communication. The tests that judge what a
// window looks like to a screen reader or on a scaled screen walk this list.
#include "GuiTestSupport.h"

#include "app/TFAbout.h"
#include "app/TFSoftOptions.h"
#include "pages/dali/TFDALI_Access.h"
#include "pages/pargen/TFParGen.h"
#include "project/TFNew_Project.h"
#include "project/TFOpenConf.h"
#include "update/TFBoot.h"

#include <QComboBox>
#include <QTabWidget>

#include <vector>

namespace telvari::gui::test {

struct WindowView {
    QString name;
    QWidget* window;
    std::function<void()> prepare; // brings the window into this view once it is shown
};

inline std::function<void()> showTab(QWidget* window, const char* tabs, int index) {
    return [=] { window->findChild<QTabWidget*>(QString::fromLatin1(tabs))->setCurrentIndex(index); };
}

inline std::vector<WindowView> everyWindowView(Application& app) {
    QWidget* pargen = &app.parGen();
    QWidget* dali = &app.daliAccess();
    QWidget* options = &app.softOptions();
    const auto none = [] {};
    app.boot().Form_Type = TFBoot::kEthernetForm;
    return {
        {"main", &app.mainWindow(), none},
        {"new-configuration", &app.newProject(), none},
        {"open-configuration", &app.openConf(), none},
        {"options-language", options, showTab(options, "PC_Options", 0)},
        {"options-connection", options, showTab(options, "PC_Options", 1)},
        {"options-settings", options, showTab(options, "PC_Options", 2)},
        {"about", &app.about(), none},
        {"set-communication-ip", pargen, [pargen] { pargen->findChild<QComboBox*>("CB_BACnet_Type")->setCurrentIndex(0); }},
        {"set-communication-mstp", pargen, [pargen] { pargen->findChild<QComboBox*>("CB_BACnet_Type")->setCurrentIndex(1); }},
        {"dali-select-device", dali, showTab(dali, "PC_DALI", TFDALI_Access::SelectDevice)},
        {"dali-set-access", dali, showTab(dali, "PC_DALI", TFDALI_Access::SetAccess)},
        {"dali-functions", dali, showTab(dali, "PC_DALI", TFDALI_Access::Functions)},
        {"update", &app.boot(), none},
    };
}

// A configurator over a temporary folder with the project "Plant" open and a shipped
// language beside English, so that every window has something to show.
struct EveryWindowFixture : AppFixture {
    EveryWindowFixture() {
        QDir(folder.path()).mkpath("PROJECTS/Plant/bin");
        QDir(folder.path()).mkpath("LANGUAGE");
        QFile::copy(QStringLiteral(TELVARI_LANGUAGE_DIR "/Deutsch.lng"), path("LANGUAGE/Deutsch.lng"));
        rememberProject("Plant");
        start();
    }
    // Shows the view's window alone, in the view's state.
    bool show(const WindowView& view) {
        if (shown_ && shown_ != view.window) shown_->hide();
        shown_ = view.window;
        view.window->show();
        if (!QTest::qWaitForWindowExposed(view.window)) return false;
        view.prepare();
        QTest::qWait(50);
        return true;
    }

private:
    QWidget* shown_ = nullptr;
};

} // namespace telvari::gui::test
