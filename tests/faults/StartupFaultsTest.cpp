// The start-up downloads against the demo site's fault modes and a stopped
// server: the program must not crash, the window must keep answering, and an
// error answer must never pass for the site's data.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "FaultSupport.h"
#include "platform/SingleInstance.h"
#include "services/SiteServices.h"
#include "services/VersionCheck.h"
#include "support/BuildPaths.h"
#include "support/DemoSite.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

TEST(StartupFaults, DownloadsFailingEachWayLeaveTheWindowAnswering) {
    DemoSite site(DemoSite::WithFaults);
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    const struct {
        const char* what;
        const char* basePath;  // appended to the site's address; empty: a stopped server
    } cases[] = {
        {"slow answers", "/_fault/slow"},
        {"connection reset", "/_fault/reset"},
        {"truncated answers", "/_fault/truncate"},
        {"not found", "/_fault/notfound"},
        {"stopped server", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestServices ts;
        ts.services.settings.siteBase =
            *c.basePath ? site.baseUrl() + QString::fromUtf8(c.basePath) : stoppedServer();
        ts.services.settings.httpConnectTimeoutMs = 2000;
        ts.services.settings.httpTotalTimeoutMs = 6000;
        GlobalState state;
        MainWindow w(ts.services, state);
        w.show();
        StallMeter meter;
        w.startUp();
        VersionCheck* check = w.siteServices().versionCheck();
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(waitUntil([&] { return check->isFinished(); }, 60000));
        EXPECT_LT(meter.report(QStringLiteral("start-up, ") + QString::fromUtf8(c.what)),
                  kStallBoundMs);
        // An error page is never shown as a version nor offered as an update.
        EXPECT_FALSE(w.ui().状态条1->partText(0).contains(QLatin1Char('<')));
        EXPECT_FALSE(w.ui().状态条1->partText(1).contains(QLatin1Char('<')));
        EXPECT_TRUE(ts.dialogs->messages().isEmpty());
    }
}

// A program that takes the hand-over's connection and never answers (hung,
// or stopped in a debugger): a new start neither removes its socket nor
// starts beside it; it says why and ends with an error.
TEST(StartupFaults, ARunningProgramThatDoesNotAnswerKeepsItsSocket) {
    const QString program = binDir() + QStringLiteral("/quorvi");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build the target quorvi";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString path = runtime.filePath(QStringLiteral("quorvi.socket"));
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(path));
    std::vector<std::unique_ptr<QLocalSocket>> taken;
    QObject::connect(&silent, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* s = silent.nextPendingConnection()) taken.emplace_back(s);
    });

    QProcess start;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUORVI_NO_SANDBOX"), QStringLiteral("1"));
    start.setProcessEnvironment(env);
    start.start(program, {QStringLiteral("http://127.0.0.1:9/list.m3u")});
    ASSERT_TRUE(start.waitForStarted(10000));
    const bool ended = waitUntil([&] { return start.state() == QProcess::NotRunning; }, 20000);
    if (!ended) {
        start.kill();
        start.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the new start kept running beside the one that does not answer";
    EXPECT_FALSE(taken.empty());  // it did reach the running one
    EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(start.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("does not answer"))) << said.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(silent.isListening());

    // Within the program: the hand-over sees no answer, and listening
    // leaves the socket to the running one.
    EXPECT_EQ(SingleInstance::handOver(path, {}), SingleInstance::HandOver::NoAnswer);
    SingleInstance second(path);
    EXPECT_FALSE(second.listen());
    QLocalSocket probe;
    probe.connectToServer(path);
    EXPECT_TRUE(probe.waitForConnected(2000)) << "the running one's socket was taken away";
}

}  // namespace
