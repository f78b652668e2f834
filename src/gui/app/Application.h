#pragma once

#include "app/Shell.h"
#include "app/TFTelvarieFirmWare.h"
#include "app/ToolkitTexts.h"
#include "pages/variants/TableForm.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace telvari::gui {

class Prompter;
class TFAbout;
class TFNew_Project;
class TFOpenConf;
class TFParGen;
class TFDALI_Access;
class TFBoot;
class TFSoftOptions;
class SnmpMibExport;
class TFProfinetFileName;
class ProfinetExport;
class EdsExportStep;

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
    // The window of the table page that the step button `step` opens (std::out_of_range for
    // a step without one), as its form class `Form` (std::bad_cast when it is not).
    template <typename Form = TableForm>
    Form& tablePage(std::string_view step) {
        return dynamic_cast<Form&>(tableForm(step));
    }
    SnmpMibExport& snmpMibExport() { return *snmpMibExport_; }
    TFProfinetFileName& profinetFileName() { return *profinetFileName_; }
    ProfinetExport& profinetExport() { return *profinetExport_; }
    EdsExportStep& edsExport() { return *edsExport_; }
    // Why the language file could not be read at start-up, if it could not.
    const Status& startUpStatus() const { return startUpStatus_; }
    // Shows the main window; a language file that could not be read at start-up is then
    // reported in a warning over it.
    void show();

private:
    TableForm& tableForm(std::string_view step);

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
    // The table pages of the other variants, by the step button that opens each, and the
    // exports.
    std::vector<std::pair<const char*, std::unique_ptr<TableForm>>> tablePages_;
    std::unique_ptr<SnmpMibExport> snmpMibExport_;
    std::unique_ptr<TFProfinetFileName> profinetFileName_;
    std::unique_ptr<ProfinetExport> profinetExport_;
    std::unique_ptr<EdsExportStep> edsExport_;
};

} // namespace telvari::gui
