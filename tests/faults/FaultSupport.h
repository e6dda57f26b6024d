#pragma once
// What every fault case shares: the event-loop stall meter, its bound, an
// address where nothing listens, and a MainWindow whose three engines are
// the installed players on libmpv (no picture, no sound).

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "app/GlobalState.h"
#include "app/MainWindow.h"
#include "support/TestServices.h"

namespace quorvi::test {

// The largest gap between two ticks of a 10 ms timer: how long the window's
// event loop could not answer.
class StallMeter {
  public:
    StallMeter();
    qint64 largestMs() const { return largest_; }
    // Prints the figure under `what` and returns it.
    qint64 report(const QString& what) const;

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 largest_ = 0;
};

// Generous for a shared, loaded machine; the figure printed is what matters.
constexpr qint64 kStallBoundMs = 2000;

// A loopback address where nothing listens: a port taken and released.
QString stoppedServer();

// The real MainWindow with the installed players (the Flash replacement, the
// P2P player and the built-in media player), prepared as its start-up
// prepares them, without the site downloads of the start-up.
struct PlayingWindow {
    // `siteBase`: the publisher's site (its statistics page is loaded at
    // once); empty: an address where nothing listens.
    explicit PlayingWindow(const QString& siteBase = {});
    ~PlayingWindow();

    TestServices ts;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<MainWindow> window;
    // Every text the status label showed, in order.
    QStringList statusTexts;

    const MainUi& ui() const { return window->ui(); }
    // Whether the status label showed a text for which `match` holds,
    // waiting up to `timeoutMs`.
    bool sawStatus(const std::function<bool(const QString&)>& match, int timeoutMs);
};

}  // namespace quorvi::test
