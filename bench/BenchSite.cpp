/*
 * Provides the shared pieces of the benchmark programs: a meter for the longest gap between 1 ms
 * timer ticks, a bounded wait that keeps the event loop running, and a demo site server started as
 * a child process. demoSite() starts the server on first use and reads its port from its first
 * line of output. runBenchmarks() destroys the server after the benchmarks finish.
 */
#include "BenchSite.h"

#include <sys/prctl.h>

#include <benchmark/benchmark.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <memory>

#include "support/BuildPaths.h"

namespace quorvi::bench {

StallMeter::StallMeter() {
    tick_.start();
    meter_.setInterval(1);
    // Each tick records the time since the previous tick and restarts the clock; e.g. ticks at 0,
    // 1 and 41 ms leave longest_ at 40.
    QObject::connect(&meter_, &QTimer::timeout,
                     [this] { longest_ = std::max(longest_, tick_.restart()); });
    meter_.start();
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // Sleeps in the event loop instead of spinning (the CPU is what is being
    // measured); the timer wakes it to look again.
    QTimer tick;
    // The timer posts events, so WaitForMoreEvents returns at least every 5 ms to check done
    // again.
    tick.start(5);
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

DemoSite::DemoSite() {
    const QString root = test::buildDir() + QStringLiteral("/site/root");
    if (!QFileInfo::exists(root + QStringLiteral("/.generated"))) {
        error_ =
            QStringLiteral("no demo site in %1 (scripts/make-site %2)").arg(root, test::buildDir());
        return;
    }
    process_.setProgram(test::binDir() + QStringLiteral("/quorvi-site"));
    process_.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--root"),
                           root, QStringLiteral("--faults")});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server goes with the benchmark even when the benchmark crashes.
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start();
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    // Reads until the first newline, until 10 s pass, or until the server exits.
    while (!out.contains('\n') && clock.elapsed() < 10000 &&
           process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(200);
        out += process_.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (line.startsWith("PORT ") && line.mid(5).toInt() > 0)
        base_ = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(line.mid(5));
    else
        error_ = QStringLiteral("quorvi-site did not report its port");
}

DemoSite::~DemoSite() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    // Kills only after 5 s without exit.
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

bool DemoSite::isRunning() const {
    return !base_.isEmpty() && process_.state() == QProcess::Running;
}

QString DemoSite::url(const QString& path) const {
    return base_ + path;
}

namespace {

std::unique_ptr<DemoSite>& siteSlot() {
    static std::unique_ptr<DemoSite> site;
    return site;
}

}  // namespace

DemoSite& demoSite() {
    auto& slot = siteSlot();
    if (!slot) slot = std::make_unique<DemoSite>();
    return *slot;
}

int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Stops the server here, while the application object still exists, instead of at static
    // destruction.
    siteSlot().reset();
    return 0;
}

}  // namespace quorvi::bench
