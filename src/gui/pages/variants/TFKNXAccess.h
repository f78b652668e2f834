#pragma once

#include "pages/variants/KnxAccess.h"
#include "pages/variants/TableForm.h"

namespace telvari::gui {

// The KNX telegrams of a converter with a KNX side.
class TFKNXAccess final : public TableForm {
    Q_OBJECT
public:
    TFKNXAccess(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);

    variants::KnxAccess& values() { return static_cast<variants::KnxAccess&>(model()); }
};

} // namespace telvari::gui
