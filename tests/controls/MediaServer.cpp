/*
 * Builds test media with the ffmpeg command-line tool into a temporary folder and serves it from a
 * cpp-httplib server bound to a free loopback port, running on its own thread. The single instance
 * is made on first use: the constructor checks the temporary folder, encodes the four files, and
 * only if all of that succeeds registers the routes and binds, so ok() stays false (port 0) after
 * any failure. Each route handler holds shared pointers to the file bytes and to the stopping
 * flag, keeping them alive while the server thread runs. The destructor sets the flag, stops the
 * server and joins the thread, which lets the endless and stalling content providers return.
 */
#include "MediaServer.h"

#include <httplib.h>

#include <QFile>
#include <QProcess>
#include <chrono>

namespace quorvi::test {

namespace {

// Returns an empty string when the file cannot be opened; routes then serve an empty body, and
// /live.ts checks for that and ends its stream at once.
std::string readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Runs ffmpeg quietly (-v error), overwriting outputs (-y) and not reading stdin so it cannot wait
// for input. Success needs a normal exit with code 0 within two minutes; a program that fails to
// start makes waitForFinished return false.
bool ffmpeg(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"),
                                                  QStringLiteral("error"), QStringLiteral("-y")} +
                                          args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Two lavfi inputs of equal length: a 320x240 test picture at 25 fps and a 440 Hz sine; sources(6)
// is the input for the 6 s film.
QStringList sources(int seconds) {
    const QString d = QString::number(seconds);
    return {QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=25:duration=") + d,
            QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=") + d};
}

// H.264 with a keyframe every 25 frames, which is one per second at 25 fps, plus AAC sound;
// -shortest ends the output with the shorter input.
const QStringList kH264 = {
    QStringLiteral("-c:v"),      QStringLiteral("libx264"),  QStringLiteral("-preset"),
    QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
    QStringLiteral("-g"),        QStringLiteral("25"),       QStringLiteral("-c:a"),
    QStringLiteral("aac"),       QStringLiteral("-shortest")};

using Clock = std::chrono::steady_clock;

}  // namespace

// A function-local static is built on the first call (thread-safe since C++11) and destroyed at
// program exit.
MediaServer& MediaServer::instance() {
    static MediaServer server;
    return server;
}

MediaServer::MediaServer() : stopping_(std::make_shared<std::atomic<bool>>(false)) {
    if (!dir_.isValid() || !makeMedia()) return;
    serve();
}

// The flag is set before stop() so that providers looping in sleeps return false and release the
// server thread; the join then waits for listen_after_bind to return before the members are
// destroyed.
MediaServer::~MediaServer() {
    *stopping_ = true;
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

QString MediaServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

// The MP4s get +faststart, which puts the index at the front so playback can start before the
// whole file has arrived. The && chain stops at the first encode that fails.
bool MediaServer::makeMedia() {
    const QStringList faststart = {QStringLiteral("-movflags"), QStringLiteral("+faststart")};
    return ffmpeg(sources(6) + kH264 + faststart + QStringList{file("film.mp4")}) &&
           ffmpeg(sources(2) + kH264 + faststart + QStringList{file("short.mp4")}) &&
           ffmpeg(sources(4) + kH264 +
                  QStringList{QStringLiteral("-f"), QStringLiteral("flv"), file("hd.flv")}) &&
           ffmpeg(sources(20) + kH264 +
                  QStringList{QStringLiteral("-f"), QStringLiteral("mpegts"), file("live.ts")});
}

void MediaServer::serve() {
    server_ = std::make_unique<httplib::Server>();
    httplib::Server& s = *server_;
    auto stopping = stopping_;
    // film.mp4 is read once and shared by the slow, trickle, reset and stall routes.
    auto film = std::make_shared<std::string>(readAll(file("film.mp4")));

    for (const char* name : {"film.mp4", "short.mp4", "hd.flv"}) {
        auto body = std::make_shared<std::string>(readAll(file(QString::fromLatin1(name))));
        const std::string type =
            QString::fromLatin1(name).endsWith(".flv") ? "video/x-flv" : "video/mp4";
        // The body and type are captured by value, so the handler keeps them after serve()
        // returns.
        s.Get(std::string("/") + name, [body, type](const httplib::Request&, httplib::Response& r) {
            r.set_content(*body, type);  // Range requests answered by the server
        });
    }

    // Live: the 20 s stream over and over, at about its own pace, no length.
    auto live = std::make_shared<std::string>(readAll(file("live.ts")));
    s.Get("/live.ts", [live, stopping](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("video/mp2t", [live, stopping, start = Clock::now()](
                                                         size_t offset, httplib::DataSink& sink) {
            // Returning false ends the chunked response; the empty check also keeps the modulo
            // below from dividing by zero.
            if (*stopping || live->empty()) return false;
            // About 20 s per copy of the stream; a little ahead of real time.
            const double perSecond = static_cast<double>(live->size()) / 20.0;
            // Pacing with a 2 s head start: a 2,000,000-byte file gives 100,000 bytes/s, so 1 s
            // after the request (elapsed 3.0) up to 300,000 bytes may go out before the provider
            // sleeps 50 ms and is called again.
            const double elapsed =
                std::chrono::duration<double>(Clock::now() - start).count() + 2.0;
            if (static_cast<double>(offset) > elapsed * perSecond) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return true;
            }
            // The offset keeps growing across copies, so modulo wraps it into the file and n stops
            // each write at the file end; with a 100,000-byte file at offset 250,000, at is 50,000
            // and n is 16,384.
            const size_t at = offset % live->size();
            const size_t n = std::min<size_t>(16 * 1024, live->size() - at);
            return sink.write(live->data() + at, n);
        });
    });

    // Guarded: the FLV only to a request with the channel's headers, commas
    // inside them included (see MediaServer.h); 403 otherwise.
    auto flv = std::make_shared<std::string>(readAll(file("hd.flv")));
    s.Get("/guarded.flv", [flv](const httplib::Request& q, httplib::Response& r) {
        // Each header must match its constant whole and exactly, so commas, the semicolon and the
        // backslash must arrive unchanged; a missing header reads as empty and fails.
        const bool allowed = q.get_header_value("Referer") == kGuardReferer &&
                             q.get_header_value("User-Agent") == kGuardUserAgent &&
                             q.get_header_value("Origin") == kGuardOrigin &&
                             q.get_header_value("Cookie") == kGuardCookie;
        if (!allowed) {
            r.status = 403;
            r.set_content("forbidden", "text/plain");
            return;
        }
        r.set_content(*flv, "video/x-flv");
    });

    s.Get("/missing.mp4", [](const httplib::Request&, httplib::Response& r) {
        r.status = 404;
        r.set_content("<html><body>404 Not Found</body></html>", "text/html");
    });
    // Answers 200 with an HTML page, so the player gets a successful response that is not media.
    s.Get("/page.mp4", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<html><head><title>x</title></head><body><p>not a film</p></body></html>",
                      "text/html");
    });

