#pragma once
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace quorvi {

class Screen;

// Takes pictures of an area of the screen, one at a time, together with the
// pointer's position at that moment, and hands each back through `grabbed`
// on the thread that owns the grabber.
class ScreenGrabber : public QObject {
    Q_OBJECT
  public:
    // Turns a picture of the area (Format_RGB32, only the part of the area on
    // the screen, null when none of it is) and the pointer's position (screen
    // coordinates) into what `grabbed` hands on. It runs where the grab runs,
    // which may be a worker thread: it must not touch widgets.
    using Finish = std::function<QImage(const QImage& picture, QPoint pointer)>;

    using QObject::QObject;

    // Starts a grab of `area` (screen pixels, normalised). False, starting
    // nothing, while an earlier grab is still in flight.
    virtual bool grab(const QRect& area, Finish finish) = 0;
    // True from a grab's start until its `grabbed`.
    virtual bool isBusy() const = 0;
    // True when grabs run on a thread of their own (for X11, known after the
    // first grab: a server it cannot read makes it fall back).
    virtual bool isOffThread() const { return false; }

  signals:
    void grabbed(const QImage& frame);
};

// Grabs through Screen on the calling thread: `grabbed` comes before grab()
// returns. Used where the display cannot be reached directly (offscreen,
// Wayland without X11).
class InlineScreenGrabber : public ScreenGrabber {
    Q_OBJECT
  public:
    explicit InlineScreenGrabber(const Screen& screen, QObject* parent = nullptr);
    bool grab(const QRect& area, Finish finish) override;
    bool isBusy() const override { return busy_; }

  private:
    const Screen& screen_;
    bool busy_ = false;
};

// Grabs on a worker thread over a connection of its own to the X server
// `display` (root window coordinates offset by `origin`, the top-left corner
// of the screen being recorded). The picture is read with GetImage and
// converted to Format_RGB32 on the worker; the pointer is queried there
// right after. When the server's pixel format is not one it reads (an 8-bit
// palette, a byte order other than this machine's) or the server cannot be
// reached, each grab falls back to `fallback` on the owner's thread.
class X11ScreenGrabber : public ScreenGrabber {
    Q_OBJECT
  public:
    X11ScreenGrabber(QByteArray display, QPoint origin, const Screen& fallback,
                     QObject* parent = nullptr);
    // Waits for a grab in flight (one GetImage) and closes the connection.
    ~X11ScreenGrabber() override;

    bool grab(const QRect& area, Finish finish) override;
    bool isBusy() const override { return busy_; }
    bool isOffThread() const override { return !fallingBack_; }

  private:
    struct Request {
        QRect area;
        Finish finish;
    };
    struct Connection;
    void work();
    void deliver(const QImage& frame, bool unsupported, const Request& request);

    QByteArray display_;
    QPoint origin_;
    const Screen& fallback_;
    bool busy_ = false;
    bool fallingBack_ = false;  // the owner's thread only

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Request> request_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace quorvi
