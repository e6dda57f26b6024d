#pragma once
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <functional>

// What the benchmark programs share: bounded waits that keep the event loop
// running, the demo site on a free loopback port, and the run itself.
namespace quorvi::bench {

// Processes events until `done` answers true; false after `timeoutMs`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

// The longest gap between ticks of a 1 ms timer on this thread from its
// making on: how long the thread (the window's) could not answer.
class StallMeter {
  public:
    StallMeter();
    qint64 longestMs() const { return std::max(longest_, tick_.elapsed()); }

  private:
    QElapsedTimer tick_;
    QTimer meter_;
    qint64 longest_ = 0;
};

// The demo publisher site (bin/quorvi-site over the generated site of the
// build tree, see scripts/make-site) on a free loopback port.
class DemoSite {
  public:
    DemoSite();
    ~DemoSite();
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    bool isRunning() const;
    // "http://127.0.0.1:<port>" + path
    QString url(const QString& path) const;
    // Why the site is not running.
    QString error() const { return error_; }

  private:
    QProcess process_;
    QString base_;
    QString error_;
};

// The one site of this program, started on first use and stopped by
// runBenchmarks() before the application goes.
DemoSite& demoSite();

// Runs the benchmarks named on the command line (Google Benchmark flags);
// the application object must exist.
int runBenchmarks(int argc, char** argv);

}  // namespace quorvi::bench
