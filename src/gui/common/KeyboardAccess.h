#pragma once

class QWidget;

namespace telvari::gui {

// The keys of a window beside Tab and the arrows, set up each time it is shown, after its
// texts are set (a text change clears a button's key):
// - every text button answers Alt and a letter, without a change to its text: the first letter
//   of the text that no earlier button of the window has taken, OK and Cancel first; a button
//   whose text already marks a letter with '&' keeps that one;
// - Ctrl+PageDown and Ctrl+PageUp switch the tabs of the tab widget that holds the focus.
void assignKeys(QWidget* window);

} // namespace telvari::gui
