// logind's PowerOff over a real D-Bus: this program starts its own system-like
// bus and points DBUS_SYSTEM_BUS_ADDRESS at it before anything uses the
// system bus, and a small service stands in for logind (a real bus, a fake
// machine).

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include <signal.h>
#include <sys/prctl.h>

#include "platform/Power.h"
#include "support/BuildPaths.h"
#include "support/TestServices.h"
#include "tools/ShutdownController.h"

using namespace quorvi;

namespace {

// Child processes end with this test program, however it ends.
void endWithParent(QProcess& p) {
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Reads one line of a starting process's output, waiting at most `ms`.
QString firstLine(QProcess& p, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    // Polls in 200 ms slices and stops on whichever comes first: a whole line is buffered, `ms`
    // has passed, or the process has exited. A dbus-daemon that rejects its config therefore
    // returns almost at once instead of using up the full ten seconds.
    while (!p.canReadLine() && clock.elapsed() < ms && p.state() != QProcess::NotRunning)
        p.waitForReadyRead(200);
    // On time-out or exit without a newline, readLine returns whatever partial text is buffered,
    // usually nothing, and callers treat that as failure. Trimming drops the newline so the result
    // can be compared with "ready" or used directly as a bus address.
    return QString::fromUtf8(p.readLine()).trimmed();
}

// A private dbus-daemon with a system bus's role on a socket in a temporary
// folder, for the whole test program.
class PrivateSystemBus : public ::testing::Environment {
  public:
    // The address dbus-daemon printed on start. Tests that build LogindPower with an explicit
    // address read it, and so does FakeLogind; it is static so tests can reach it without the
    // environment object.
    static inline QString address;
    // The temporary directory path. It holds bus.conf, the bus socket and every FakeLogind's
    // record file, and a nonexistent socket path is built under it for the no-bus test.
    static inline QString folder;

    // Runs once, before the first test, because the object is registered as a global environment
    // below. Tests depend on `address` and `folder` being set by then.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folder = dir_.path();
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A system-type bus on a Unix socket in the temporary folder, with EXTERNAL authentication
        // by socket credentials. Its default policy lets any user connect, own any name, send to
        // any destination and receive from any sender, so an unprivileged script can claim any
        // well-known name.
        f.write(QStringLiteral(
                    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                    "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig>\n"
                    "  <type>system</type>\n"
                    "  <listen>unix:path=%1/system_bus_socket</listen>\n"
                    "  <auth>EXTERNAL</auth>\n"
                    "  <policy context=\"default\">\n"
                    "    <allow user=\"*\"/>\n"
                    "    <allow own=\"*\"/>\n"
                    "    <allow send_destination=\"*\"/>\n"
                    "    <allow receive_sender=\"*\"/>\n"
                    "  </policy>\n"
                    "</busconfig>\n")
                    .arg(folder)
                    .toUtf8());
        f.close();
        endWithParent(daemon_);
        // --nofork keeps the daemon as the very process QProcess manages, so terminate and kill
        // reach it. --print-address writes the listening address to stdout, where firstLine reads
        // it.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
        address = firstLine(daemon_);
        // An empty address means the daemon printed nothing within ten seconds or exited. Its
        // stderr, kept on a separate channel, is attached to the failure message.
        ASSERT_FALSE(address.isEmpty()) << daemon_.readAllStandardError().toStdString();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    }

    // Sends SIGTERM first and allows five seconds before SIGKILL, then waits again so the process
    // is reaped before the folder goes.
    void TearDown() override {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }

  private:
    // Declared before daemon_, so on destruction the daemon is torn down first and the folder
    // holding its socket is removed after it.
    QTemporaryDir dir_;
    QProcess daemon_;
};

// gtest takes ownership of the environment. The pointer is kept in a namespace-scope constant only
// so the registration runs during static initialisation, before RUN_ALL_TESTS.
const auto* const kBus = ::testing::AddGlobalTestEnvironment(new PrivateSystemBus);

// The stand-in for logind, answering as `mode` says.
class FakeLogind {
  public:
    explicit FakeLogind(const QString& mode) {
        record_ = PrivateSystemBus::folder + QStringLiteral("/poweroff-%1.log").arg(++serial_);
        endWithParent(process_);
        // The script's stderr goes straight to the test's stderr, so its errors appear in the test
        // output, while stdout stays free for the "ready" line.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {test::sourceDir() + QStringLiteral("/tests/power/fake_logind.py"),
                        PrivateSystemBus::address, record_, mode});
        // Only an exact "ready" as the first line counts. Silence for ten seconds, an early exit
        // or any other text leaves ready_ false, which each test asserts on.
        ready_ = firstLine(process_) == QStringLiteral("ready");
    }
    ~FakeLogind() {
        process_.closeWriteChannel();  // it ends when its input closes
        // If the script has not exited within five seconds of losing its input, it is killed and
        // reaped.
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool ready() const { return ready_; }
    // The calls it received, one line each.
    QStringList calls() const {
        // The record is read afresh on each call. While no call has arrived the file may not
        // exist, and the result is then an empty list.
        QFile f(record_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        // SkipEmptyParts drops the empty entry after the final newline, so "PowerOff
        // interactive=true\n" yields exactly one element.
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

  private:
    // Shared by every instance in the program and never reset, so record names are never reused
    // within one run.
    static inline int serial_ = 0;
    QProcess process_;
    QString record_;
    bool ready_ = false;
};

// Asks `power` to power off and waits (bounded) for the outcome.
std::optional<PowerOffOutcome> askPowerOff(Power& power, int timeoutMs = 10000) {
    // Heap-held and captured by value, so if Power answers only after the wait below has given up,
    // the callback still writes into storage it co-owns rather than into a finished stack frame.
    auto outcome = std::make_shared<std::optional<PowerOffOutcome>>();
    power.powerOff([outcome](const PowerOffOutcome& o) { *outcome = o; });
    // waitUntil's result is not checked here; when no answer came in time, the empty optional
    // returned is what tells the caller.
    test::waitUntil([&] { return outcome->has_value(); }, timeoutMs);
    return *outcome;
}

// Interactive: polkit may ask the user for a password.
const QStringList kOneCall{QStringLiteral("PowerOff interactive=true")};

TEST(LogindPower, PowerOffReachesLogindOnTheSystemBusAndMayAskForAPassword) {
    FakeLogind logind(QStringLiteral("accept"));
    ASSERT_TRUE(logind.ready());
    LogindPower power;  // the system bus, as in production
    auto outcome = askPowerOff(power);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->accepted) << outcome->error.toStdString();
    EXPECT_TRUE(outcome->error.isEmpty());
    // Exactly one recorded line shows that one PowerOff call was made and that it asked for
    // interactive authorisation.
    EXPECT_EQ(logind.calls(), kOneCall);
}

TEST(LogindPower, RefusalIsAFailureWithLogindsReasonAndIsNotRetried) {
    FakeLogind logind(QStringLiteral("refuse"));
    ASSERT_TRUE(logind.ready());
    LogindPower power;
    auto outcome = askPowerOff(power);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->accepted);
    EXPECT_TRUE(outcome->error.contains(QStringLiteral("InteractiveAuthorizationRequired")))
        << outcome->error.toStdString();
    EXPECT_EQ(logind.calls(), kOneCall);
}

