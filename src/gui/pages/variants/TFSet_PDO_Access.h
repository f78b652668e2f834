#pragma once

#include "pages/variants/CanopenPdo.h"
#include "pages/variants/TableForm.h"

namespace telvari::gui {

// The PDOs of a CANopen slave converter: the Receive PDO and Transmit PDO tabs.
class TFSet_PDO_Access final : public TableForm {
    Q_OBJECT
public:
    TFSet_PDO_Access(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);

    variants::CanopenPdo& values() { return static_cast<variants::CanopenPdo&>(model()); }
};

} // namespace telvari::gui
