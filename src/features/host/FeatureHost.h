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
// entry without text is a separator.
struct FeatureAction {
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
};

}  // namespace quorvi
