// From the play of a film to its first picture in the P2P player: over
// BitTorrent from a magnet (the demo seeder on loopback as the only peer, an
// empty download folder each time) beside the same film over http from the
// demo site (the anchor, measured in the same run). Both draw through OpenGL
// under the same X server (bench/run starts Xvfb when DISPLAY is unset).
//
// The clock runs from the play call until the buffer swap after which the
// player's area shows the film's picture.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QOpenGLWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "BenchSite.h"
#include "controls/Component.h"
#include "platform/Registry.h"
#include "platform/WebEngineEnvironment.h"
#include "support/BuildPaths.h"
#include "support/ScreenPicture.h"

using namespace quorvi;
using bench::demoSite;
using bench::waitUntil;

namespace {

const QString kFilm = QStringLiteral("storm.mp4");
const QString kRoot = test::buildDir() + QStringLiteral("/site/root");

// The demo seeder on a free loopback port for the whole run.
class Seeder {
  public:
    Seeder() {
        process_.setProgram(test::binDir() + QStringLiteral("/quorvi-seeder"));
        process_.setArguments({"--port", "0", "--root", kRoot});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains('\n') && clock.elapsed() < 10000 &&
               process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(200);
            out += process_.readAllStandardOutput();
        }
        if (out.startsWith("PORT ")) port_ = out.mid(5).trimmed().toInt();
    }
    ~Seeder() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
    }
    int port() const { return port_; }

  private:
    QProcess process_;
    int port_ = 0;
};

Seeder& seeder() {
    static Seeder s;
    return s;
}

QString magnet() {
    QFile f(kRoot + QStringLiteral("/p2p/") + kFilm + QStringLiteral(".info"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    return QStringLiteral("magnet:?xt=urn:btih:%1&dn=%2&x.pe=127.0.0.1:%3")
        .arg(QString::fromLatin1(hash.toHex()), kFilm)
        .arg(seeder().port());
}

const QuorviComponentModule* p2pModule() {
    static QLibrary library(test::binDir() + QStringLiteral("/controls/") + kP2pPlayerFileName);
    if (!library.isLoaded() && !library.load()) return nullptr;
    auto entry = reinterpret_cast<const QuorviComponentModule* (*)()>(
        library.resolve("quorvi_component_module"));
    return entry ? entry() : nullptr;
}

// One play in a fresh player with empty configuration and download folders
// (BitTorrent on loopback only): seconds until the first picture.
std::optional<double> playAndSee(const QString& address) {
    QTemporaryDir home;
    QDir().mkpath(home.filePath("config/quorvi"));
    QFile conf(home.filePath("config/quorvi/quorvi.conf"));
    if (!conf.open(QIODevice::WriteOnly)) return std::nullopt;
    conf.write(
        "[p2p]\ndht=false\nlocalDiscovery=false\ntrackers=false\nportMapping=false\n"
        "listen=127.0.0.1:0\n");
    conf.close();
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());

    const QuorviComponentModule* module = p2pModule();
    if (!module) return std::nullopt;
    QElapsedTimer clock;
    std::optional<qint64> firstFrameNs;
    QWidget window;
    window.setGeometry(0, 0, 709, 390);
    ComponentInstance player = module->create(&window);
    window.show();
    if (!waitUntil([&] { return window.windowHandle()->isExposed(); }, 10000)) return std::nullopt;
    QOpenGLWidget* video = window.findChild<QOpenGLWidget*>();
    if (!video) return std::nullopt;
    QObject::connect(video, &QOpenGLWidget::frameSwapped, video, [&] {
        if (firstFrameNs) return;
        const qint64 at = clock.nsecsElapsed();
        if (test::showsPicture(test::onScreen(&window))) firstFrameNs = at;
    });
    clock.start();
    player.dispatch->put(QStringLiteral("URL"), address);
    player.dispatch->call(QStringLiteral("play"));
    const bool seen = waitUntil([&] { return firstFrameNs.has_value(); }, 30000);
    player.dispatch->call(QStringLiteral("Stop"));
    player = {};
    if (!seen) return std::nullopt;
    return static_cast<double>(*firstFrameNs) / 1e9;
}

void reportSpread(benchmark::State& state, std::vector<double> seconds) {
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    state.counters["median_ms"] =
        (n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2) * 1000;
    state.counters["min_ms"] = seconds.front() * 1000;
    state.counters["max_ms"] = seconds.back() * 1000;
}

void timePlays(benchmark::State& state, const QString& address) {
    if (address.isEmpty() || !playAndSee(address)) {  // one untimed play first
        state.SkipWithError("the film's picture did not appear");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const std::optional<double> seconds = playAndSee(address);
        if (!seconds) {
            state.SkipWithError("the film's picture did not appear");
            break;
        }
        state.SetIterationTime(*seconds);
        times.push_back(*seconds);
    }
    reportSpread(state, times);
}

void BM_P2pMagnetToFirstFrame(benchmark::State& state) {
    if (seeder().port() <= 0) {
        state.SkipWithError("quorvi-seeder did not start");
        return;
    }
    timePlays(state, magnet());
}
BENCHMARK(BM_P2pMagnetToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

void BM_P2pHttpToFirstFrame(benchmark::State& state) {
    if (!demoSite().isRunning()) {
        state.SkipWithError(demoSite().error().toStdString().c_str());
        return;
    }
    timePlays(state, demoSite().url(QStringLiteral("/media/film/") + kFilm));
}
BENCHMARK(BM_P2pHttpToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_p2p needs an X server (bench/run starts Xvfb)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QUORVI_MPV_AO", "null");
    QApplication app(argc, argv);
    prepareNumericLocale();
    return bench::runBenchmarks(argc, argv);
}