    // Slow: the film at roughly a third of its own bit rate; trickle: at
    // twice its bit rate (fetched in about three seconds).
    for (const auto& [path, tenthsPerSecondOfFilm] :
         {std::pair{"/slow.mp4", 3}, {"/trickle.mp4", 20}}) {
        // Bytes sent per 100 ms. For a 600,000-byte film (100,000 bytes per second of film), slow
        // gives 600,000*3/6/100+1 = 3,001, about 30 KB/s or 0.3 times the rate; trickle gives
        // 20,001, about 200 KB/s, so roughly 3 s. The +1 keeps the amount above zero for a tiny
        // file.
        const size_t perTenth = film->size() * tenthsPerSecondOfFilm / 6 / 100 + 1;
        // Each provider call sleeps 100 ms and then writes at most perTenth bytes from the
        // requested offset.
        s.Get(path, [film, stopping, perTenth](const httplib::Request&, httplib::Response& r) {
            r.set_content_provider(
                film->size(), "video/mp4",
                [film, stopping, perTenth](size_t offset, size_t length, httplib::DataSink& sink) {
                    if (*stopping) return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    return sink.write(film->data() + offset, std::min(length, perTenth));
                });
        });
    }

    // Reset: a third of the film, then the connection is dropped.
    s.Get("/reset.mp4", [film](const httplib::Request&, httplib::Response& r) {
        r.set_content_provider(film->size(), "video/mp4",
                               [film](size_t offset, size_t length, httplib::DataSink& sink) {
                                   // Once a third has been written, returning false aborts the
                                   // response short of its declared length. Writes are capped at
                                   // 8192 bytes so the cut falls close to the third.
                                   if (offset >= film->size() / 3) return false;
                                   return sink.write(film->data() + offset,
                                                     std::min<size_t>(length, 8192));
                               });
    });

    // Stall: a third of the film, then nothing more (until the server ends).
    s.Get("/stall.mp4", [film, stopping](const httplib::Request&, httplib::Response& r) {
        r.set_content_provider(
            film->size(), "video/mp4",
            [film, stopping](size_t offset, size_t length, httplib::DataSink& sink) {
                if (*stopping) return false;
                // Past the third the provider keeps returning true without writing, which holds
                // the connection open with no data until shutdown sets the flag.
                if (offset >= film->size() / 3) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    return true;
                }
                return sink.write(film->data() + offset, std::min<size_t>(length, 8192));
            });
    });

    // Binds to a free port on loopback and returns it; on failure port_ stays at 0 or below, ok()
    // reports false, and no thread is started.
    port_ = s.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    // The thread refers to the server through *server_, which this object owns; the destructor
    // joins the thread before server_ is destroyed.
    thread_ = std::thread([&s] { s.listen_after_bind(); });
}

}  // namespace quorvi::test
