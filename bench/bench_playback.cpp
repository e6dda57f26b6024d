// From a programme's activation to its first picture on the screen, against
// the mpv command line on the same address. Both run under the same X server
// (bench/run starts Xvfb when DISPLAY is unset), draw through OpenGL and play
// the demo site's live channel without sound.
//
// BM_ActivationToFirstFrame: for each play a fresh set-up: the main window's
// units shown on the screen, the media player's core made as at start-up; a
// stream programme activated as a double-click does. The clock stops at the
// buffer swap that put the channel's first picture into the video area: the
// video widget reports each swap, and right after it (clock already stopped)
// the area is read back from the X server; the first swap after which it
// shows the picture counts.
//
// BM_LaterActivationToFirstFrame: the same on one stage whose player has
// shown a channel before and was stopped: a later programme of the run.
//
// BM_MpvCommandLine: `mpv` started on the same address with a window of the
// video area's size. The clock runs from the process start until mpv says
// "first video frame after restart shown", which it logs once its first frame
// has been drawn and swapped to its window; its window is then read back the
// same way to make sure the picture is there.
//
// BM_RunningMpvLoadfile: the fair anchor, an mpv already running with its
// window open, told to load the address over its IPC socket.
//
// Each side plays once untimed first (disk cache, server warm).

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLocalSocket>
#include <QOpenGLWidget>
#include <QProcess>
#include <QScreen>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "BenchSite.h"
#include "app/MainUi.h"
#include "app/PlaybackUnitsFromUi.h"
#include "controls/ComponentRegistry.h"
#include "controls/mediaplayer/MediaPlayerControl.h"
#include "hosting/QvodControl.h"
#include "platform/CommonDialog.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/WebEngineEnvironment.h"
#include "playback/EngineStarts.h"
#include "playback/FlvPlayer.h"
#include "playback/MediaPlayer.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "playback/Transport.h"
#include "support/ScreenPicture.h"

using namespace quorvi;
using bench::demoSite;
using bench::waitUntil;
using test::onScreen;
using test::showsPicture;

namespace {

const QString kChannel = QStringLiteral("/live/news.ts");
// The channel played between two plays of the first on one stage.
const QString kOtherChannel = QStringLiteral("/live/sport.ts");

// Whether two pictures of the same area differ in most of it (another
// channel's picture in place of the last one).
bool differs(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return true;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 changed = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = std::abs(qRed(p[col]) - qRed(q[col])) +
                          std::abs(qGreen(p[col]) - qGreen(q[col])) +
                          std::abs(qBlue(p[col]) - qBlue(q[col]));
            if (d > 48) ++changed;
        }
    }
    return changed * 4 > qint64(x.width()) * x.height();
}

// What the visible mpv window of a process shows (found by its class and
// _NET_WM_PID).
QImage windowOf(qint64 pid) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {"search", "--onlyvisible", "--pid", QString::number(pid), "--class", "mpv"});
    if (!search.waitForFinished(5000)) return {};
    const QList<QByteArray> ids = search.readAllStandardOutput().split('\n');
    if (ids.isEmpty() || ids.first().trimmed().isEmpty()) return {};
    return QGuiApplication::primaryScreen()
        ->grabWindow(ids.first().trimmed().toULongLong())
        .toImage();
}

// Median, fastest and slowest of the timed plays, beside Google Benchmark's mean.
// The middle value (the mean of the two middle ones for an even count).
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void reportSpread(benchmark::State& state, const std::vector<double>& seconds) {
    if (seconds.empty()) return;
    const auto [fastest, slowest] = std::minmax_element(seconds.begin(), seconds.end());
    state.counters["median_ms"] = median(seconds) * 1000;
    state.counters["min_ms"] = *fastest * 1000;
    state.counters["max_ms"] = *slowest * 1000;
}

// The median of each step of the timed plays, as <step>_ms.
void reportSteps(benchmark::State& state, const std::vector<std::map<QString, double>>& plays) {
    std::map<QString, std::vector<double>> byStep;
    for (const auto& play : plays)
        for (const auto& [name, seconds] : play) byStep[name].push_back(seconds);
    for (const auto& [name, seconds] : byStep)
        state.counters[(name + QStringLiteral("_ms")).toStdString()] = median(seconds) * 1000;
}

// With QUORVI_BENCH_SHOTS set, the pictures that stopped the clocks are kept
// there for people to look at: <side>-<play>.png, play 0 the untimed one.
void keep(const QImage& image, const QString& side) {
    static QHash<QString, int> plays;
    const QString dir = qEnvironmentVariable("QUORVI_BENCH_SHOTS");
    if (!dir.isEmpty())
        image.save(QStringLiteral("%1/first-frame-%2-%3.png").arg(dir, side).arg(plays[side]++));
}

