#include "pages/variants/TFModbus_TCP_Master_Set_Access.h"

namespace telvari::gui {

namespace {
// Copy Row and Paste Row keep their English captions; no button has a hint.
constexpr TableFormLayout kLayout{"FModbus_TCP_Master_Set_Access", 1007, 337, 1101, "PageControl1",
                                  {1102, 1103, 1104, 1105, -1, -1}, {-1, -1, -1, -1, -1, -1}};
} // namespace

TFModbus_TCP_Master_Set_Access::TFModbus_TCP_Master_Set_Access(Shell& shell, Prompter& prompter, QWidget* parent)
    : TableForm(shell, prompter, std::make_unique<variants::ModbusTcpMaster>(), kLayout, parent) {}

} // namespace telvari::gui
