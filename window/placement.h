// Windows wholly on the screen.
//
// Each window of the program has its designed place and size. When it is
// shown and its frame (title bar and borders included) would run past the
// available area of its screen (the screen less task bars and panels), it
// is moved up and left just enough to fit, but never past the area's
// top-left corner; its size is kept. A window that fits where it stands is
// not moved, so a screen at least as large as the design sees the designed
// places.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

namespace tolvik::tk {

// The top-left corner that puts a window's frame inside the available
// area: each coordinate moves back just enough for the far edge to fit,
// then no further than the area's near edge. A frame wider or taller than
// the area therefore lies at the area's left or top edge and runs past it
// on the right or at the bottom.
QPoint FitInto(const QRect& frame, const QRect& available);

// The frame around a top-level window's client area as the desktop draws
// it. Some desktops frame a window only once it is on the screen; until
// then the largest frame of the program's other visible windows stands in
// for it (none when there is none).
QMargins FrameMargins(const QWidget& window);

// The screen a window belongs to: the one that holds its frame's top-left
// corner, else the primary screen.
QScreen* ScreenOf(const QWidget& window);

// Moves the window so that its frame lies on the available area of its
// screen (FitInto); nothing happens when it fits already.
void FitOnScreen(QWidget& window);

// Fits the window (FitOnScreen) each time it is shown after being hidden,
// at the moment it appears. While it stays visible it is left where the
// user puts it.
void FitOnScreenWhenShown(QWidget& window);

} // namespace tolvik::tk