bool siteReady(benchmark::State& state) {
    if (!demoSite().isRunning()) {
        state.SkipWithError(demoSite().error().toStdString().c_str());
        return false;
    }
    return true;
}

class NoShell : public Shell {
  public:
    void openUrl(const QString&) override {}
    int endProcessesByName(const QString&) override { return 0; }
};

class NoDialogs : public Dialogs {
  public:
    MsgResult message(QWidget*, const MessageBoxRequest&) override { return MsgResult::Cancel; }
    std::optional<QString> input(QWidget*, const InputBoxRequest&) override { return {}; }
    std::optional<FileDialogResult> openFile(QWidget*, const FileDialogRequest&) override {
        return {};
    }
    std::optional<FileDialogResult> saveFile(QWidget*, const FileDialogRequest&) override {
        return {};
    }
};

// The video area's size, which the mpv window gets too.
QSize& videoAreaSize() {
    static QSize size(709, 390);
    return size;
}

// The main window's units on the screen with their playback, as the program
// has them after start-up: the media player's core made, a stream programme
// listed and current.
struct Stage {
    EmptyRegistry registry;
    NoShell shell;
    NoDialogs dialogs;
    CommonDialog dialog{dialogs};
    QWidget window;
    MainUi ui;
    FlvPlayer flv;
    QvodControl qvod;
    std::unique_ptr<Playback> playback;

    Stage() {
        window.resize(918, 470);
        ui = buildMainWindowDesign(&window);
        ui.当前播放状态->stop();
        ui.实时时钟->stop();
        const MpvOptions options = MpvOptions::forThisProcess();
        playback = std::make_unique<Playback>(
            playbackUnits(ui), flv, qvod,
            PlaybackServices{registry, shell, QString(),
                             [options](QWidget* host) { return createMediaPlayer(host, options); },
                             dialogs, dialog});
        window.move(0, 0);
        window.show();
        playback->prepareMediaPlayer();
        auto* model = new QStandardItemModel(ui.节目列表框流媒体);
        model->appendRow({new QStandardItem("1"), new QStandardItem("新闻综合"),
                          new QStandardItem(demoSite().url(kChannel))});
        model->appendRow({new QStandardItem("2"), new QStandardItem("体育"),
                          new QStandardItem(demoSite().url(kOtherChannel))});
        ui.节目列表框流媒体->setModel(model);
        ui.节目列表框流媒体->setCurrentIndex(model->index(0, 0));
    }
    ~Stage() { playback->mediaPlayer().close(); }

    bool shown() {
        return waitUntil([&] { return window.windowHandle()->isExposed(); }, 10000);
    }
    QRect videoArea() const { return playback->engineStarts().ComputeVideoArea(); }
};

// Plays on one stage: each one's seconds from the activation until the swap
// that put the first picture into the video area.
class Plays {
  public:
    Plays() {
        area_ = stage_.videoArea();
        videoAreaSize() = area_.size();
    }
    bool shown() { return stage_.shown(); }

    // The programme of the given row, timed until a swap shows a picture
    // other than the one the area showed before (the last channel's, left
    // after 停止, or black).
    std::optional<double> activateAndSee(const QString& side, int row = 0) {
        side_ = side;
        firstFrameNs_.reset();
        QTreeView* list = stage_.ui.节目列表框流媒体;
        list->setCurrentIndex(list->model()->index(row, 0));
        before_ = onScreen(&stage_.window, area_);
        watch();
        steps_.clear();
        clock_.start();
        stage_.playback->activation().activate(ProgrammeActivation::StreamTv);
        steps_.emplace(QStringLiteral("returned"), clock_.nsecsElapsed());
        if (!waitUntil([&] { return watch() && firstFrameNs_.has_value(); }, 30000))
            return std::nullopt;
        return static_cast<double>(*firstFrameNs_) / 1e9;
    }

    // Where the last play's time went: the activation's return (the texts of
    // the new address painted), libmpv starting the file (open state 10),
    // its headers read (13) and playing (play state 3), in seconds.
    std::map<QString, double> steps() const {
        std::map<QString, double> out;
        for (const auto& [name, ns] : steps_) out[name] = static_cast<double>(ns) / 1e9;
        return out;
    }

    // The programme stopped with 停止 (its last picture stays), and the
    // player done with it: as the running mpv beside it is waited for until
    // its picture is gone, the next play does not pay for this one's end.
    bool stop() {
        stage_.playback->transport().Stop();
        return waitUntil(
            [&] {
                return stage_.playback->mediaPlayer().playState() == 1 &&
                       !(control_ && control_->mediumLoaded());
            },
            5000);
    }

