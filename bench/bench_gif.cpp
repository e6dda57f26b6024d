// Encoding 1920 × 1080 screen frames into an animated GIF: QUORVI's encoder
// (libimagequant palette per frame, dithered, giflib) against ffmpeg's
// palettegen/paletteuse on the same frames. Reported per variant: time per
// frame, file size and PSNR of the decoded frames against the originals.
//
// The recorder's own path is measured too: its encoder at the default
// settings with its workers, and whole-screen recordings of a moving picture
// (a window of a second process, redrawn ten times a second) at each of the
// recorder's intervals: frames kept per second, frames dropped, the longest
// stall of the window's thread, and the wait for the file after "停止并保存".
//
// Run: build/bin/bench_gif under an X server (bench/run starts Xvfb); without
// DISPLAY it runs offscreen and the recordings report an error.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <memory>

#include "BenchSite.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "tools/GifFile.h"
#include "tools/GifRecorderWindow.h"
#include "tools/gif/GifEncoder.h"
#include "tools/gif/GifFrameWriter.h"
#include "tools/gif/PointerImage.h"

using namespace quorvi;

namespace {

constexpr int kFrames = 6;
const QSize kSize(1920, 1080);

// A desktop-like picture: gradient wallpaper, a photo-like area, two windows
// with text, and the pointer, with a window and the pointer moving per frame.
QImage screenFrame(int n) {
    QImage image(kSize, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient wallpaper(0, 0, kSize.width(), kSize.height());
    wallpaper.setColorAt(0, QColor(16, 40, 80));
    wallpaper.setColorAt(1, QColor(30, 110, 140));
    p.fillRect(image.rect(), wallpaper);
    // Photo-like region with many colours.
    for (int y = 0; y < 360; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(600 + y));
        for (int x = 0; x < 640; ++x) {
            const double v =
                std::sin(x * 0.031 + n * 0.2) + std::cos(y * 0.027) + std::sin((x + y) * 0.011);
            line[1200 + x] = qRgb(128 + static_cast<int>(60 * v), 100 + (x * 90) / 640,
                                  140 + static_cast<int>(40 * std::cos(v + y * 0.01)));
        }
    }
    auto window = [&](QRect r, const QString& title) {
        p.fillRect(r, QColor(240, 240, 240));
        p.fillRect(QRect(r.topLeft(), QSize(r.width(), 28)), QColor(60, 90, 160));
        p.setPen(Qt::white);
        p.drawText(r.adjusted(8, 4, 0, 0), title);
        p.setPen(Qt::black);
        for (int i = 0; i < r.height() / 18 - 3; ++i)
            p.drawText(
                r.left() + 12, r.top() + 50 + i * 18,
                QStringLiteral("第%1行 QUORVI网络电影电视 programme list entry %2").arg(i).arg(n));
    };
    window(QRect(120, 100, 820, 560), QStringLiteral("QUORVI网络电影电视"));
    window(QRect(300 + n * 40, 500, 600, 380), QStringLiteral("QUORVI GIF录制"));
    p.drawImage(QPoint(700 + n * 25, 420 + n * 10), recorderPointer());
    return image;
}

const QList<QImage>& frames() {
    static const QList<QImage> all = [] {
        QList<QImage> out;
        for (int i = 0; i < kFrames; ++i) out << screenFrame(i);
        return out;
    }();
    return all;
}

double psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size()) return 0;
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            const int dr = qRed(p[c]) - qRed(q[c]), dg = qGreen(p[c]) - qGreen(q[c]),
                      db = qBlue(p[c]) - qBlue(q[c]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

void report(benchmark::State& state, const QString& path, double elapsedMs) {
    const test::DecodedGif gif = test::decodeGif(path);
    if (!gif.ok || gif.frames.size() != kFrames) {
        state.SkipWithError("output does not decode to every frame");
        return;
    }
    double total = 0;
    for (int i = 0; i < kFrames; ++i) total += psnr(gif.frames[i], frames()[i]);
    state.counters["psnr_db"] = total / kFrames;
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
    state.counters["frame_ms"] = elapsedMs / (static_cast<double>(state.iterations()) * kFrames);
}

void BM_QuorviEncoder(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("quorvi.gif");
    GifEncoderOptions options;
    options.speed = static_cast<int>(state.range(0));
    frames();
    QElapsedTimer clock;
    double elapsedMs = 0;
    for (auto _ : state) {
        clock.start();
        GifEncoder encoder(options);
        if (!encoder.begin(path, kSize)) return state.SkipWithError("begin failed");
        for (const QImage& f : frames()) encoder.addFrame(f, 80);
        if (!encoder.finish()) return state.SkipWithError("finish failed");
        elapsedMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    report(state, path, elapsedMs);
}
BENCHMARK(BM_QuorviEncoder)->Arg(4)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The recorder's encoder as it records: default settings, frames handed to its
// workers, written in order into its temporary file.
void BM_RecorderEncoder(benchmark::State& state) {
    frames();
    QElapsedTimer clock;
    double elapsedMs = 0;
    QString kept;
    QTemporaryDir dir;
    for (auto _ : state) {
        clock.start();
        GifFrameWriter writer;
        if (!writer.begin(kSize)) return state.SkipWithError("begin failed");
        for (const QImage& f : frames())
            if (!bench::waitUntil([&] { return writer.add(f, 80); }, 120000))
                return state.SkipWithError("the encoder took no frame");
        writer.finish();
        if (!bench::waitUntil([&] { return writer.isDone(); }, 120000) ||
            !writer.errorString().isEmpty())
            return state.SkipWithError("the encoder did not finish");
        elapsedMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        state.counters["workers"] = writer.workers();
        kept = dir.filePath("recorder.gif");
        QFile::remove(kept);
        QFile::copy(writer.path(), kept);
    }
    report(state, kept, elapsedMs);
}
BENCHMARK(BM_RecorderEncoder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ffmpeg on the same frames, read as raw BGRA from a file written beforehand.
// Argument 1: one palette per frame (stats_mode=single, new=1) like QUORVI;
// 0: ffmpeg's default, one palette for the whole animation.
void BM_FfmpegPalette(benchmark::State& state) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) return state.SkipWithError("ffmpeg not installed");
    QTemporaryDir dir;
    const QString raw = dir.filePath("frames.bgra");
    QFile out(raw);
    if (!out.open(QIODevice::WriteOnly)) return state.SkipWithError("cannot write frames");
    for (const QImage& f : frames())
        out.write(reinterpret_cast<const char*>(f.constBits()), f.sizeInBytes());
    out.close();
    const QString path = dir.filePath("ffmpeg.gif");
    const bool perFrame = state.range(0) == 1;
    const QString filter =
        perFrame ? "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither="
                   "floyd_steinberg"
                 : "split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=floyd_steinberg";
    const QStringList args{"-v",   "error",  "-y",        "-f",       "rawvideo", "-pix_fmt",
                           "bgra", "-s",     "1920x1080", "-r",       "1.25",     "-i",
                           raw,    "-lavfi", filter,      "-threads", "1",        path};
    QElapsedTimer clock;
    double elapsedMs = 0;
    for (auto _ : state) {
        clock.start();
        QProcess p;
        p.start(ffmpeg, args);
        if (!p.waitForFinished(300000) || p.exitCode() != 0)
            return state.SkipWithError("ffmpeg failed");
        elapsedMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    report(state, path, elapsedMs);
}
BENCHMARK(BM_FfmpegPalette)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The moving picture: a film-like picture filling the screen that moves
// every 100 ms (faster than the recorder's shortest interval), so that every
// frame differs from the one before all over.
class MovingPicture : public QWidget {
  public:
    MovingPicture() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        const QSize screen = QApplication::primaryScreen()->geometry().size();
        strip_ = QImage(screen.width() * 2, screen.height(), QImage::Format_RGB32);
        for (int y = 0; y < strip_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(strip_.scanLine(y));
            for (int x = 0; x < strip_.width(); ++x) {
                // Periodic over one screen width, so the strip wraps seamlessly.
                const double a = 2 * M_PI * x / screen.width();
                const double v = std::sin(3 * a + y * 0.013) + std::cos(y * 0.021 + 2 * a);
                line[x] = qRgb(128 + static_cast<int>(60 * v), 90 + (y * 120) / strip_.height(),
                               140 + static_cast<int>(50 * std::sin(a + v)));
            }
        }
        QPainter p(&strip_);
        p.setPen(Qt::white);
        for (int i = 0; i < 40; ++i)
            p.drawText(40 + (i % 4) * 960, 60 + (i / 4) * 100,
                       QStringLiteral("QUORVI网络电影电视 第%1幕").arg(i));
        setGeometry(QRect(QPoint(0, 0), screen));
        connect(&timer_, &QTimer::timeout, this, [this] {
            offset_ = (offset_ + 37) % (strip_.width() / 2);
            update();
        });
        timer_.start(100);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).drawImage(0, 0, strip_, offset_, 0, width(), height());
    }

  private:
    QImage strip_;
    QTimer timer_;
    int offset_ = 0;
};

