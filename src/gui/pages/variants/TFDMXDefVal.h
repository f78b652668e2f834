#pragma once

#include "pages/variants/DmxDefaultValues.h"
#include "pages/variants/TableForm.h"

namespace telvari::gui {

// The default value of every DMX channel of a converter with a DMX side.
class TFDMXDefVal final : public TableForm {
    Q_OBJECT
public:
    TFDMXDefVal(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);

    variants::DmxDefaultValues& values() { return static_cast<variants::DmxDefaultValues&>(model()); }
};

} // namespace telvari::gui
