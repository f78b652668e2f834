/*
 * Two table forms over the same model class, told apart by the direction given to the model and by
 * a constant layout of their own.
 */
#include "pages/variants/TFCanFrames.h"

namespace telvari::gui {

namespace {
constexpr TableFormLayout kReceiveLayout{"FReceiveCAN", 1010, 337, 2001, nullptr,
                                         {2002, 2003, 2004, 2005, 2006, 2007}, {2023, 2024, 2025, 2026, 2027, 2028}};
constexpr TableFormLayout kTransmitLayout{"FTransmitCAN", 1100, 337, 2101, nullptr,
                                          {2102, 2103, 2104, 2105, 2106, 2107}, {2125, 2126, 2127, 2128, 2129, 2130}};
} // namespace

// The model is made here as CanFrames and handed to the base, which is what lets values() cast
// model() back without a check.
TFReceiveCAN::TFReceiveCAN(Shell& shell, Prompter& prompter, QWidget* parent)
    : TableForm(shell, prompter, std::make_unique<variants::CanFrames>(variants::CanFrames::Receive), kReceiveLayout,
                parent) {}

TFTransmitCAN::TFTransmitCAN(Shell& shell, Prompter& prompter, QWidget* parent)
    : TableForm(shell, prompter, std::make_unique<variants::CanFrames>(variants::CanFrames::Transmit),
                kTransmitLayout, parent) {}

} // namespace telvari::gui
