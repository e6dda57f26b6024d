#pragma once
#include <QPointer>
#include <memory>

#include "tools/ShutdownCountdown.h"
#include "tools/ShutdownPlan.h"
#include "tools/ShutdownWindow.h"

namespace quorvi {

struct Services;

// Opens the timed-shutdown window from the menus and keeps the program-wide
// plan state, which outlives the window; also the plan after the last
// scheduled recording ("录制结束后关机"), whose countdown goes on when the
// window is closed.
class ShutdownController {
  public:
    // The countdown that starts when the last scheduled recording has ended.
    static constexpr int kSecondsAfterRecording = 60;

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

    // Whether the machine is to be powered off after the last recording.
    bool afterRecording() const { return afterRecording_; }
    void setAfterRecording(bool on);
    // The last scheduled recording has ended: when asked for, a countdown of
    // kSecondsAfterRecording starts and the window shows it.
    void recordingsEnded();
    ShutdownCountdown& afterRecordingCountdown() { return *afterRecordingCountdown_; }

  private:
    Services& services_;
    ShutdownHooks hooks_;
    ShutdownPlan plan_;
    ShutdownPlan afterRecordingPlan_;
    std::unique_ptr<ShutdownCountdown> afterRecordingCountdown_;
    bool afterRecording_ = false;
    QPointer<ShutdownWindow> window_;
};

}  // namespace quorvi
