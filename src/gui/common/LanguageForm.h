#pragma once

namespace telvari::gui {

// A window whose texts come from the text table; Set_Lang copies them all again, so a
// language switch reaches every open window.
class LanguageForm {
public:
    virtual ~LanguageForm() = default;
    virtual void Set_Lang() = 0;
};

} // namespace telvari::gui
