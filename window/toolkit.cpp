#include "window/toolkit.h"

#include <QAbstractScrollArea>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QVariant>
#include <QWheelEvent>

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "rtl/errors.h"
#include "window/keyboard.h"

namespace tolvik::tk {

namespace {

const char* const kCoverCount = "tolvik_cover_count";
const char* const kFocusPolicy = "tolvik_focus_policy";
const char* const kMouseTransparent = "tolvik_mouse_transparent";

QWidget* acting_window = nullptr;

// Makes a window the acting one for its lifetime, then restores the one before.
class Acting {
public:
    explicit Acting(QWidget* window) : outer_(acting_window) {
        if (window) acting_window = window->window();
    }
    ~Acting() { acting_window = outer_; }
    Acting(const Acting&) = delete;
    Acting& operator=(const Acting&) = delete;

private:
    QWidget* outer_;
};

} // namespace

QWidget* ActingWindow() { return acting_window; }

QString ErrorMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const rtl::Error& e) {
        return QString::fromStdString(e.message());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void Guarded(Dialogs& dialogs, QWidget* parent, const Handler& fn) noexcept {
    const Acting acting(parent);
    std::exception_ptr error;
    try {
        if (fn) fn();
        return;
    } catch (...) {
        error = std::current_exception();
    }
    // The report runs outside the catch block, so that a nested event loop of
    // the message box never runs while an exception is being handled.
    try {
        dialogs.ShowError(parent, ErrorMessage(error));
    } catch (...) {
        // Nothing more can be reported; the window goes on.
    }
}

QFont NearestFont(const QStringList& families, int pixel_size) {
    const QStringList available = QFontDatabase::families();
    QFont font;
    for (const QString& family : families) {
        if (available.contains(family, Qt::CaseInsensitive)) {
            font.setFamily(family);
            break;
        }
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixel_size);
    return font;
}

QColor ToQColor(Colour c) { return QColor(c.r, c.g, c.b); }

TForm::TForm(Dialogs& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs) {}

void Place(QWidget* w, int left, int top, int width, int height) { w->setGeometry(left, top, width, height); }

// --- Track bar -------------------------------------------------------------

namespace {

// True where the widget lies on the page of a scroll area that scrolls now
// the way the turn of the wheel goes: the nearest one around it shows the
// scroll bar the turn is for. A scroll area hands a turn whose delta is
// mostly sideways to its horizontal bar and any other to its vertical one;
// the delta is taken as the event brings it, so a vertical turn with Alt
// held, which the window system already reports sideways, counts as one.
bool PageScrollsWith(const QWidget& widget, const QWheelEvent& event) {
    const QPoint delta = event.angleDelta();
    const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
    for (const QWidget* w = widget.parentWidget(); w; w = w->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w))
            return (sideways ? area->horizontalScrollBar() : area->verticalScrollBar())->isVisible();
    }
    return false;
}

} // namespace

TTrackBar::TTrackBar(TForm* form, QWidget* parent, int min, int max, int position)
    : QSlider(Qt::Horizontal, parent), form_(form) {
    setRange(min, max);
    setValue(position);
    setTickPosition(QSlider::TicksBelow);
    setFocusPolicy(Qt::StrongFocus);
    WatchKeyEvents();
    // Connected after the start position is set: building runs no handler.
    connect(this, &QSlider::valueChanged, this, [this](int) { Changed(); });
}

void TTrackBar::SetPosition(int position) {
    std::exception_ptr error;
    std::exception_ptr* outer = pending_;
    pending_ = &error;
    // QSlider clamps to its range and signals only a change of the value.
    setValue(position);
    pending_ = outer;
    if (error) std::rethrow_exception(error);
}

void TTrackBar::Changed() {
    if (!OnChange) return;
    if (pending_) {
        // Set from code: the error belongs to the code that set the position,
        // but must not pass through Qt's signal machinery.
        try {
            OnChange();
        } catch (...) {
            if (!*pending_) *pending_ = std::current_exception();
        }
    } else {
        form_->Run(OnChange);
    }
}

void TTrackBar::keyPressEvent(QKeyEvent* event) {
    if (held_release_.held) {
        // Auto-repeat sends the press right behind its release, with the
        // same time stamp; anything else means the key was let go and
        // pressed again.
        if (event->key() == held_release_.key && event->timestamp() == held_release_.timestamp)
            held_release_.held = false;
        else
            SettleKeyRelease();
    }
    QSlider::keyPressEvent(event);
}

void TTrackBar::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    if (event->isAutoRepeat()) return;
    SettleKeyRelease();
    const KeyState state = PhysicalKeyState(*event);
    if (state == KeyState::Unknown) {
        if (OnKeyUp) form_->Run(OnKeyUp);
        return;
    }
    held_release_.held = true;
    held_release_.key = event->key();
    held_release_.timestamp = event->timestamp();
    const quint64 serial = ++held_release_.serial;
    if (state == KeyState::Up) {
        // The key was let go, but perhaps only after auto-repeat sent this
        // release and a press that has not reached the bar yet.
        const QPointer<TTrackBar> self(this);
        const bool fenced = AwaitPairedPress(*this, *event, [self, serial](bool paired) {
            if (!self || !self->held_release_.held || self->held_release_.serial != serial) return;
            if (paired)
                self->held_release_.held = false;
            else
                self->SettleKeyReleaseLater(serial);
        });
        if (!fenced) SettleKeyReleaseLater(serial);
    }
}