TEST(LogindPower, NoLogindOnTheBusIsAFailure) {
    LogindPower power;
    auto outcome = askPowerOff(power);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->accepted);
    EXPECT_TRUE(outcome->error.contains(QStringLiteral("ServiceUnknown")))
        << outcome->error.toStdString();
}

TEST(LogindPower, SilentLogindFailsAfterTheTimeoutAndIsAskedOnlyOnceMeanwhile) {
    FakeLogind logind(QStringLiteral("silent"));
    ASSERT_TRUE(logind.ready());
    LogindPower power(PrivateSystemBus::address, 500);
    auto first = std::make_shared<std::optional<PowerOffOutcome>>();
    power.powerOff([first](const PowerOffOutcome& o) { *first = o; });
    // Issued while the first call is still unanswered; it fails at once with a "pending" error and
    // never reaches the bus, which the single recorded call confirms.
    auto second = askPowerOff(power);  // while the first one waits
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->accepted);
    EXPECT_TRUE(second->error.contains(QStringLiteral("pending")));
    ASSERT_TRUE(test::waitUntil([&] { return first->has_value(); }, 10000));
    EXPECT_FALSE((*first)->accepted);
    EXPECT_TRUE((*first)->error.contains(QStringLiteral("NoReply")))
        << (*first)->error.toStdString();
    EXPECT_EQ(logind.calls(), kOneCall);
}

TEST(LogindPower, NoBusAtAllIsAFailure) {
    // A socket path under the temporary folder that nothing listens on, so connecting fails before
    // any D-Bus call is made.
    LogindPower power(QStringLiteral("unix:path=") + PrivateSystemBus::folder +
                      QStringLiteral("/no-such-socket"));
    auto outcome = askPowerOff(power);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->accepted);
    EXPECT_TRUE(outcome->error.startsWith(QStringLiteral("no system bus")))
        << outcome->error.toStdString();
}

TEST(TimedShutdownPowerOff, APlanReachingZeroAsksLogindOnce) {
    FakeLogind logind(QStringLiteral("refuse"));
    ASSERT_TRUE(logind.ready());
    test::TestServices ts;
    ts.services.power = std::make_shared<LogindPower>();
    ShutdownController controller(ts.services,
                                  ShutdownHooks{{}, QIcon(), QStringLiteral("QUORVI网络电影电视")});
    controller.open();
    ShutdownWindow& w = *controller.window();
    w.ui().方式_2->click();
    w.ui().秒->setText(QStringLiteral("2"));
    w.ui().确定按钮->click();
    // Ticks are driven by hand rather than by the timer: from the 2 entered in the 秒 field, two
    // ticks bring the plan to zero, which triggers the power-off request.
    w.countdownTick();
    w.countdownTick();
    ASSERT_TRUE(test::waitUntil([&] { return !logind.calls().isEmpty(); }, 10000));
    // Refused: the user is told, with logind's reason, and nothing asks again.
    ASSERT_TRUE(test::waitUntil([&] { return !ts.dialogs->messages().isEmpty(); }, 10000));
    const QString text = ts.dialogs->messages().first().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("定时关机失败，计算机未能关闭。")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("InteractiveAuthorizationRequired")))
        << text.toStdString();
    EXPECT_EQ(ts.tray->balloons.size(), 1);
    // The 倒计时 timer is stopped after the refusal, so nothing restarts the countdown by itself.
    EXPECT_FALSE(w.ui().倒计时->isActive());
    w.countdownTick();
    w.countdownTick();
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(logind.calls(), kOneCall);
    // The remaining time stays at zero after the extra ticks instead of going below it.
    EXPECT_EQ(controller.plan().remaining, 0);
}

}  // namespace
