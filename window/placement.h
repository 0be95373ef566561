// Windows wholly on the screen.
//
// Each window of the program has its designed place and size. When it is
// shown and its frame (title bar and borders included) would run past the
// available area of its screen (the screen less task bars and panels), it
// is moved up and left just enough to fit, but never past the area's
// top-left corner. A window that fits where it stands is not moved, so a
// screen at least as large as the design sees the designed places.
//
// A window's content lies in a scroll area (ScrolledContent). Where the
// window at its designed size and at the size its content needs both fit
// the available area, nothing scrolls and the content follows the window's
// size. Where they do not, the window opens at the size that fits and its
// content scrolls, so that every part of it can be reached.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <QSize>

#include <functional>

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

// How a window opens where its content may not fit: whether the content
// scrolls, and the window's client size.
struct ClientFit {
    bool scrolls;
    QSize size;
};

// The fit of a window of the given designed client size whose content needs
// extent, where room is the available area less the window's frame and bar
// the width of a vertical scroll bar. user is the size the user gave the
// window, invalid where the window has the size the program gave it.
// - The frame at the larger of designed and extent fits: nothing scrolls,
//   the window keeps the user's size, else takes its designed size.
// - Elsewhere the content scrolls and that size is shrunk to the room. Where
//   only a vertical bar is then needed, a window the user did not size is
//   widened by the bar, room allowing, so that no horizontal bar is needed.
ClientFit FitClient(QSize designed, QSize extent, QSize room, int bar, QSize user);

// A window's content in a scroll area without a frame that fills the
// window, through a layout of the window's own (the window must have none
// yet). The content lies at the top-left corner of the scroll area and
// fills it; where it scrolls it is never smaller than its extent.
class ScrolledContent : public QScrollArea {
public:
    // extent gives the size the content needs to show all of it; it is asked
    // each time the window is fitted.
    ScrolledContent(QWidget& window, QWidget* content, QSize designed, std::function<QSize()> extent);

    // Chooses scrolling and the window's size for the available area of the
    // window's screen (FitClient) and resizes the window; it does not move it.
    // Where nothing scrolls, the window is never smaller than its content can
    // be, as if the content filled it directly.
    void FitWindow();

    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    bool scrolls_ = false;
    QSize designed_;
    QSize fitted_; // the size FitWindow gave the window last
    std::function<QSize()> extent_;
};

// Fits the window each time it is shown after being hidden, at the moment
// it appears: first its size (ScrolledContent::FitWindow, where it has
// scrolled content), then its place (FitOnScreen). While it stays visible it
// is left where and as large as the user puts it.
void FitOnScreenWhenShown(QWidget& window, ScrolledContent* content = nullptr);

} // namespace tolvik::tk
