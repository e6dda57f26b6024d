// Encoding 1920 × 1080 screen frames into an animated GIF: QUORVI's encoder
// (libimagequant palette per frame, dithered, giflib) against ffmpeg's
// palettegen/paletteuse on the same frames. Reported per variant: time per
// frame, file size and PSNR of the decoded frames against the originals.
//
// Run: build/bin/bench_gif (QT_QPA_PLATFORM=offscreen is set when unset).

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

#include "BenchSite.h"
#include "tools/GifFile.h"
#include "tools/gif/GifEncoder.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
