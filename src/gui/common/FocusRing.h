#pragma once

#include <QColor>

class QPainter;
class QRect;

namespace telvari::gui {

// The keyboard focus shown as a ring of 2 px in a dark blue that stands out at least 3:1
// against every background of the windows (white, the cream window colour, the grey bands,
// the column colours of the grids); the style's own marks are 1 px and pale.
inline const QColor kFocusRingColour{0, 70, 160};
// On a selected cell, whose highlight is itself a mid blue: black, over 5:1 against it.
inline const QColor kFocusRingOnSelection{0, 0, 0};
inline constexpr int kFocusRingWidth = 2;

// Once per application: from then on a ring follows the control with the focus, drawn around
// it over its parent. Grids show theirs on the current cell (drawFocusRing).
void installFocusRing();

// Draws the ring just inside `rect`.
void drawFocusRing(QPainter* painter, const QRect& rect, const QColor& colour = kFocusRingColour);

} // namespace telvari::gui
