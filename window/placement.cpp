#include "window/placement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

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
    FitWhenShown(QWidget& window, ScrolledContent* content) : QObject(&window), window_(window), content_(content) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show && !event->spontaneous()) {
            if (content_) content_->FitWindow();
            FitOnScreen(window_);
        }
        return false;
    }

private:
    QWidget& window_;
    ScrolledContent* content_;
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

ClientFit FitClient(QSize designed, QSize extent, QSize room, int bar, QSize user) {
    const QSize from = user.isValid() ? user : designed;
    const QSize full = designed.expandedTo(extent);
    if (full.width() <= room.width() && full.height() <= room.height()) return {false, from};
    QSize size = from.boundedTo(room);
    const int wide = extent.width() + bar; // the content beside a vertical bar
    if (!user.isValid() && extent.height() > size.height() && extent.width() <= size.width() && wide > size.width() &&
        wide <= room.width())
        size.setWidth(wide);
    return {true, size};
}

ScrolledContent::ScrolledContent(QWidget& window, QWidget* content, QSize designed, std::function<QSize()> extent)
    : QScrollArea(&window), window_(window), designed_(designed), fitted_(designed), extent_(std::move(extent)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(content);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
}

void ScrolledContent::FitWindow() {
    const QScreen* screen = ScreenOf(window_);
    if (!screen) return;
    const QSize room = screen->availableGeometry().size().shrunkBy(FrameMargins(window_));
    const QSize extent = extent_();
    const QSize user = window_.size() == fitted_ ? QSize() : window_.size();
    const ClientFit fit = FitClient(designed_, extent, room, verticalScrollBar()->sizeHint().width(), user);
    scrolls_ = fit.scrolls;
    widget()->setMinimumSize(fit.scrolls ? extent : QSize(0, 0));
    updateGeometry();
    window_.resize(fit.size);
    fitted_ = window_.size();
    // Setting the policies lays the bars out for the content's new size at
    // once (the scroll area would otherwise wait for the event loop), so that
    // a chart drawn right after the window is shown takes the final size.
    const Qt::ScrollBarPolicy bars = fit.scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(bars);
    setVerticalScrollBarPolicy(bars);
}

QSize ScrolledContent::minimumSizeHint() const {
    return scrolls_ || !widget() ? QScrollArea::minimumSizeHint() : widget()->minimumSizeHint();
}

bool ScrolledContent::eventFilter(QObject* watched, QEvent* event) {
    // The content's layout changed: so may its smallest size, and with it
    // the window's where nothing scrolls.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void FitOnScreenWhenShown(QWidget& window, ScrolledContent* content) { new FitWhenShown(window, content); }

} // namespace tolvik::tk
