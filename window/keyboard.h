// Whether a key is down on the keyboard at this moment, and whether a key
// release came from auto-repeat.
//
// Under X11 the server's auto-repeat sends a key release and a new press
// each time a held key repeats. Qt marks such a release as auto-repeat only
// when the press that goes with it has already reached the program; on a
// busy machine it often has not, and the release looks like a real one. The
// keyboard's own state tells them apart: after a release sent by
// auto-repeat the key is still down, unless it was let go in the meantime.
// Then the press sent with the release tells: the server sends it right
// behind the release, and the server's events come to the program in the
// order it sent them. A fence, an event the program sends itself through
// the server, comes back behind every event the server had sent before it:
// once the fence has come, so has that press, if there is one.
#pragma once

#include <QtGlobal>

#include <functional>

class QKeyEvent;
class QWidget;

namespace tolvik::tk {

enum class KeyState { Down, Up, Unknown };

// The state now of the key of a key event, as far as the platform can tell:
// under X11 the server's keymap (asked at once; every event the server sent
// before it answers is then on its way to the program); Unknown on other
// platforms, which mark the releases of auto-repeat themselves, and for
// events that carry no key code of the platform.
KeyState PhysicalKeyState(const QKeyEvent& event);

// For a release whose key was up when asked: sends a fence through the
// window of widget and returns true. Once the fence has come back,
// paired(true) runs if a press of the release's key code with the release's
// time stamp came before it, behind the release (the release was sent by
// auto-repeat), paired(false) otherwise. It runs while the platform's events
// are read, before they reach the widgets: it must not run handlers itself.
// Returns false, and never calls paired, where no fence can be sent.
bool AwaitPairedPress(QWidget& widget, const QKeyEvent& release, std::function<void(bool)> paired);

// Starts noting the key events the platform sends (once; later calls do
// nothing). A bar calls it when it is built, so that even the first release
// it asks about finds its press.
void WatchKeyEvents();

// The platform's events that tell, as they are read, in the order the window
// system sent them: key presses and releases (their key codes and time
// stamps) and fences. The platform's own reader reports them here, and so
// does any source put in its place.
void KeyCame(bool press, quint32 code, quint64 time);
void FenceCame(quint32 serial);

// The window system as the key releases see it: the key's state, and the
// sending of a fence (to the window of the widget, behind every event sent
// to the program so far; false when it cannot be sent). An empty function
// stands for the platform's own.
struct KeySource {
    std::function<KeyState(const QKeyEvent&)> state;
    std::function<bool(QWidget&, quint32 serial)> fence;
};

// Puts another source in place of the platform's (an empty source restores
// the platform's), and forgets the key events noted and the fences awaited:
// a keyboard and a window system played without a display.
void SetKeySource(KeySource source);

} // namespace tolvik::tk
