#pragma once
#include <QPointer>

#include "tools/ShutdownPlan.h"
#include "tools/ShutdownWindow.h"

namespace quorvi {

struct Services;

// Opens the timed-shutdown window from the menus and keeps the program-wide
// plan state, which outlives the window.
class ShutdownController {
  public:
    ShutdownController(Services& services, ShutdownHooks hooks);
    ~ShutdownController();
    ShutdownController(const ShutdownController&) = delete;
    ShutdownController& operator=(const ShutdownController&) = delete;

    // The menu entry "定时关机": creates the window unless it exists, and
    // shows it if hidden (a window hidden by a running plan comes back on its
    // running page).
    void open();

    ShutdownWindow* window() const { return window_; }
    const ShutdownPlan& plan() const { return plan_; }

  private:
    Services& services_;
    ShutdownHooks hooks_;
    ShutdownPlan plan_;
    QPointer<ShutdownWindow> window_;
};

}  // namespace quorvi