  private:
    // The render widget is looked for until it exists; every swap of the
    // window after the activation is checked.
    bool watch() {
        if (!control_) {
            control_ = stage_.ui.播放器1->findChild<MediaPlayerControl*>();
            if (control_) {
                auto step = [this](const QString& name) {
                    if (clock_.isValid() && !steps_.count(name))
                        steps_.emplace(name, clock_.nsecsElapsed());
                };
                QObject::connect(control_, &MediaPlayerControl::openStateChange, control_,
                                 [step](int s) {
                                     if (s == 10) step(QStringLiteral("started"));
                                     if (s == 13) step(QStringLiteral("loaded"));
                                 });
                QObject::connect(control_, &MediaPlayerControl::playStateChange, control_,
                                 [step](int s) {
                                     if (s == 3) step(QStringLiteral("playing"));
                                 });
            }
        }
        if (video_) return true;
        video_ = stage_.ui.播放器1->findChild<QOpenGLWidget*>();
        if (!video_) return false;
        QObject::connect(video_, &QOpenGLWidget::frameSwapped, video_, [this] {
            if (firstFrameNs_) return;
            const qint64 at = clock_.nsecsElapsed();
            const QImage seen = onScreen(&stage_.window, area_);
            if (!showsPicture(seen) || !differs(seen, before_)) return;
            firstFrameNs_ = at;
            keep(seen, side_);
        });
        return true;
    }

    // Declared before the stage, so that they outlive its widgets.
    QRect area_;
    QElapsedTimer clock_;
    std::optional<qint64> firstFrameNs_;
    QOpenGLWidget* video_ = nullptr;
    MediaPlayerControl* control_ = nullptr;
    std::map<QString, qint64> steps_;
    QString side_;
    QImage before_;
    Stage stage_;
};

// One play on a fresh stage: the first programme after start-up.
std::optional<double> activateAndSee(std::vector<std::map<QString, double>>* steps = nullptr) {
    Plays plays;
    if (!plays.shown()) return std::nullopt;
    const std::optional<double> seconds = plays.activateAndSee(QStringLiteral("quorvi"));
    if (seconds && steps) steps->push_back(plays.steps());
    return seconds;
}

