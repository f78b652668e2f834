#pragma once

#include "pages/variants/ModbusTcpMaster.h"
#include "pages/variants/TableForm.h"

namespace telvari::gui {

// The Modbus requests of a Modbus TCP master converter: the Modbus Read and Modbus Write tabs.
class TFModbus_TCP_Master_Set_Access final : public TableForm {
    Q_OBJECT
public:
    TFModbus_TCP_Master_Set_Access(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);

    variants::ModbusTcpMaster& values() { return static_cast<variants::ModbusTcpMaster&>(model()); }
};

} // namespace telvari::gui
