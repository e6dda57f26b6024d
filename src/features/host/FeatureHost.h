#pragma once
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace quorvi {

class Clock;
class Dialogs;
class Playback;
class Tray;

// A menu entry a feature hands to the window: its text and what it runs; an
// entry without text is a separator. With `checked` the entry carries a
// mark, asked each time its menu opens; with `entries` it is a submenu whose
// entries are asked each time it opens (its own `run` is not used). An entry
// with nothing to run is shown greyed.
struct FeatureAction {
    QString text;
    std::function<void()> run;
    std::function<bool()> checked{};
    std::function<QList<FeatureAction>()> entries{};
};

// A key of the video area a feature hands to the window: it acts as the
// player keys do (the video area or the window has the focus, or the window
// is in full screen), and "快捷键" lists it with its text.
struct FeatureKey {
    int key = 0;  // a Qt::Key, without modifiers
    QString text;
    std::function<void()> run;
};

// The window's two pop-up menus a feature can add entries to.
enum class HostMenu { Context, Tray };

// What a feature may use of the main window. Features see the window only
// through this; the window places their entries without naming any feature.
class FeatureHost {
  public:
    virtual ~FeatureHost() = default;

    // The main window: the parent of a feature's windows and shortcuts.
    virtual QWidget* window() const = 0;
    virtual Dialogs& dialogs() const = 0;
    virtual Clock& clock() const = 0;
    // The tray icon; null when the program runs without one.
    virtual Tray* tray() const = 0;
    // The hidden or minimised window comes back.
    virtual void bringBack() = 0;
    virtual bool fullScreen() const = 0;
    virtual void setFullScreen(bool on) = 0;
    // The engines, activation, transport and local files a feature may drive.
    virtual Playback& playback() const = 0;

    // Entries at the end of one of the window's menus, after a separator.
    virtual void addMenuEntries(HostMenu menu, const QList<FeatureAction>& entries) = 0;
    // Entries of a programme row's menu: asked each time the menu opens, for
    // that section (0 HD, 1 stream, 2 film) and row (-1: below the rows).
    using RowEntries = std::function<QList<FeatureAction>(int section, int row)>;
    virtual void addRowEntries(RowEntries entries) = 0;
    // Keys of the video area, beside the player keys.
    virtual void addPlayerKeys(const QList<FeatureKey>& keys) = 0;
};

}  // namespace quorvi
