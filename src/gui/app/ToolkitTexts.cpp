/*
 * Swaps the Qt translator that gives the toolkit's own texts their language, and takes it out of
 * the application before the object that holds it goes.
 */
#include "app/ToolkitTexts.h"

#include "app/LanguageList.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace telvari::gui {

ToolkitTexts::~ToolkitTexts() {
    if (installed_) QCoreApplication::removeTranslator(&translator_);
}

void ToolkitTexts::use(const std::string& language) {
    if (installed_) QCoreApplication::removeTranslator(&translator_);
    // Cleared before the early return and the load, so neither leaves a stale mark behind.
    installed_ = false;
    const std::string locale = toolkitLocale(language);
    if (locale.empty()) return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator_.load(QStringLiteral("qtbase_") + QString::fromStdString(locale), folder))
        installed_ = QCoreApplication::installTranslator(&translator_);
}

} // namespace telvari::gui
