#include "app/Application.h"

#include "app/TFAbout.h"
#include "app/TFSoftOptions.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "pages/dali/TFDALI_Access.h"
#include "pages/pargen/TFParGen.h"
#include "pages/variants/EdsExportStep.h"
#include "pages/variants/SnmpMibExport.h"
#include "pages/variants/TFBACnetAccess.h"
#include "pages/variants/TFCanFrames.h"
#include "pages/variants/TFDMXDefVal.h"
#include "pages/variants/TFKNXAccess.h"
#include "pages/variants/TFModbus_TCP_Master_Set_Access.h"
#include "pages/variants/TFProfinetFileName.h"
#include "pages/variants/TFSNMP_Trap_Access.h"
#include "pages/variants/TFSet_PDO_Access.h"
#include "pages/variants/TFSet_SDO_Client_Access.h"
#include "pages/variants/TFSet_SDO_Server_Access.h"
#include "project/TFNew_Project.h"
#include "project/TFOpenConf.h"
#include "update/TFBoot.h"

#include <QTimer>

#include <cstdio>

namespace telvari::gui {

Application::Application(const std::filesystem::path& programFolder, Prompter& prompter,
                         TFTelvarieFirmWare::UrlOpener openUrl)
    : Application(Folders::portable(programFolder), prompter, std::move(openUrl)) {}

Application::Application(Folders folders, Prompter& prompter, TFTelvarieFirmWare::UrlOpener openUrl)
    : shell_(std::move(folders)), startUpStatus_(shell_.startUp()), prompter_(prompter) {
    toolkitTexts_.use(shell_.settings.language);
    mainWindow_ = std::make_unique<TFTelvarieFirmWare>(shell_, prompter, openUrl);
    newProject_ = std::make_unique<TFNew_Project>(shell_, prompter, mainWindow_.get());
    openConf_ = std::make_unique<TFOpenConf>(shell_, prompter, mainWindow_.get());
    about_ = std::make_unique<TFAbout>(openUrl, mainWindow_.get());
    TFTelvarieFirmWare* main = mainWindow_.get();
    softOptions_ = std::make_unique<TFSoftOptions>(
        shell_, prompter, main->HTTP(),
        [this, main](const std::string& language) {
            toolkitTexts_.use(language);
            main->Change_Language();
        },
        openUrl, main);
    parGen_ = std::make_unique<TFParGen>(shell_, prompter, mainWindow_.get());
    daliAccess_ = std::make_unique<TFDALI_Access>(shell_, prompter, mainWindow_.get());
    boot_ = std::make_unique<TFBoot>(shell_, prompter, mainWindow_.get());
    modbusTcpMaster_ = std::make_unique<TFModbus_TCP_Master_Set_Access>(shell_, prompter, mainWindow_.get());
    knxAccess_ = std::make_unique<TFKNXAccess>(shell_, prompter, mainWindow_.get());
    receiveCan_ = std::make_unique<TFReceiveCAN>(shell_, prompter, mainWindow_.get());
    transmitCan_ = std::make_unique<TFTransmitCAN>(shell_, prompter, mainWindow_.get());
    dmxDefVal_ = std::make_unique<TFDMXDefVal>(shell_, prompter, mainWindow_.get());
    snmpTrapAccess_ = std::make_unique<TFSNMP_Trap_Access>(shell_, prompter, mainWindow_.get());
    snmpMibExport_ = std::make_unique<SnmpMibExport>(shell_, prompter);
    profinetFileName_ = std::make_unique<TFProfinetFileName>(shell_, prompter, mainWindow_.get());
    profinetExport_ = std::make_unique<ProfinetExport>(shell_, prompter, *profinetFileName_);
    pdoCanopen_ = std::make_unique<TFSet_PDO_Access>(shell_, prompter, mainWindow_.get());
    sdoClientCanopen_ = std::make_unique<TFSet_SDO_Client_Access>(shell_, prompter, mainWindow_.get());
    sdoServerCanopen_ = std::make_unique<TFSet_SDO_Server_Access>(shell_, prompter, mainWindow_.get());
    edsExport_ = std::make_unique<EdsExportStep>(shell_, prompter, mainWindow_.get());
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
                          {"Btn_KNX_Access", knxAccess_.get()},
                          {"Btn_J1939_Rec_Frame", receiveCan_.get()},
                          {"Btn_J1939_Send_Frame", transmitCan_.get()},
                          {"Btn_DMX_Default", dmxDefVal_.get()},
                          {"Btn_SNMP_Trap", snmpTrapAccess_.get()},
                          {"Btn_PDO_CANopen", pdoCanopen_.get()},
                          {"Btn_SDO_Client_CANopen", sdoClientCanopen_.get()},
                          {"Btn_SDO_Server_CANopen", sdoServerCanopen_.get()},
                          {"Btn_Set_BACnet_Access", bacnetAccess_.get()}};
    forms.variantActions = {
        {"Btn_SNMP_MIB", [this] { snmpMibExport_->Export_MIB(mainWindow_.get()); }},
        {"Btn_PROFINET_XML", [this] { profinetExport_->PROFINET_XML(mainWindow_.get()); }},
        {"Btn_CANopen_EDS", [this] { edsExport_->Build_EDS_File(); }}};
    forms.languageForms = {mainWindow_.get(),
                           newProject_.get(),
                           openConf_.get(),
                           softOptions_.get(),
                           boot_.get(),
                           parGen_.get(),
                           daliAccess_.get(),
                           modbusTcpMaster_.get(),
                           knxAccess_.get(),
                           receiveCan_.get(),
                           transmitCan_.get(),
                           dmxDefVal_.get(),
                           snmpTrapAccess_.get(),
                           profinetFileName_.get(),
                           pdoCanopen_.get(),
                           sdoClientCanopen_.get(),
                           sdoServerCanopen_.get(),
                           bacnetAccess_.get()};
    mainWindow_->setForms(std::move(forms));
}

void Application::show() {
    mainWindow_->show();
    if (startUpStatus_) return;
    std::fprintf(stderr, "telvari: %s\n", startUpStatus_.error().c_str());
    // Once the window is on the screen, so that the warning has a window to stand over.
    QTimer::singleShot(0, mainWindow_.get(),
                       [this] { prompter_.warning(mainWindow_.get(), qs(startUpStatus_.text(shell_.texts))); });
}

Application::~Application() {
    // The dialogs are children of the main window; release them before it goes.
    bacnetAccess_.reset();
    edsExport_.reset();
    sdoServerCanopen_.reset();
    sdoClientCanopen_.reset();
    pdoCanopen_.reset();
    profinetExport_.reset();
    profinetFileName_.reset();
    snmpMibExport_.reset();
    snmpTrapAccess_.reset();
    dmxDefVal_.reset();
    transmitCan_.reset();
    receiveCan_.reset();
    knxAccess_.reset();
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