void BM_ActivationToFirstFrame(benchmark::State& state) {
    if (!siteReady(state)) return;
    qputenv("QUORVI_MPV_AO", "null");
    if (!activateAndSee()) {
        state.SkipWithError("the channel's picture did not appear");
        return;
    }
    std::vector<double> times;
    std::vector<std::map<QString, double>> steps;
    for (auto _ : state) {
        const std::optional<double> seconds = activateAndSee(&steps);
        if (!seconds) {
            state.SkipWithError("the channel's picture did not appear");
            break;
        }
        state.SetIterationTime(*seconds);
        times.push_back(*seconds);
    }
    reportSpread(state, times);
    reportSteps(state, steps);
}
BENCHMARK(BM_ActivationToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// A later programme on the same stage: the player and its render context
// have shown a picture before (as in the running mpv beside it); the last
// programme, another channel, was stopped with 停止.
void BM_LaterActivationToFirstFrame(benchmark::State& state) {
    if (!siteReady(state)) return;
    qputenv("QUORVI_MPV_AO", "null");
    Plays plays;
    const QString side = QStringLiteral("quorvi-later");
    if (!plays.shown() || !plays.activateAndSee(side, 1)) {
        state.SkipWithError("the channel's picture did not appear");
        return;
    }
    if (!plays.stop()) {
        state.SkipWithError("停止 did not stop the channel");
        return;
    }
    std::vector<double> times;
    std::vector<std::map<QString, double>> steps;
    int row = 0;
    for (auto _ : state) {
        const std::optional<double> seconds = plays.activateAndSee(side, row);
        row = 1 - row;
        if (!seconds) {
            state.SkipWithError("the channel's picture did not appear");
            break;
        }
        steps.push_back(plays.steps());
        if (!plays.stop()) {
            state.SkipWithError("停止 did not stop the channel");
            break;
        }
        state.SetIterationTime(*seconds);
        times.push_back(*seconds);
    }
    reportSpread(state, times);
    reportSteps(state, steps);
}
BENCHMARK(BM_LaterActivationToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->UseManualTime();

void BM_MpvCommandLine(benchmark::State& state) {
    if (!siteReady(state)) return;
    const QSize size = videoAreaSize();
    const QStringList args = {
        "--no-config",
        "--vo=gpu",
        "--gpu-sw=yes",  // the same software OpenGL as the player's window here
        "--ao=null",
        "--no-input-terminal",
        QStringLiteral("--geometry=%1x%2+0+0").arg(size.width()).arg(size.height()),
        "--msg-level=all=warn,cplayer=v",
        demoSite().url(kChannel)};
    auto play = [&]() -> std::optional<double> {
        QProcess mpv;
        mpv.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        mpv.start(QStringLiteral("mpv"), args);
        QByteArray log;
        std::optional<qint64> firstFrameNs;
        while (!firstFrameNs && clock.elapsed() < 30000 && mpv.state() != QProcess::NotRunning) {
            mpv.waitForReadyRead(100);
            log += mpv.readAll();
            if (log.contains("first video frame after restart shown"))
                firstFrameNs = clock.nsecsElapsed();
        }
        // The clock has stopped; the picture is looked for in mpv's window
        // (its last drawing may still be on its way to the X server).
        QImage seen;
        const bool shown = firstFrameNs && waitUntil(
                                               [&] {
                                                   seen = windowOf(mpv.processId());
                                                   return showsPicture(seen);
                                               },
                                               3000);
        keep(seen, QStringLiteral("mpv"));
        mpv.terminate();
        if (!mpv.waitForFinished(5000)) {
            mpv.kill();
            mpv.waitForFinished(2000);
        }
        if (!shown) return std::nullopt;
        return static_cast<double>(*firstFrameNs) / 1e9;
    };
    if (!play()) {
        state.SkipWithError("mpv showed no picture");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const std::optional<double> seconds = play();
        if (!seconds) {
            state.SkipWithError("mpv showed no picture");
            break;
        }
        state.SetIterationTime(*seconds);
        times.push_back(*seconds);
    }
    reportSpread(state, times);
}
BENCHMARK(BM_MpvCommandLine)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// The fair anchor: an mpv already running with its window open (idle, the
// same video output), told `loadfile` over its IPC socket; the clock runs
// from the command until it says "first video frame after restart shown".
// Between plays it is told `stop` and waits idle again, as our player does.
void BM_RunningMpvLoadfile(benchmark::State& state) {
    if (!siteReady(state)) return;
    const QSize size = videoAreaSize();
    const QString socketPath =
        QDir::temp().filePath(QStringLiteral("quorvi-bench-mpv-%1").arg(getpid()));
    QProcess mpv;
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    mpv.start(QStringLiteral("mpv"),
              {"--no-config", "--idle", "--force-window", "--vo=gpu", "--gpu-sw=yes", "--ao=null",
               "--no-input-terminal",
               QStringLiteral("--geometry=%1x%2+0+0").arg(size.width()).arg(size.height()),
               "--msg-level=all=warn,cplayer=v", "--input-ipc-server=" + socketPath});
    QLocalSocket ipc;
    const bool connected = waitUntil(
        [&] {
            mpv.readAll();
            if (ipc.state() != QLocalSocket::ConnectedState) ipc.connectToServer(socketPath);
            return ipc.waitForConnected(50) && !windowOf(mpv.processId()).isNull();
        },
        30000);
    auto finish = [&] {
        mpv.terminate();
        if (!mpv.waitForFinished(5000)) {
            mpv.kill();
            mpv.waitForFinished(2000);
        }
        QFile::remove(socketPath);
    };
    if (!connected) {
        state.SkipWithError("mpv did not open its window and socket");
        finish();
        return;
    }
    auto command = [&](const QByteArray& json) {
        ipc.write(json + "\n");
        ipc.flush();
    };
    auto play = [&]() -> std::optional<double> {
        mpv.readAll();
        QByteArray log;
        QElapsedTimer clock;
        clock.start();
        command(R"({"command":["loadfile",")" + demoSite().url(kChannel).toUtf8() + R"("]})");
        std::optional<qint64> firstFrameNs;
        while (!firstFrameNs && clock.elapsed() < 30000 && mpv.state() != QProcess::NotRunning) {
            mpv.waitForReadyRead(100);
            log += mpv.readAll();
            if (log.contains("first video frame after restart shown"))
                firstFrameNs = clock.nsecsElapsed();
        }
        QImage seen;
        const bool shown = firstFrameNs && waitUntil(
                                               [&] {
                                                   seen = windowOf(mpv.processId());
                                                   return showsPicture(seen);
                                               },
                                               3000);
        keep(seen, QStringLiteral("mpv-running"));
        command(R"({"command":["stop"]})");
        waitUntil([&] { return !showsPicture(windowOf(mpv.processId())); }, 3000);
        if (!shown) return std::nullopt;
        return static_cast<double>(*firstFrameNs) / 1e9;
    };
    if (!play()) {
        state.SkipWithError("mpv showed no picture");
        finish();
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const std::optional<double> seconds = play();
        if (!seconds) {
            state.SkipWithError("mpv showed no picture");
            break;
        }
        state.SetIterationTime(*seconds);
        times.push_back(*seconds);
    }
    reportSpread(state, times);
    finish();
}
BENCHMARK(BM_RunningMpvLoadfile)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // The pictures must reach a real screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_playback needs an X server (bench/run starts Xvfb)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    prepareNumericLocale();
    return bench::runBenchmarks(argc, argv);
}
