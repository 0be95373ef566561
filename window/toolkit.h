// The thin widget layer the windows are built from: a form that reports the
// errors of its handlers, track bars, labels, panels, edit fields, buttons,
// check boxes, a memo and pages, over Qt Widgets.
//
// The rules that the handlers rely on:
// - No exception ever crosses the Qt event loop. Every handler a control
//   calls runs inside its form's guard, which shows the error's message
//   through Dialogs::ShowError and lets the window go on.
// - Track bar: setting Position clamps it to Min and Max; only when the
//   position changes does the bar store it and run its change handler, before
//   the setting returns. A change handler run by such a setting from code is
//   part of the code that set it: an error it raises comes back out of
//   SetPosition. Building a bar (range, start position) runs nothing. Key-up
//   and mouse-up handlers run on every release, whether or not the position
//   changed, but not for the key releases of auto-repeat: a held key runs
//   its key-up handler once, when it is let go (see keyReleaseEvent). The
//   mouse wheel over a bar moves it (change handler at each step) with no
//   release, so it reruns nothing until the next release; but where the
//   bar lies on a page that can scroll now the way the wheel turns (its
//   scroll area shows the scroll bar for that direction), the turn is the
//   page's: it scrolls the page and leaves every bar where it is.
// - Labels size themselves to their captions.
// - A visible panel covers the controls given to it: they take neither the
//   mouse nor the keyboard focus until every panel covering them is hidden.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include <exception>
#include <functional>
#include <vector>

#include "model/types.h"
#include "window/dialogs.h"

namespace tolvik::tk {

using Handler = std::function<void()>;

// The message an error report shows for an exception: the run time's own
// message for its errors, what() for other standard exceptions.
QString ErrorMessage(const std::exception_ptr& error);

// Runs fn; an exception it raises is shown through dialogs.ShowError(parent,
// message) and goes no further. Never throws. While fn runs, parent's window
// is the acting window.
void Guarded(Dialogs& dialogs, QWidget* parent, const Handler& fn) noexcept;

// The window the user acted in: the window whose handler is running now (the
// innermost, when a handler runs another window's), or null outside every
// handler. Every message box opens over it, so that it appears centred over
// the window where the action started.
QWidget* ActingWindow();

// The nearest available face among families (in order of preference), at
// the given height in pixels.
QFont NearestFont(const QStringList& families, int pixel_size);

QColor ToQColor(Colour c);

// A window whose controls run their handlers inside its guard.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(Dialogs& dialogs, QWidget* parent = nullptr);
    Dialogs& dialogs() const { return dialogs_; }
    // Runs a handler of this window: errors are reported, never passed on.
    void Run(const Handler& fn) noexcept { Guarded(dialogs_, this, fn); }

private:
    Dialogs& dialogs_;
};

// A control places itself at left, top with the given size inside parent.
void Place(QWidget* w, int left, int top, int width, int height);

class TTrackBar : public QSlider {
    Q_OBJECT
public:
    // Horizontal, 25 pixels high; range and start position set without any
    // handler running.
    TTrackBar(TForm* form, QWidget* parent, int min, int max, int position);

    int Position() const { return value(); }
    // Clamps, and when the position changes stores it and runs the change
    // handler before returning; an error of that handler is raised here.
    void SetPosition(int position);

    Handler OnChange;
    Handler OnKeyUp;
    Handler OnMouseUp;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A release that Qt does not mark as auto-repeat may still have been
    // sent by auto-repeat (see window/keyboard.h). It runs the key-up handler
    // at once where the platform cannot tell the key's state. Otherwise:
    // - while the key is still down, the release is held back: the press
    //   sent with it (same key, same time stamp) drops it; any other press,
    //   a mouse press, a release or the loss of the focus first runs its
    //   handler, as the release was a real one followed by a new press;
    // - once the key is up, the release is held back until every event the
    //   window system sent before the bar asked has been read: if the press
    //   sent with the release is among them, the release is dropped (that
    //   press moves the bar when it is delivered); if not, the handler runs
    //   as soon as the events already queued are delivered, or at the next
    //   press if that comes first. Where no fence can be sent to tell, the
    //   handler runs as soon as the events already queued are delivered,
    //   unless the press sent with the release is among them.
    // So a held key runs the handler once, when it is let go, however late
    // the events of its auto-repeat arrive.
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Changed();
    // Runs the key-up handler of the release held back, if there is one.
    void SettleKeyRelease();
    // Settles the release held back under serial once the events already
    // queued are delivered, if it is still the one held back.
    void SettleKeyReleaseLater(quint64 serial);

    TForm* form_;
    // The key release held back, while it may have come from auto-repeat.
    struct HeldRelease {
        bool held = false;
        int key = 0;
        quint64 timestamp = 0;
        quint64 serial = 0; // tells a later release's settling from this one's
    } held_release_;
    // Where a change handler run by SetPosition leaves its error; null while
    // changes come from the user.
    std::exception_ptr* pending_ = nullptr;
};

class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(QWidget* parent, const QString& caption, int left, int top);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption); // resizes to the caption
    void SetFontColour(const QColor& colour);
};

class TPanel : public QFrame {
    Q_OBJECT
public:
    TPanel(QWidget* parent, const QString& caption);
    // The controls this panel lies over; they are covered while it is visible.
    void Cover(const std::vector<QWidget*>& controls);
    // Visible in the window's sense: not hidden by code (true from the start).
    bool Covering() const { return covering_; }
    void setVisible(bool visible) override;
    QString Caption() const { return caption_->text(); }
    // Fills its parent, now and whenever the parent is resized.
    void AlignClient();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply(bool cover);

    QLabel* caption_;
    std::vector<QWidget*> covered_;
    bool covering_ = true;
};

// True when a visible panel covers the control.
bool IsCovered(const QWidget* control);

class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent);
    QString Text() const { return text(); }
    void SetText(const QString& t) { setText(t); }
};

class TButton : public QPushButton {
    Q_OBJECT
public:
    TButton(TForm* form, QWidget* parent, const QString& caption);
    Handler OnClick;
    // Runs the click handler as a click does (inside the form's guard).
    void Click();

private:
    TForm* form_;
};

class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    TCheckBox(QWidget* parent, const QString& caption);
    bool Checked() const { return isChecked(); }
};

// A read-only memo of plain text lines.
class TMemo : public QTextEdit {
    Q_OBJECT
public:
    TMemo(QWidget* parent, const QStringList& lines);
    // Every line the given number of pixels high, whatever the face's own
    // line spacing (a face standing in for a missing one keeps its widths
    // but often not its line height).
    void SetLineHeight(int pixels);
};

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent);
    QWidget* AddPage(const QString& caption); // a TabSheet
};

// The application: its event dispatch is the last guard, so that an error
// raised by any event handler is reported and the program goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    void SetErrorReport(Dialogs* dialogs, QWidget* parent);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Dialogs* dialogs_ = nullptr;
    QWidget* parent_ = nullptr;
};

} // namespace tolvik::tk
