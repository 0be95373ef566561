// Whether a key is down on the keyboard at this moment.
//
// Under X11 the server's auto-repeat sends a key release and a new press
// each time a held key repeats. Qt marks such a release as auto-repeat only
// when the press that goes with it has already reached the program; on a
// busy machine it often has not, and the release looks like a real one. The
// keyboard's own state tells them apart: after a release sent by
// auto-repeat the key is still down.
#pragma once

#include <functional>

class QKeyEvent;

namespace tolvik::tk {

enum class KeyState { Down, Up, Unknown };

// The state now of the key of a key event, as far as the platform can tell:
// under X11 the server's keymap (asked at once; every event the server sent
// before it answers is then on its way to the program); Unknown on other
// platforms, which mark the releases of auto-repeat themselves, and for
// events that carry no key code of the platform.
KeyState PhysicalKeyState(const QKeyEvent& event);

// Puts another source of the key state in place of the platform's (an empty
// function restores the platform's). The tests play the keyboard with it.
void SetKeyStateSource(std::function<KeyState(const QKeyEvent&)> source);

} // namespace tolvik::tk
