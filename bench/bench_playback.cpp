// From a programme's activation to its first picture, against the mpv
// command line on the same address.
//
// BM_ActivationToPlaying: a stream programme activated in the main window's
// units; the time until the media player reports play state 3 (frames flow).
// BM_MpvCommandLine: `mpv --vo=null --ao=null --frames=1` on the same live
// channel, from process start to its end after the first frame.
// Both play the demo site's live channel, served by build/bin/quorvi-site on a
// free loopback port.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QStandardItemModel>
#include <QThread>
#include <QTreeView>
#include <functional>
#include <memory>

#include "app/MainUi.h"
#include "app/PlaybackUnitsFromUi.h"
#include "controls/ComponentRegistry.h"
#include "controls/mediaplayer/MediaPlayerControl.h"
#include "hosting/QvodControl.h"
#include "platform/CommonDialog.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/WebEngineEnvironment.h"
#include "playback/FlvPlayer.h"
#include "playback/MediaPlayer.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"

using namespace quorvi;

namespace {

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// The demo site on a free port ("PORT <n>" on its first line).
struct Site {
    QProcess process;
    QString base;
    Site() {
        process.start(QStringLiteral(QUORVI_BIN_DIR "/quorvi-site"),
                      {"--port", "0", "--root", QStringLiteral(QUORVI_BUILD_DIR "/site/root")});
        waitUntil([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; },
                  10000);
        const QByteArray line = process.readLine().trimmed();
        if (line.startsWith("PORT "))
            base = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(line.mid(5));
    }
    ~Site() {
        process.terminate();
        process.waitForFinished(3000);
    }
};

Site& site() {
    static Site s;
    return s;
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

void BM_ActivationToPlaying(benchmark::State& state) {
    if (site().base.isEmpty()) {
        state.SkipWithError("demo site not running (make site first)");
        return;
    }
    qputenv("QUORVI_MPV_AO", "null");
    EmptyRegistry registry;
    NoShell shell;
    NoDialogs dialogs;
    CommonDialog dialog(dialogs);
    QWidget window;
    window.resize(918, 470);
    MainUi ui = buildMainWindowDesign(&window);
    ui.当前播放状态->stop();
    ui.实时时钟->stop();
    FlvPlayer flv;
    QvodControl qvod;
    MpvOptions options = MpvOptions::forThisProcess();
    options.audio = false;
    Playback playback(
        playbackUnits(ui), flv, qvod,
        PlaybackServices{registry, shell, QString(),
                         [options](QWidget* host) { return createMediaPlayer(host, options); },
                         dialogs, dialog});
    playback.prepareMediaPlayer();
    auto* model = new QStandardItemModel(ui.节目列表框流媒体);
    model->appendRow({new QStandardItem("1"), new QStandardItem("新闻综合"),
                      new QStandardItem(site().base + "/live/news.ts")});
    ui.节目列表框流媒体->setModel(model);
    ui.节目列表框流媒体->setCurrentIndex(model->index(0, 0));
    for (auto _ : state) {
        playback.activation().activate(ProgrammeActivation::StreamTv);
        if (!waitUntil([&] { return playback.mediaPlayer().playState() == 3; }, 30000)) {
            state.SkipWithError("the stream did not start");
            break;
        }
        state.PauseTiming();
        playback.mediaPlayer().close();
        waitUntil([&] { return playback.mediaPlayer().playState() != 3; }, 5000);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ActivationToPlaying)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_MpvCommandLine(benchmark::State& state) {
    if (site().base.isEmpty()) {
        state.SkipWithError("demo site not running (make site first)");
        return;
    }
    for (auto _ : state) {
        QProcess mpv;
        mpv.start(QStringLiteral("mpv"), {"--no-config", "--vo=null", "--ao=null", "--frames=1",
                                          "--really-quiet", site().base + "/live/news.ts"});
        if (!mpv.waitForFinished(30000)) {
            state.SkipWithError("mpv did not finish");
            break;
        }
    }
}
BENCHMARK(BM_MpvCommandLine)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareNumericLocale();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
