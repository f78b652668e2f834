/*
 * Hands TableForm the client variant of the CANopen SDO model and this page's window layout;
 * loading, checking and saving happen in the base class.
 */
#include "pages/variants/TFSet_SDO_Client_Access.h"

namespace telvari::gui {

namespace {
constexpr TableFormLayout kLayout{"FSet_SDO_Client_Access", 798, 337, 2301, "PageControl1",
                                  {2302, 2303, 2304, 2305, 2306, 2307}, {2308, 2309, 2310, 2311, 2312, 2313}};
} // namespace

TFSet_SDO_Client_Access::TFSet_SDO_Client_Access(Shell& shell, Prompter& prompter, QWidget* parent)
    : TableForm(shell, prompter, std::make_unique<variants::SdoClientCanopen>(), kLayout, parent) {}

} // namespace telvari::gui
