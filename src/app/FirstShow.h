#pragma once
#include <functional>

class QWidget;

namespace quorvi {

// Runs `then` once from the event loop, right after `window` has painted its
// first picture (so the window is on the screen before anything that can
// wait); at the latest after kFirstShowFallbackMs, should no paint come (a
// window that is never exposed still finishes its start).
inline constexpr int kFirstShowFallbackMs = 1000;
void afterFirstPaint(QWidget* window, std::function<void()> then);

}  // namespace quorvi
