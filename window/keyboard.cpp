#include "window/keyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <cstdlib>
#include <utility>

#ifdef TOLVIK_X11_KEYS
#include <xcb/xcb.h>
#endif

namespace tolvik::tk {

namespace {

std::function<KeyState(const QKeyEvent&)>& Source() {
    static std::function<KeyState(const QKeyEvent&)> source;
    return source;
}

KeyState PlatformKeyState(const QKeyEvent& event) {
#ifdef TOLVIK_X11_KEYS
    // The X key code of the event is its native scan code (8 to 255).
    const quint32 code = event.nativeScanCode();
    if (code == 0 || code > 255) return KeyState::Unknown;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return KeyState::Unknown;
    xcb_query_keymap_reply_t* keymap =
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!keymap) return KeyState::Unknown;
    const bool down = (keymap->keys[code / 8] >> (code % 8)) & 1;
    std::free(keymap);
    return down ? KeyState::Down : KeyState::Up;
#else
    (void)event;
    return KeyState::Unknown;
#endif
}

} // namespace

KeyState PhysicalKeyState(const QKeyEvent& event) {
    const auto& source = Source();
    return source ? source(event) : PlatformKeyState(event);
}

void SetKeyStateSource(std::function<KeyState(const QKeyEvent&)> source) { Source() = std::move(source); }

} // namespace tolvik::tk
