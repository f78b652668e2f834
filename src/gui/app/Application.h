#pragma once

#include "app/Shell.h"
#include "app/TFTelvarieFirmWare.h"
#include "app/ToolkitTexts.h"

#include <filesystem>
#include <memory>

namespace telvari::gui {

class Prompter;
class TFAbout;
class TFNew_Project;
class TFOpenConf;
class TFParGen;
class TFDALI_Access;
class TFBoot;
class TFSoftOptions;
class TFModbus_TCP_Master_Set_Access;
class TFKNXAccess;
class TFReceiveCAN;
class TFTransmitCAN;
class TFDMXDefVal;
class TFSNMP_Trap_Access;
class SnmpMibExport;
class TFProfinetFileName;
class ProfinetExport;
class TFSet_PDO_Access;
class TFSet_SDO_Client_Access;
class TFSet_SDO_Server_Access;
class EdsExportStep;
class TFBACnetAccess;

// Owns the shell state and every window of the configurator, created once in a fixed
// order: the main window first, since its start-up fills the text table that the other
// windows read while they are created.
class Application {
public:
    // The portable layout over `programFolder`.
    Application(const std::filesystem::path& programFolder, Prompter& prompter,
                TFTelvarieFirmWare::UrlOpener openUrl);
    Application(Folders folders, Prompter& prompter, TFTelvarieFirmWare::UrlOpener openUrl);
    ~Application();

    Shell& shell() { return shell_; }
    TFTelvarieFirmWare& mainWindow() { return *mainWindow_; }
    TFNew_Project& newProject() { return *newProject_; }
    TFOpenConf& openConf() { return *openConf_; }
    TFAbout& about() { return *about_; }
    TFSoftOptions& softOptions() { return *softOptions_; }
    TFParGen& parGen() { return *parGen_; }
    TFDALI_Access& daliAccess() { return *daliAccess_; }
    TFBoot& boot() { return *boot_; }
    TFModbus_TCP_Master_Set_Access& modbusTcpMaster() { return *modbusTcpMaster_; }
    TFKNXAccess& knxAccess() { return *knxAccess_; }
    TFReceiveCAN& receiveCan() { return *receiveCan_; }
    TFTransmitCAN& transmitCan() { return *transmitCan_; }
    TFDMXDefVal& dmxDefVal() { return *dmxDefVal_; }
    TFSNMP_Trap_Access& snmpTrapAccess() { return *snmpTrapAccess_; }
    SnmpMibExport& snmpMibExport() { return *snmpMibExport_; }
    TFProfinetFileName& profinetFileName() { return *profinetFileName_; }
    ProfinetExport& profinetExport() { return *profinetExport_; }
    TFSet_PDO_Access& pdoCanopen() { return *pdoCanopen_; }
    TFSet_SDO_Client_Access& sdoClientCanopen() { return *sdoClientCanopen_; }
    TFSet_SDO_Server_Access& sdoServerCanopen() { return *sdoServerCanopen_; }
    EdsExportStep& edsExport() { return *edsExport_; }
    TFBACnetAccess& bacnetAccess() { return *bacnetAccess_; }
    // Why the language file could not be read at start-up, if it could not.
    const Status& startUpStatus() const { return startUpStatus_; }
    // Shows the main window; a language file that could not be read at start-up is then
    // reported in a warning over it.
    void show();

private:
    Shell shell_;
    Status startUpStatus_;
    Prompter& prompter_;
    ToolkitTexts toolkitTexts_;
    std::unique_ptr<TFTelvarieFirmWare> mainWindow_;
    std::unique_ptr<TFNew_Project> newProject_;
    std::unique_ptr<TFOpenConf> openConf_;
    std::unique_ptr<TFAbout> about_;
    std::unique_ptr<TFSoftOptions> softOptions_;
    std::unique_ptr<TFParGen> parGen_;
    std::unique_ptr<TFDALI_Access> daliAccess_;
    std::unique_ptr<TFBoot> boot_;
    // The pages of the other variants.
    std::unique_ptr<TFModbus_TCP_Master_Set_Access> modbusTcpMaster_;
    std::unique_ptr<TFKNXAccess> knxAccess_;
    std::unique_ptr<TFReceiveCAN> receiveCan_;
    std::unique_ptr<TFTransmitCAN> transmitCan_;
    std::unique_ptr<TFDMXDefVal> dmxDefVal_;
    std::unique_ptr<TFSNMP_Trap_Access> snmpTrapAccess_;
    std::unique_ptr<SnmpMibExport> snmpMibExport_;
    std::unique_ptr<TFProfinetFileName> profinetFileName_;
    std::unique_ptr<ProfinetExport> profinetExport_;
    std::unique_ptr<TFSet_PDO_Access> pdoCanopen_;
    std::unique_ptr<TFSet_SDO_Client_Access> sdoClientCanopen_;
    std::unique_ptr<TFSet_SDO_Server_Access> sdoServerCanopen_;
    std::unique_ptr<EdsExportStep> edsExport_;
    std::unique_ptr<TFBACnetAccess> bacnetAccess_;
};

} // namespace telvari::gui
