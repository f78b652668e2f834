#include "app/Application.h"

#include "app/TFAbout.h"
#include "app/TFSoftOptions.h"
#include "pages/dali/TFDALI_Access.h"
#include "pages/pargen/TFParGen.h"
#include "pages/variants/TFModbus_TCP_Master_Set_Access.h"
#include "pages/variants/TFBACnetAccess.h"
#include "project/TFNew_Project.h"
#include "project/TFOpenConf.h"
#include "update/TFBoot.h"

namespace telvari::gui {

Application::Application(const std::filesystem::path& programFolder, Prompter& prompter,
                         TFTelvarieFirmWare::UrlOpener openUrl)
    : Application(Folders::portable(programFolder), prompter, std::move(openUrl)) {}

Application::Application(Folders folders, Prompter& prompter, TFTelvarieFirmWare::UrlOpener openUrl)
    : shell_(std::move(folders)), startUpStatus_(shell_.startUp()) {
    mainWindow_ = std::make_unique<TFTelvarieFirmWare>(shell_, prompter, openUrl);
    newProject_ = std::make_unique<TFNew_Project>(shell_, prompter, mainWindow_.get());
    openConf_ = std::make_unique<TFOpenConf>(shell_, prompter, mainWindow_.get());
    about_ = std::make_unique<TFAbout>(openUrl, mainWindow_.get());
    TFTelvarieFirmWare* main = mainWindow_.get();
    softOptions_ = std::make_unique<TFSoftOptions>(shell_, prompter, main->HTTP(), [main] { main->Change_Language(); },
                                                   openUrl, main);
    parGen_ = std::make_unique<TFParGen>(shell_, prompter, mainWindow_.get());
    daliAccess_ = std::make_unique<TFDALI_Access>(shell_, prompter, mainWindow_.get());
    boot_ = std::make_unique<TFBoot>(shell_, prompter, mainWindow_.get());
    modbusTcpMaster_ = std::make_unique<TFModbus_TCP_Master_Set_Access>(shell_, prompter, mainWindow_.get());
    bacnetAccess_ = std::make_unique<TFBACnetAccess>(shell_, prompter, mainWindow_.get());

    Forms forms;
    forms.newProject = newProject_.get();
    forms.openConf = openConf_.get();
    forms.about = about_.get();
    forms.softOptions = softOptions_.get();
    forms.parGen = parGen_.get();
    forms.daliAccess = daliAccess_.get();
    forms.boot = boot_.get();
    forms.variantPages = {{"Btn_ModM_SetAccess", modbusTcpMaster_.get()},
                          {"Btn_Set_BACnet_Access", bacnetAccess_.get()}};
    forms.languageForms = {mainWindow_.get(), newProject_.get(), openConf_.get(), softOptions_.get(),
                           boot_.get(), parGen_.get(), daliAccess_.get(), modbusTcpMaster_.get(),
                           bacnetAccess_.get()};
    mainWindow_->setForms(std::move(forms));
}

Application::~Application() {
    // The dialogs are children of the main window; release them before it goes.
    bacnetAccess_.reset();
    modbusTcpMaster_.reset();
    boot_.reset();
    daliAccess_.reset();
    parGen_.reset();
    softOptions_.reset();
    about_.reset();
    openConf_.reset();
    newProject_.reset();
}

} // namespace telvari::gui
