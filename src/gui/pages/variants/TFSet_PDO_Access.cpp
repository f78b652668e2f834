/*
 * Joins the CANopen PDO model to its window layout, tab control name included; building, loading,
 * checking and saving the table are left to TableForm.
 */
#include "pages/variants/TFSet_PDO_Access.h"

namespace telvari::gui {

namespace {
constexpr TableFormLayout kLayout{"FSet_PDO_Access", 798, 337, 2201, "PageControl1",
                                  {2202, 2203, 2204, 2205, 2206, 2207}, {2208, 2209, 2210, 2211, 2212, 2213}};
} // namespace

TFSet_PDO_Access::TFSet_PDO_Access(Shell& shell, Prompter& prompter, QWidget* parent)
    : TableForm(shell, prompter, std::make_unique<variants::CanopenPdo>(), kLayout, parent) {}

} // namespace telvari::gui
