#pragma once

#include "pages/variants/CanopenSdo.h"
#include "pages/variants/TableForm.h"

namespace telvari::gui {

// The SDO requests a CANopen converter sends as a client: the SDO Read and SDO Write tabs.
class TFSet_SDO_Client_Access final : public TableForm {
    Q_OBJECT
public:
    TFSet_SDO_Client_Access(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);

    variants::CanopenSdo& values() { return static_cast<variants::CanopenSdo&>(model()); }
};

} // namespace telvari::gui
