// The recorder's screen grabber against real X servers: the test's Xvfb
// (1920 × 1080 × 24) and private ones of other depths. The worker reads the
// same pixels as QScreen::grabWindow, clips areas the same way, keeps one
// grab in flight, and falls back where it cannot read the server's pixels.

#include <gtest/gtest.h>

#include <QCursor>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <thread>

#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"
#include "support/TestServices.h"

#include <xcb/xcb.h>

using namespace quorvi;
using namespace quorvi::test;

namespace {

const QRect kPatternAt(300, 200, 400, 300);

// Every pixel of the pattern differs from its neighbours.
QRgb patternPixel(int x, int y) {
    return qRgb((x * 7) & 0xff, (y * 5) & 0xff, (x ^ y) & 0xff);
}

class Pattern : public QWidget {
  public:
    Pattern() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        image_ = QImage(kPatternAt.size(), QImage::Format_RGB32);
        for (int y = 0; y < image_.height(); ++y)
            for (int x = 0; x < image_.width(); ++x) image_.setPixel(x, y, patternPixel(x, y));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(kPatternAt);
        show();
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

  private:
    QImage image_;
};

struct Grab {
    QImage picture;
    QPoint pointer;
    bool onWorker = false;
    bool delivered = false;
};

// One grab of `area`, waited for.
Grab grabOnce(ScreenGrabber& grabber, const QRect& area) {
    Grab g;
    const auto windowThread = std::this_thread::get_id();
    QSignalSpy spy(&grabber, &ScreenGrabber::grabbed);
    const bool started = grabber.grab(area, [&](const QImage& picture, QPoint pointer) {
        g.onWorker = std::this_thread::get_id() != windowThread;
        g.pointer = pointer;
        return picture;
    });
    EXPECT_TRUE(started);
    g.delivered = started && (spy.size() == 1 || spy.wait(10000));
    if (g.delivered) g.picture = spy.takeFirst().at(0).value<QImage>();
    return g;
}

bool xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct X11Grabber : ::testing::Test {
    Pattern pattern;
    DesktopScreen screen;
    std::unique_ptr<ScreenGrabber> grabber = screen.makeGrabber();

    void SetUp() override {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pattern));
        ASSERT_TRUE(waitUntil([&] {
            const QImage shot = screen.grabArea(kPatternAt);
            return !shot.isNull() && shot.pixel(17, 23) == patternPixel(17, 23);
        })) << "the pattern is on the screen";
    }
};

}  // namespace

TEST_F(X11Grabber, WorkerReadsWhatQtReadsWithThePointer) {
    ASSERT_TRUE(xdotool({"mousemove", "350", "260"}));
    ASSERT_TRUE(waitUntil([] { return QCursor::pos() == QPoint(350, 260); }));
    // Over the pattern and the empty screen around it.
    const QRect area(200, 150, 600, 400);
    const Grab g = grabOnce(*grabber, area);
    ASSERT_TRUE(g.delivered);
    EXPECT_TRUE(g.onWorker);
    EXPECT_TRUE(grabber->isOffThread());
    EXPECT_EQ(g.pointer, QPoint(350, 260));
    EXPECT_EQ(g.picture.format(), QImage::Format_RGB32);
    const QImage byQt = screen.grabArea(area);
    ASSERT_EQ(g.picture.size(), area.size());
    EXPECT_TRUE(g.picture == byQt) << "every pixel as QScreen::grabWindow reads it";
    const QPoint inPattern = kPatternAt.topLeft() - area.topLeft();
    for (const QPoint p : {QPoint(0, 0), QPoint(123, 45), QPoint(399, 299)})
        EXPECT_EQ(g.picture.pixel(inPattern + p), patternPixel(p.x(), p.y()));
}

// Areas reaching off the screen are clipped to it; areas with nothing on the
// screen give a null picture; none of them fails the grabber.
TEST_F(X11Grabber, AreasOffTheScreenOrEmptyAreClippedLikeQtGrabs) {
    struct Case {
        const char* what;
        QRect area;
        QSize size;
    };
    const Case cases[] = {
        {"past the bottom-right corner", {1800, 1000, 300, 200}, {120, 80}},
        {"before the top-left corner", {-50, -40, 400, 300}, {350, 260}},
        {"larger than the screen", {-100, -100, 4000, 3000}, {1920, 1080}},
        {"dragged up and left", QRect(QPoint(699, 499), QPoint(300, 200)), {398, 298}},
        {"wholly off the screen", {2000, 1200, 50, 50}, {0, 0}},
        {"no width", {10, 10, 0, 30}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Grab g = grabOnce(*grabber, c.area);
        ASSERT_TRUE(g.delivered);
        EXPECT_EQ(g.picture.size(), c.size);
        const QImage byQt = screen.grabArea(c.area);
        EXPECT_EQ(g.picture.isNull(), byQt.isNull());
        EXPECT_TRUE(g.picture == byQt);
    }
    EXPECT_TRUE(grabber->isOffThread());
}

TEST_F(X11Grabber, OneGrabInFlightAndNoneOutlivesTheGrabber) {
    QSignalSpy spy(grabber.get(), &ScreenGrabber::grabbed);
    ASSERT_TRUE(grabber->grab(QRect(0, 0, 1920, 1080), {}));
    EXPECT_TRUE(grabber->isBusy());
    EXPECT_FALSE(grabber->grab(QRect(0, 0, 10, 10), {})) << "the first is still running";
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.takeFirst().at(0).value<QImage>().size(), QSize(1920, 1080));
    EXPECT_FALSE(grabber->isBusy());
    EXPECT_TRUE(grabber->grab(QRect(0, 0, 10, 10), {}));
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.size(), 1);

    // Gone with a grab running: it waits for it, and nothing arrives later.
    bool late = false;
    {
        DesktopScreen other;
        std::unique_ptr<ScreenGrabber> doomed = other.makeGrabber();
        QObject::connect(doomed.get(), &ScreenGrabber::grabbed, [&] { late = true; });
        ASSERT_TRUE(doomed->grab(QRect(0, 0, 1920, 1080), {}));
    }
    QTest::qWait(100);
    EXPECT_FALSE(late);
}

