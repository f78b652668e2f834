#pragma once

#include "pages/variants/CanFrames.h"
#include "pages/variants/TableForm.h"

namespace telvari::gui {

// The CAN frames a converter with a plain CAN side receives: where their bytes go.
class TFReceiveCAN final : public TableForm {
    Q_OBJECT
public:
    TFReceiveCAN(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);

    variants::CanFrames& values() { return static_cast<variants::CanFrames&>(model()); }
};

// The CAN frames such a converter sends: which bytes they carry and when.
class TFTransmitCAN final : public TableForm {
    Q_OBJECT
public:
    TFTransmitCAN(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);

    variants::CanFrames& values() { return static_cast<variants::CanFrames&>(model()); }
};

} // namespace telvari::gui
