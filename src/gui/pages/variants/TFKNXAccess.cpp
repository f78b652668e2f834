/*
 * Pairs the KNX telegram model with its window layout and leaves the grid, buttons, loading and
 * saving to TableForm; the layout names no tab control.
 */
#include "pages/variants/TFKNXAccess.h"

namespace telvari::gui {

namespace {
constexpr TableFormLayout kLayout{"FKNXAccess", 1141, 337, 2601, nullptr,
                                  {2602, 2603, 2604, 2605, 2606, 2607}, {2608, 2609, 2610, 2611, 2612, 2613}};
} // namespace

TFKNXAccess::TFKNXAccess(Shell& shell, Prompter& prompter, QWidget* parent)
    : TableForm(shell, prompter, std::make_unique<variants::KnxAccess>(), kLayout, parent) {}

} // namespace telvari::gui
