#pragma once

#include "pages/variants/CanopenSdo.h"
#include "pages/variants/TableForm.h"

namespace telvari::gui {

// The objects a CANopen converter offers as an SDO server: the SDO in Read and SDO in Write
// tabs. Only the read grid has the cell helpers; the write grid edits like a plain table.
class TFSet_SDO_Server_Access final : public TableForm {
    Q_OBJECT
public:
    TFSet_SDO_Server_Access(Shell& shell, Prompter& prompter, QWidget* parent = nullptr);

    variants::CanopenSdo& values() { return static_cast<variants::CanopenSdo&>(model()); }

protected:
    void viewCreated(std::size_t g, GridView& view) override;
};

} // namespace telvari::gui