// Answers the recorder's boxes as a user who records and saves does.
class SavingUser : public Dialogs {
  public:
    explicit SavingUser(QString path) : path_(std::move(path)) {}
    MsgResult message(QWidget*, const MessageBoxRequest&) override { return MsgResult::Ok; }
    std::optional<QString> input(QWidget*, const InputBoxRequest&) override { return {}; }
    std::optional<FileDialogResult> openFile(QWidget*, const FileDialogRequest&) override {
        return {};
    }
    std::optional<FileDialogResult> saveFile(QWidget*, const FileDialogRequest&) override {
        return FileDialogResult{path_, 0};
    }

  private:
    QString path_;
};

// Whole-screen recording at the interval in milliseconds given as argument,
// through GifRecorderWindow's own capture tick and encoder, of the moving
// picture shown by a second process (this program with --moving-picture).
void BM_RecordMovingPicture(benchmark::State& state) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return state.SkipWithError("needs an X server (bench/run starts Xvfb)");
    const int interval = static_cast<int>(state.range(0));
    QProcess picture;
    picture.start(QCoreApplication::applicationFilePath(), {"--moving-picture"});
    if (!picture.waitForReadyRead(60000)) return state.SkipWithError("no moving picture");

    QTemporaryDir dir;
    Services services;
    services.dialogs = std::make_shared<SavingUser>(dir.filePath("recording.gif"));
    services.screen = std::make_shared<DesktopScreen>();
    GifRecorderState recorder;
    const int recordMs = std::max(6000, 8 * interval);
    for (auto _ : state) {
        GifRecorderWindow window(services, recorder);
        window.move(1500, 850);
        window.show();
        window.ui().组合框1->setCurrentText(QString::number(interval));
        int ticks = 0;
        QObject::connect(window.ui().时钟1, &QTimer::timeout, [&] { ++ticks; });
        window.onWholeScreen();
        QElapsedTimer clock;
        clock.start();
        auto stall = std::make_unique<bench::StallMeter>();
        bench::waitUntil([] { return false; }, recordMs);
        const qint64 stallMs = stall->longestMs();
        stall.reset();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        QElapsedTimer drain;
        drain.start();
        window.onStopAndSave();
        // Counted after the stop: a grab still running then is saved too.
        const int frames = recorder.frames;
        const int dropped = recorder.droppedFrames;
        state.counters["drain_ms"] = static_cast<double>(drain.nsecsElapsed()) / 1e6;
        state.counters["fps"] = frames / seconds;
        state.counters["nominal_fps"] = 1000.0 / interval;
        state.counters["ticks"] = ticks;
        state.counters["frames"] = frames;
        state.counters["dropped"] = dropped;
        state.counters["stall_ms"] = static_cast<double>(stallMs);
        const test::DecodedGif gif = test::decodeGif(dir.filePath("recording.gif"));
        if (!gif.ok || gif.frames.size() != frames)
            state.SkipWithError("the saved file does not hold every frame kept");
    }
    picture.kill();
    picture.waitForFinished(5000);
}
BENCHMARK(BM_RecordMovingPicture)
    ->DenseRange(200, 1400, 200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int showMovingPicture(QApplication& app) {
    MovingPicture picture;
    picture.show();
    // The recorder starts once the picture is on the screen.
    QTimer::singleShot(500, [] { QTextStream(stdout) << "shown" << Qt::endl; });
    // Never outlives a bench that went away.
    QTimer::singleShot(300000, &app, &QCoreApplication::quit);
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    const bool movingPicture = argc > 1 && QByteArray(argv[1]) == "--moving-picture";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (movingPicture) return showMovingPicture(app);
    return bench::runBenchmarks(argc, argv);
}