namespace {

// A private Xvfb of one depth, its root filled with known pixel values.
class PrivateServer {
  public:
    explicit PrivateServer(int depth) {
        server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "64x48x" + QString::number(depth),
                               "-nolisten", "tcp", "-noreset"});
        if (server_.waitForStarted(10000) && server_.waitForReadyRead(10000))
            name_ = ":" + server_.readLine().trimmed();
    }
    ~PrivateServer() {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    QByteArray name() const { return name_; }

    // Fills the root's rectangle with a pixel value of the server's own layout.
    bool fill(const QRect& r, uint32_t pixel) {
        xcb_connection_t* c = xcb_connect(name_.constData(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, root, XCB_GC_FOREGROUND, &pixel);
        const xcb_rectangle_t rect{static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                                   static_cast<uint16_t>(r.width()),
                                   static_cast<uint16_t>(r.height())};
        xcb_poly_fill_rectangle(c, root, gc, 1, &rect);
        xcb_free_gc(c, gc);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // a round trip
        xcb_disconnect(c);
        return true;
    }

  private:
    QProcess server_;
    QByteArray name_;
};

// Stands in for the screen Qt shows the window on, where the grabber falls back.
class StandInScreen : public Screen {
  public:
    QSize size() const override { return {64, 48}; }
    QPoint pointerPos() const override { return {5, 6}; }
    QImage grabArea(const QRect& area) const override {
        ++grabs;
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        return image;
    }
    mutable int grabs = 0;
};

}  // namespace

// 16 and 30 bits per pixel: read and expanded or narrowed to 8 bits a
// channel as Qt converts them.
TEST(X11GrabberDepths, SixteenAndThirtyBitPixelsReadAsQtConvertsThem) {
    struct Case {
        int depth;
        uint32_t pixels[4];  // red, green, blue, grey with low bits set
        QRgb grey;
    };
    const Case cases[] = {
        {16, {0xf800, 0x07e0, 0x001f, 0x8410}, qRgb(132, 130, 132)},
        {30, {0x3ff00000, 0x000ffc00, 0x000003ff, 0x20181a0b}, qRgb(128, 129, 130)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        PrivateServer server(c.depth);
        ASSERT_FALSE(server.name().isEmpty()) << "Xvfb (package xvfb)";
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(server.fill({i * 8, 0, 8, 8}, c.pixels[i]));
        StandInScreen fallback;
        X11ScreenGrabber grabber(server.name(), {}, fallback);
        const Grab g = grabOnce(grabber, QRect(0, 0, 32, 8));
        ASSERT_TRUE(g.delivered);
        EXPECT_EQ(fallback.grabs, 0);
        EXPECT_TRUE(g.onWorker);
        ASSERT_EQ(g.picture.size(), QSize(32, 8));
        EXPECT_EQ(g.picture.format(), QImage::Format_RGB32);
        const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), c.grey};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(g.picture.pixel(i * 8 + 3, 3), expected[i]);
            // Opaque as stored, not only as read.
            EXPECT_EQ(reinterpret_cast<const QRgb*>(g.picture.constScanLine(3))[i * 8 + 3],
                      expected[i]);
        }
    }
}

// An 8-bit palette, or a server that is not there: the grab falls back to
// the screen Qt shows (on the window's thread), and so do later grabs.
TEST(X11GrabberDepths, UnreadableServerFallsBackToTheWindowsScreen) {
    PrivateServer palette(8);
    ASSERT_FALSE(palette.name().isEmpty()) << "Xvfb (package xvfb)";
    for (const QByteArray& display : {palette.name(), QByteArray(":999")}) {
        SCOPED_TRACE(display.toStdString());
        StandInScreen fallback;
        X11ScreenGrabber grabber(display, {}, fallback);
        const Grab first = grabOnce(grabber, QRect(1, 2, 10, 10));
        ASSERT_TRUE(first.delivered);
        EXPECT_FALSE(first.onWorker);
        EXPECT_EQ(first.pointer, QPoint(5, 6));
        EXPECT_EQ(first.picture.pixel(0, 0), QColor(Qt::magenta).rgb());
        EXPECT_FALSE(grabber.isOffThread());
        const Grab second = grabOnce(grabber, QRect(0, 0, 4, 4));
        EXPECT_TRUE(second.delivered);
        EXPECT_EQ(fallback.grabs, 2);
    }
}
