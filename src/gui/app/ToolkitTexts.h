#pragma once

#include <QTranslator>

#include <string>

namespace telvari::gui {

// Qt's own texts (the buttons of message boxes, the file dialogs) in the configurator's
// language, from the translations the system ships with Qt. A language without a known
// locale, or a system without those translations, keeps Qt's English.
class ToolkitTexts {
public:
    ToolkitTexts() = default;
    ToolkitTexts(const ToolkitTexts&) = delete;
    ToolkitTexts& operator=(const ToolkitTexts&) = delete;
    ~ToolkitTexts();

    // Replaces the translation in use by that of `language` (a language file's name).
    void use(const std::string& language);

private:
    QTranslator translator_;
    bool installed_ = false;
};

} // namespace telvari::gui
