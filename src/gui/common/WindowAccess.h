#pragma once

class QWidget;

namespace telvari::gui {

// Texts of the added table that name controls for a screen reader.
namespace accessText {
inline constexpr int kIpByte = 10650;      // "IP address, byte %d"
inline constexpr int kMaskByte = 10651;    // "Subnet mask, byte %d"
inline constexpr int kGatewayByte = 10652; // "Gateway, byte %d"
inline constexpr int kCollapse = 10653;    // "Collapse %s"
inline constexpr int kExpand = 10654;      // "Expand %s"
inline constexpr int kCellName = 10655;    // "%s, row %s": column header, row number
inline constexpr int kNameValue = 10656;   // "%s: %s": a cell's name and what it holds
inline constexpr int kOn = 10657;
inline constexpr int kOff = 10658;
} // namespace accessText

// What a window adds for the keyboard and for screen readers, set up each time it is shown,
// after its texts are set (a text change clears a button's key):
// - every text button answers Alt and a letter, without a change to its text: the first letter
//   of the text that no earlier button of the window has taken, OK and Cancel first; a button
//   whose text already marks a letter with '&' keeps that one;
// - Ctrl+PageDown and Ctrl+PageUp switch the tabs of the tab widget that holds the focus;
// - each grid is named by its tab's caption, or by the window's title when it has no tab.
void setUpWindowAccess(QWidget* window);

} // namespace telvari::gui
