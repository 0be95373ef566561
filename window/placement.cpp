#include "window/placement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tolvik::tk {

namespace {

// The frame of a window that the desktop has framed already; null before.
QMargins OwnFrame(const QWidget& window) {
    const QRect frame = window.frameGeometry(), client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// Fits its window each time the window is shown by the program (not when
// the desktop brings it back from an icon).
class FitWhenShown : public QObject {
public:
    explicit FitWhenShown(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show && !event->spontaneous()) FitOnScreen(window_);
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

QPoint FitInto(const QRect& frame, const QRect& available) {
    auto fit = [](int start, int length, int area_start, int area_length) {
        const int last_fitting = area_start + area_length - length;
        return std::max(area_start, std::min(start, last_fitting));
    };
    return QPoint(fit(frame.x(), frame.width(), available.x(), available.width()),
                  fit(frame.y(), frame.height(), available.y(), available.height()));
}

QMargins FrameMargins(const QWidget& window) {
    const QMargins own = OwnFrame(window);
    if (!own.isNull()) return own;
    QMargins largest;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isWindow() || !other->isVisible()) continue;
        const QMargins m = OwnFrame(*other);
        largest = QMargins(std::max(largest.left(), m.left()), std::max(largest.top(), m.top()),
                           std::max(largest.right(), m.right()), std::max(largest.bottom(), m.bottom()));
    }
    return largest;
}

QScreen* ScreenOf(const QWidget& window) {
    if (QScreen* screen = QGuiApplication::screenAt(window.pos())) return screen;
    return QGuiApplication::primaryScreen();
}

void FitOnScreen(QWidget& window) {
    const QScreen* screen = ScreenOf(window);
    if (!screen) return;
    const QMargins m = FrameMargins(window);
    // Until the window is framed, pos() is where its frame will stand: the
    // frame the desktop adds keeps the top-left corner it was given.
    const QRect frame(window.pos(), window.size().grownBy(m));
    const QPoint fitted = FitInto(frame, screen->availableGeometry());
    if (fitted == frame.topLeft()) return;
    // Moving a framed window places its frame. Moving one that is not framed
    // yet places its client area, around which the desktop then adds the
    // frame: the client goes inside the frame that was fitted.
    if (OwnFrame(window).isNull())
        window.move(fitted + QPoint(m.left(), m.top()));
    else
        window.move(fitted);
}

void FitOnScreenWhenShown(QWidget& window) { new FitWhenShown(window); }

} // namespace tolvik::tk
