#include "pages/variants/TFDMXDefVal.h"

namespace telvari::gui {

namespace {
// OK and Cancel only: one row per channel, none to insert or delete.
constexpr int kNo = TableFormLayout::kAbsent;
constexpr TableFormLayout kLayout{"FDMXDefVal", 475, 337, 1301, nullptr,
                                  {1302, 1303, kNo, kNo, kNo, kNo}, {-1, -1, -1, -1, -1, -1}};
} // namespace

TFDMXDefVal::TFDMXDefVal(Shell& shell, Prompter& prompter, QWidget* parent)
    : TableForm(shell, prompter, std::make_unique<variants::DmxDefaultValues>(), kLayout, parent) {}

} // namespace telvari::gui
