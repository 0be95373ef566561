#include "window/keyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#ifdef TOLVIK_X11_KEYS
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <xcb/xcb.h>
#endif

namespace tolvik::tk {

namespace {

KeySource& Source() {
    static KeySource source;
    return source;
}

// The key events the platform sent, in their order, and the fences awaited.
// A release was sent by auto-repeat when a press of its key with its time
// stamp came after it (a real release may share its time stamp with the
// repetition just before it: that press came first). So the last event of
// the key with the release's time stamp tells: the latest events are kept
// for the releases to come (the release reaches the bar a few events after
// it was read), and each fence awaited follows those read after it opened,
// however many they are.
class Fences {
public:
    void Key(bool press, quint32 code, quint64 time) {
        keys_[next_] = {press, code, time};
        next_ = (next_ + 1) % keys_.size();
        if (count_ < keys_.size()) ++count_;
        for (Awaited& a : awaited_)
            if (a.code == code && a.time == time) a.last_was_press = press;
    }

    quint32 Open(quint32 code, quint64 time, std::function<void(bool)> paired) {
        const quint32 serial = ++serial_;
        awaited_.push_back({serial, code, time, LastWasPress(code, time), std::move(paired)});
        return serial;
    }

    // Every event sent before the fence has come: so it has for every fence
    // sent before it too (one that got lost on the way is closed with it).
    void Came(quint32 serial) {
        std::vector<Awaited> closed;
        std::vector<Awaited> open;
        for (Awaited& a : awaited_) (a.serial <= serial ? closed : open).push_back(std::move(a));
        awaited_ = std::move(open);
        for (const Awaited& a : closed) a.paired(a.last_was_press);
    }

    // A fence that could not be sent: nothing is awaited.
    void Withdraw(quint32 serial) {
        std::erase_if(awaited_, [serial](const Awaited& a) { return a.serial == serial; });
    }

    void Forget() {
        count_ = next_ = 0;
        awaited_.clear();
    }

private:
    struct Awaited {
        quint32 serial;
        quint32 code;
        quint64 time;
        bool last_was_press; // of the events of the key with the time stamp
        std::function<void(bool)> paired;
    };
    struct KeyEvent {
        bool press;
        quint32 code;
        quint64 time;
    };
    bool LastWasPress(quint32 code, quint64 time) const {
        bool press = false;
        for (std::size_t i = 0; i < count_; ++i) { // oldest first
            const KeyEvent& k = keys_[(next_ + keys_.size() - count_ + i) % keys_.size()];
            if (k.code == code && k.time == time) press = k.press;
        }
        return press;
    }

    std::array<KeyEvent, 64> keys_{};
    std::size_t next_ = 0, count_ = 0;
    std::vector<Awaited> awaited_;
    quint32 serial_ = 0;
};

Fences& TheFences() {
    static Fences fences;
    return fences;
}

#ifdef TOLVIK_X11_KEYS
// Qt's own connection to the X server, or null on other platforms.
xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Sees every event of the X connection, in the order the server sent them,
// before Qt turns it into an event of its own.
class X11KeyFilter : public QAbstractNativeEventFilter {
public:
    explicit X11KeyFilter(xcb_atom_t fence) : fence_(fence) {}
    xcb_atom_t fence() const { return fence_; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The high bit marks an event sent by a client, as a fence is.
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            // A release has the layout of a press.
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            KeyCame((event->response_type & 0x7f) == XCB_KEY_PRESS, key->detail, key->time);
            return false;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* fence = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (fence->type != fence_ || fence->format != 32) return false;
            FenceCame(fence->data.data32[0]);
            return true; // ours alone
        }
        default: return false;
        }
    }

private:
    xcb_atom_t fence_;
};

// The filter, installed at the first call; null where there is no X server.
X11KeyFilter* X11Filter() {
    static X11KeyFilter* const filter = []() -> X11KeyFilter* {
        xcb_connection_t* connection = X11Connection();
        if (!connection) return nullptr;
        static const char name[] = "_TOLVIK_KEY_FENCE";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (!atom) return nullptr;
        // Never destroyed: the event dispatcher it is installed in may be
        // gone before the static objects are.
        auto* installed = new X11KeyFilter(atom->atom);
        std::free(atom);
        QCoreApplication::instance()->installNativeEventFilter(installed);
        return installed;
    }();
    return filter;
}
#endif

KeyState PlatformKeyState(const QKeyEvent& event) {
#ifdef TOLVIK_X11_KEYS
    // The X key code of the event is its native scan code (8 to 255).
    const quint32 code = event.nativeScanCode();
    if (code == 0 || code > 255) return KeyState::Unknown;
    xcb_connection_t* connection = X11Connection();
    if (!connection || !X11Filter()) return KeyState::Unknown;
    xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!keymap) return KeyState::Unknown;
    const bool down = (keymap->keys[code / 8] >> (code % 8)) & 1;
    std::free(keymap);
    return down ? KeyState::Down : KeyState::Up;
#else
    (void)event;
    return KeyState::Unknown;
#endif
}

bool PlatformFence(QWidget& widget, quint32 serial) {
#ifdef TOLVIK_X11_KEYS
    xcb_connection_t* connection = X11Connection();
    const X11KeyFilter* filter = X11Filter();
    QWidget* window = widget.window();
    if (!connection || !filter || !window->windowHandle()) return false;
    // Sent to the program's own window with no event mask: the server hands
    // it to the client that made the window, behind everything it sent that
    // client before.
    xcb_client_message_event_t fence{};
    fence.response_type = XCB_CLIENT_MESSAGE;
    fence.format = 32;
    fence.window = static_cast<xcb_window_t>(window->winId());
    fence.type = filter->fence();
    fence.data.data32[0] = serial;
    xcb_send_event(connection, 0, fence.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&fence));
    xcb_flush(connection);
    return true;
#else
    (void)widget;
    (void)serial;
    return false;
#endif
}

} // namespace

KeyState PhysicalKeyState(const QKeyEvent& event) {
    const auto& state = Source().state;
    return state ? state(event) : PlatformKeyState(event);
}

bool AwaitPairedPress(QWidget& widget, const QKeyEvent& release, std::function<void(bool)> paired) {
    const quint32 code = release.nativeScanCode();
    if (code == 0) return false;
    Fences& fences = TheFences();
    const quint32 serial = fences.Open(code, release.timestamp(), std::move(paired));
    const auto& fence = Source().fence;
    if (fence ? fence(widget, serial) : PlatformFence(widget, serial)) return true;
    fences.Withdraw(serial);
    return false;
}

void WatchKeyEvents() {
#ifdef TOLVIK_X11_KEYS
    X11Filter();
#endif
}

void KeyCame(bool press, quint32 code, quint64 time) { TheFences().Key(press, code, time); }

void FenceCame(quint32 serial) { TheFences().Came(serial); }

void SetKeySource(KeySource source) {
    Source() = std::move(source);
    TheFences().Forget();
}

} // namespace tolvik::tk
