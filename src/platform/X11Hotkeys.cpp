/*
 * Provides global hotkeys as X key grabs on the root window, made over Qt's own X connection.
 * registerHotkey turns a virtual key into a keysym and then a keycode, grabs it under every
 * lock-key combination and records it in grabs_. The first success installs a native filter that
 * passes key presses to handleKeyPress, which matches them against grabs_ and emits triggered from
 * the event loop.
 */
#include "platform/Hotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <cstdlib>

// After Qt: Xlib's macros (None, Bool, KeyPress...) would clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace quorvi {

namespace {

// Lock modifiers that must not change whether a hotkey acts: CapsLock and
// NumLock (Mod2 on every common keyboard map), alone and together.
constexpr unsigned kLockMasks[] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK,
                                   XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};
// Cleared from an event's state before matching, so a press with NumLock on still finds the grab
// registered without it.
constexpr unsigned kIgnoredMask = XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK;

struct X11Connection {
    Display* display = nullptr;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

// Returns an all-empty connection when there is no application or it is not running on X11;
// callers test display or connection for that.
X11Connection x11() {
    X11Connection c;
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!app) return c;
    c.display = app->display();
    c.connection = app->connection();
    if (c.display) c.root = static_cast<xcb_window_t>(DefaultRootWindow(c.display));
    if (!c.display || !c.connection || !c.root) return {};
    return c;
}

// Alt is Mod1 and Super is Mod4; e.g. Control|Shift gives XCB_MOD_MASK_CONTROL |
// XCB_MOD_MASK_SHIFT.
unsigned xModifiers(int modifiers) {
    unsigned mask = 0;
    if (modifiers & Hotkeys::Alt) mask |= XCB_MOD_MASK_1;
    if (modifiers & Hotkeys::Control) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Hotkeys::Shift) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Hotkeys::Super) mask |= XCB_MOD_MASK_4;
    return mask;
}

}  // namespace

// 0x70..0x87 map to XK_F1 onward, and upper-case letters map to the lower-case keysyms ('C' gives
// XK_a + 2, XK_c). Digits map to XK_0..XK_9, and 0 means the key is not supported.
unsigned long keysymForVirtualKey(int vk) {
    if (vk >= 0x70 && vk <= 0x87) return XK_F1 + static_cast<unsigned long>(vk - 0x70);
    if (vk >= 'A' && vk <= 'Z') return XK_a + static_cast<unsigned long>(vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + static_cast<unsigned long>(vk - '0');
    return 0;
}

class X11Hotkeys::Filter : public QAbstractNativeEventFilter {
  public:
    explicit Filter(X11Hotkeys& owner) : owner_(owner) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // Masking with 0x7f drops the high bit X sets on events sent by another client, so those
        // presses match too; returning true keeps the press from Qt.
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        return owner_.handleKeyPress(key->detail, key->state);
    }

  private:
    X11Hotkeys& owner_;
};

X11Hotkeys::X11Hotkeys(QObject* parent) : Hotkeys(parent) {}

X11Hotkeys::~X11Hotkeys() {
    const QList<Grab> grabs = grabs_;
    for (const Grab& g : grabs) ungrab(g);
    if (filter_ && qGuiApp) qGuiApp->removeNativeEventFilter(filter_);
    delete filter_;
}

int X11Hotkeys::registerHotkey(int virtualKey, int modifiers) {
    const X11Connection x = x11();
    const unsigned long keysym = keysymForVirtualKey(virtualKey);
    if (!x.display || !keysym) return 0;
    // 0 when no key of the current keyboard map produces the keysym.
    const int keycode = XKeysymToKeycode(x.display, keysym);
    if (!keycode) return 0;
    const unsigned mask = xModifiers(modifiers);
    // The same key and modifiers registered twice share one grab and one id.
    for (const Grab& g : grabs_)
        if (g.keycode == keycode && g.modifiers == mask) return g.id;

    // Every variant is grabbed and checked at once; when any is refused
    // (another client holds it) the ones that succeeded are released again.
    bool refused = false;
    QList<unsigned> granted;
    for (unsigned lock : kLockMasks) {
        // Checked requests report a refusal through xcb_request_check, which waits for the
        // server's answer to each one.
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(
            x.connection, 1, x.root, static_cast<uint16_t>(mask | lock),
            static_cast<xcb_keycode_t>(keycode), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(x.connection, cookie)) {
            std::free(error);
            refused = true;
        } else {
            granted << (mask | lock);
        }
    }
    if (refused) {
        for (unsigned m : granted)
            xcb_ungrab_key(x.connection, static_cast<xcb_keycode_t>(keycode), x.root,
                           static_cast<uint16_t>(m));
        xcb_flush(x.connection);
        return 0;
    }
    xcb_flush(x.connection);
    // Installed once, on the first grab that succeeds; qGuiApp exists here because x11() found a
    // display.
    if (!filter_) {
        filter_ = new Filter(*this);
        qGuiApp->installNativeEventFilter(filter_);
    }
    const Grab grab{nextId_++, keycode, mask};
    grabs_ << grab;
    return grab.id;
}

void X11Hotkeys::unregisterHotkey(int id) {
    for (qsizetype i = 0; i < grabs_.size(); ++i) {
        if (grabs_[i].id != id) continue;
        ungrab(grabs_[i]);
        grabs_.removeAt(i);
        return;
    }
}

// Releases all four lock variants that registerHotkey grabbed; without an X connection nothing is
// sent.
void X11Hotkeys::ungrab(const Grab& grab) {
    const X11Connection x = x11();
    if (!x.connection) return;
    for (unsigned lock : kLockMasks)
        xcb_ungrab_key(x.connection, static_cast<xcb_keycode_t>(grab.keycode), x.root,
                       static_cast<uint16_t>(grab.modifiers | lock));
    xcb_flush(x.connection);
}

bool X11Hotkeys::handleKeyPress(int keycode, unsigned state) {
    // Keeps only Shift, Control, Mod1 and Mod4, so lock keys, other modifiers and button bits
    // never block a match. For example, Control+Shift with NumLock on gives CONTROL|SHIFT, equal
    // to the grab's mask.
    const unsigned mods =
        state & ~kIgnoredMask &
        (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
    for (const Grab& g : grabs_) {
        if (g.keycode == keycode && g.modifiers == mods) {
            // Delivered from the event loop, not from inside the filter.
            const int id = g.id;
            QMetaObject::invokeMethod(
                this, [this, id] { emit triggered(id); }, Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}

}  // namespace quorvi
