#pragma once
#include <QList>
#include <QObject>

namespace quorvi {

// System-wide hotkeys: a key (Windows virtual-key code, e.g. 0x7a for F11)
// reported whichever window has the focus. The combination is taken from
// every other program while it is registered.
class Hotkeys : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Modifier keys of a combination.
    enum Modifier { NoModifier = 0, Alt = 1, Control = 2, Shift = 4, Super = 8 };

    // Registers the combination; returns its identifier (> 0), or 0 when the
    // key cannot be registered (no X server, key unknown, or another program
    // holds it). Registering a combination this service already holds gives
    // back the same identifier.
    virtual int registerHotkey(int virtualKey, int modifiers = NoModifier) = 0;
    virtual void unregisterHotkey(int id) = 0;

  signals:
    // A registered combination was pressed.
    void triggered(int id);
};

// The X11 service: grabs the key on the root window (for NumLock and CapsLock
// on and off as well) and receives its presses through a native event filter
// on the program's own X connection. Without an X server nothing registers.
class X11Hotkeys : public Hotkeys {
    Q_OBJECT
  public:
    explicit X11Hotkeys(QObject* parent = nullptr);
    ~X11Hotkeys() override;
    int registerHotkey(int virtualKey, int modifiers = NoModifier) override;
    void unregisterHotkey(int id) override;

    class Filter;

  private:
    struct Grab {
        int id;
        int keycode;
        unsigned modifiers;  // X modifier mask
    };
    bool handleKeyPress(int keycode, unsigned state);
    void ungrab(const Grab& grab);

    Filter* filter_ = nullptr;
    QList<Grab> grabs_;
    int nextId_ = 1;
};

// The X keysym for a Windows virtual-key code (F1-F24, letters, digits), or 0.
unsigned long keysymForVirtualKey(int virtualKey);

}  // namespace quorvi
