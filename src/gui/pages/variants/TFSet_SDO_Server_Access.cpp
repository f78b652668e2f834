/*
 * Hands TableForm the server variant of the CANopen SDO model, where the client page passes the
 * client variant, along with a window layout and text numbers of its own; the base class reads,
 * checks and saves.
 */
#include "pages/variants/TFSet_SDO_Server_Access.h"

#include "common/GridView.h"

namespace telvari::gui {

namespace {
constexpr TableFormLayout kLayout{"FSet_SDO_Server_Access", 749, 337, 2401, "PageControl1",
                                  {2402, 2403, 2404, 2405, 2406, 2407}, {2408, 2409, 2410, 2411, 2412, 2413}};
} // namespace

TFSet_SDO_Server_Access::TFSet_SDO_Server_Access(Shell& shell, Prompter& prompter, QWidget* parent)
    : TableForm(shell, prompter, std::make_unique<variants::SdoServerCanopen>(), kLayout, parent) {}

void TFSet_SDO_Server_Access::viewCreated(std::size_t g, GridView& view) {
    if (g == variants::CanopenSdo::Write) view.setCellHelpers(false);
}

} // namespace telvari::gui
