#pragma once
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace quorvi::test {

inline constexpr char kGuardReferer[] = "http://127.0.0.1/page?a=1,2";
inline constexpr char kGuardUserAgent[] = "UA/1 (X11, Linux)";
inline constexpr char kGuardOrigin[] = "http://127.0.0.1";
inline constexpr char kGuardCookie[] = "a=1, b=\\x; c=3";

// Small media made with ffmpeg (testsrc picture, sine sound) and a loopback
// HTTP server on a free port that serves it, with Range requests, a looping
// live stream and fault modes:
//   /film.mp4   6 s film          /short.mp4  2 s film        /hd.flv  4 s FLV
//   /live.ts    endless stream, sent at about its own pace, no length
//   /missing.mp4  404             /page.mp4   an HTML page
//   /slow.mp4   the film at a third of its bit rate   /trickle.mp4  at twice its bit rate
//   /reset.mp4  the film, connection dropped after a third of it
//   /stall.mp4  the film, stops sending after a third of it
//   /guarded.flv  /hd.flv, only to requests with the kGuard* headers; 403 otherwise
// One instance serves the whole test program.
class MediaServer {
  public:
    static MediaServer& instance();
    ~MediaServer();

    bool ok() const { return port_ > 0; }
    QString url(const QString& path) const;
    // Local copies of the media.
    QString file(const QString& name) const { return dir_.filePath(name); }
    QString folder() const { return dir_.path(); }

  private:
    MediaServer();
    bool makeMedia();
    void serve();

    QTemporaryDir dir_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> stopping_;
    int port_ = 0;
};

}  // namespace quorvi::test
