#pragma once

class QWidget;

namespace telvari::gui {

// Above 100 % scale a window can be larger than the free area of its screen. Such a window
// gets a scroll area over its contents and is limited to that area, while its button band
// (or, where it has none, its OK and Cancel buttons) stays below the scroll area, so that OK
// and Cancel are always on the screen. At 100 % nothing changes: the windows keep their sizes.
// Called before a window shows, and again by a window that lays itself out anew, after it has
// set its full size.
void fitToScreen(QWidget* window);

} // namespace telvari::gui