void TTrackBar::SettleKeyReleaseLater(quint64 serial) {
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            if (held_release_.serial == serial) SettleKeyRelease();
        },
        Qt::QueuedConnection);
}

void TTrackBar::SettleKeyRelease() {
    if (!held_release_.held) return;
    held_release_.held = false;
    if (OnKeyUp) form_->Run(OnKeyUp);
}

void TTrackBar::mousePressEvent(QMouseEvent* event) {
    SettleKeyRelease();
    QSlider::mousePressEvent(event);
}

void TTrackBar::wheelEvent(QWheelEvent* event) {
    // On a page that scrolls the way the wheel turns, a turn that passes
    // over a bar is meant for the page: it goes on to the page, the bar
    // keeps its place. Where the page cannot scroll that way (no scroll
    // bar shows for it), the turn moves the bar.
    if (PageScrollsWith(*this, *event)) {
        event->ignore();
        return;
    }
    QSlider::wheelEvent(event);
}

void TTrackBar::focusOutEvent(QFocusEvent* event) {
    SettleKeyRelease();
    QSlider::focusOutEvent(event);
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    event->accept();
    if (OnMouseUp) form_->Run(OnMouseUp);
}

// --- Label -----------------------------------------------------------------

TLabel::TLabel(QWidget* parent, const QString& caption, int left, int top) : QLabel(parent) {
    move(left, top);
    SetCaption(caption);
}

void TLabel::SetCaption(const QString& caption) {
    setText(caption);
    adjustSize();
}

void TLabel::SetFontColour(const QColor& colour) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    setPalette(pal);
}

// --- Panel -----------------------------------------------------------------

TPanel::TPanel(QWidget* parent, const QString& caption) : QFrame(parent), caption_(new QLabel(caption, this)) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setGeometry(rect());
}

void TPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    caption_->setGeometry(rect());
}

void TPanel::AlignClient() {
    if (!parentWidget()) return;
    parentWidget()->installEventFilter(this);
    setGeometry(parentWidget()->rect());
}

bool TPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QFrame::eventFilter(watched, event);
}

void TPanel::Cover(const std::vector<QWidget*>& controls) {
    if (covering_) Apply(false);
    covered_ = controls;
    if (covering_) Apply(true);
    raise();
}

void TPanel::setVisible(bool visible) {
    QFrame::setVisible(visible);
    if (visible != covering_) {
        covering_ = visible;
        Apply(visible);
        if (visible) raise();
    }
}

void TPanel::Apply(bool cover) {
    for (QWidget* w : covered_) {
        int count = w->property(kCoverCount).toInt();
        if (cover) {
            if (count == 0) {
                w->setProperty(kFocusPolicy, static_cast<int>(w->focusPolicy()));
                w->setProperty(kMouseTransparent, w->testAttribute(Qt::WA_TransparentForMouseEvents));
                if (w->hasFocus()) w->clearFocus();
                w->setFocusPolicy(Qt::NoFocus);
                w->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            }
            w->setProperty(kCoverCount, count + 1);
        } else if (count > 0) {
            w->setProperty(kCoverCount, count - 1);
            if (count == 1) {
                w->setFocusPolicy(static_cast<Qt::FocusPolicy>(w->property(kFocusPolicy).toInt()));
                w->setAttribute(Qt::WA_TransparentForMouseEvents, w->property(kMouseTransparent).toBool());
            }
        }
    }
}

bool IsCovered(const QWidget* control) { return control->property(kCoverCount).toInt() > 0; }

// --- Edit field, button, check box, memo, pages -----------------------------

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

TButton::TButton(TForm* form, QWidget* parent, const QString& caption) : QPushButton(caption, parent), form_(form) {
    connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

void TButton::Click() {
    if (OnClick) form_->Run(OnClick);
}

TCheckBox::TCheckBox(QWidget* parent, const QString& caption) : QCheckBox(caption, parent) {}

TMemo::TMemo(QWidget* parent, const QStringList& lines) : QTextEdit(parent) {
    setAcceptRichText(false);
    setPlainText(lines.join(QLatin1Char('\n')));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
}

void TMemo::SetLineHeight(int pixels) {
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(pixels, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
}

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {}

QWidget* TPageControl::AddPage(const QString& caption) {
    auto* page = new QWidget;
    addTab(page, caption);
    return page;
}

// --- Application ------------------------------------------------------------

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TApplication::SetErrorReport(Dialogs* dialogs, QWidget* parent) {
    dialogs_ = dialogs;
    parent_ = parent;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    std::exception_ptr error;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        error = std::current_exception();
    }
    if (dialogs_) Guarded(*dialogs_, parent_, [&] { std::rethrow_exception(error); });
    return false;
}

} // namespace tolvik::tk
