/*
 * Builds the configurator's object graph and wires it together. Construction starts the shell,
 * creates the main window, then the dialogs, table pages and exporters around the same shell and
 * prompter, and ends by giving the main window a Forms record of bare pointers and callbacks. The
 * main window can therefore open every page in that record without owning it; ownership stays in
 * the unique_ptr members here. A failed start-up does not stop construction: its status is kept
 * until show() reports it.
 */
#include "app/Application.h"

#include "app/TFAbout.h"
#include "app/TFSoftOptions.h"
#include "common/FocusRing.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "pages/dali/TFDALI_Access.h"
#include "pages/pargen/TFParGen.h"
#include "pages/variants/EdsExportStep.h"
#include "pages/variants/SnmpMibExport.h"
#include "pages/variants/PageForms.h"
#include "pages/variants/TFProfinetFileName.h"
#include "project/TFNew_Project.h"
#include "project/TFOpenConf.h"
#include "update/TFBoot.h"

#include <QTimer>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace telvari::gui {

Application::Application(const std::filesystem::path& programFolder, Prompter& prompter,
                         TFTelvarieFirmWare::UrlOpener openUrl)
    : Application(Folders::portable(programFolder), prompter, std::move(openUrl)) {}

// startUp() runs in the initializer list, so settings and texts are in place before the body
// creates a window. This relies on shell_ being declared ahead of startUpStatus_.
Application::Application(Folders folders, Prompter& prompter, TFTelvarieFirmWare::UrlOpener openUrl)
    : shell_(std::move(folders)), startUpStatus_(shell_.startUp()), prompter_(prompter) {
    toolkitTexts_.use(shell_.settings.language);
    installFocusRing();
    // openUrl is copied here, not moved, because the about box and the options dialog below need
    // it too.
    mainWindow_ = std::make_unique<TFTelvarieFirmWare>(shell_, prompter, openUrl);
    newProject_ = std::make_unique<TFNew_Project>(shell_, prompter, mainWindow_.get());
    openConf_ = std::make_unique<TFOpenConf>(shell_, prompter, mainWindow_.get());
    about_ = std::make_unique<TFAbout>(openUrl, mainWindow_.get());
    TFTelvarieFirmWare* main = mainWindow_.get();
    // Takes the main window's own version query, so the main window must exist by now. The
    // callback switches the toolkit's texts before the main window changes its language.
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
    // A step without a page gets no window. The step's name is kept as a bare pointer, so its
    // characters must outlive tablePages_.
    for (const variants::VariantStep& step : variants::variantSteps())
        if (step.page) tablePages_.emplace_back(step.button.name, makePageForm(shell_, prompter, step, mainWindow_.get()));
    snmpMibExport_ = std::make_unique<SnmpMibExport>(shell_, prompter);
    profinetFileName_ = std::make_unique<TFProfinetFileName>(shell_, prompter, mainWindow_.get());
    // Holds on to the file name dialog made just above, hence the order of these two.
    profinetExport_ = std::make_unique<ProfinetExport>(shell_, prompter, *profinetFileName_);
    edsExport_ = std::make_unique<EdsExportStep>(shell_, prompter, mainWindow_.get());

    Forms forms;
    forms.newProject = newProject_.get();
    forms.openConf = openConf_.get();
    forms.about = about_.get();
    forms.softOptions = softOptions_.get();
    forms.parGen = parGen_.get();
    forms.daliAccess = daliAccess_.get();
    forms.boot = boot_.get();
    for (const auto& [step, page] : tablePages_) forms.variantPages.emplace_back(step, page.get());
    // These steps run an export instead of opening a page from variantPages.
    forms.variantActions = {
        {"Btn_SNMP_MIB", [this] { snmpMibExport_->Export_MIB(mainWindow_.get()); }},
        {"Btn_PROFINET_XML", [this] { profinetExport_->PROFINET_XML(mainWindow_.get()); }},
        {"Btn_CANopen_EDS", [this] { edsExport_->Build_EDS_File(); }}};
    // The about box is left out because its texts do not come from the text table.
    forms.languageForms = {mainWindow_.get(), newProject_.get(), openConf_.get(), softOptions_.get(), boot_.get(),
                           parGen_.get(),      daliAccess_.get(), profinetFileName_.get()};
    for (const auto& [step, page] : tablePages_) forms.languageForms.push_back(page.get());
    forms.problemPages = {parGen_.get(), daliAccess_.get()};
    for (const auto& [step, page] : tablePages_) forms.problemPages.push_back(page.get());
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

// Deleting a QObject takes it off its parent's list of children, so the main window, destroyed
// afterwards with the remaining members, finds none of these dialogs left to delete a second time.
Application::~Application() {
    // The dialogs are children of the main window; release them before it goes.
    edsExport_.reset();
    profinetExport_.reset();
    profinetFileName_.reset();
    snmpMibExport_.reset();
    tablePages_.clear();
    boot_.reset();
    daliAccess_.reset();
    parGen_.reset();
    softOptions_.reset();
    about_.reset();
    openConf_.reset();
    newProject_.reset();
}

TableForm& Application::tableForm(std::string_view step) {
    // Compares the characters, not the pointers, since one side is a string_view.
    for (const auto& [name, page] : tablePages_)
        if (step == name) return *page;
    throw std::out_of_range("no table page opens from " + std::string(step));
}

} // namespace telvari::gui
