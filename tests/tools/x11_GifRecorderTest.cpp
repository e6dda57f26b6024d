// The recorder against a real X server (Xvfb, 1920 × 1080): real screen
// captures, the real pointer moved with xdotool, F11 sent with xdotool.

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "support/TestServices.h"
#include "tools/AreaSelectWindow.h"
#include "tools/GifFile.h"
#include "tools/GifRecorderTool.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace quorvi;
using namespace quorvi::test;

namespace {

// The colour the Backdrop paints over the whole screen. SetUp waits for it at the screen centre,
// and frames are compared with it through near(), which allows a shift of up to 23 per channel.
const QColor kBackdrop(40, 90, 200);

// Blocks for up to 10 s. It returns true only when xdotool ends normally with exit code 0, so a
// failed start, a timeout or a crash each give false.
bool xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// xdotool only sends the move, so the function also waits until Qt reports the pointer at the same
// point. That way a capture started afterwards sees the pointer where the test checks for it. It
// returns false if either step fails.
bool movePointer(QPoint to) {
    return xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())}) &&
           waitUntil([&] { return QCursor::pos() == to; });
}

// Alpha is ignored, and each colour channel must differ by less than 24. For example, (60, 70,
// 223) matches kBackdrop (40, 90, 200), but (40, 90, 224) does not, because its blue differs by
// exactly 24.
bool near(QRgb p, QColor c) {
    return std::abs(qRed(p) - c.red()) < 24 && std::abs(qGreen(p) - c.green()) < 24 &&
           std::abs(qBlue(p) - c.blue()) < 24;
}

// A plain full-screen backdrop, so that the pointer stands out in the frames.
struct Backdrop : QWidget {
    // A frameless top-level window placed at the origin at the full 1920 × 1080 Xvfb size.
    // Auto-fill paints the palette's Window colour, so no paint handler is needed.
    Backdrop() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, kBackdrop);
        setPalette(p);
        setGeometry(0, 0, 1920, 1080);
        show();
    }
};

// Members are built in declaration order, so the backdrop is shown before the tool exists. They
// are destroyed in reverse, so the tool goes before the backdrop and the services. The ticks field
// counts the timeouts of 时钟1 and is connected in open().
struct X11Recorder : ::testing::Test {
    TestServices t;
    Backdrop backdrop;
    GifRecorderTool tool{t.services, nullptr};
    QTemporaryDir dir;
    int ticks = 0;

    // A real grab must succeed and show the backdrop colour at (960, 540) before any test runs.
    // Without this wait the first frames could still show whatever was on screen earlier.
    void SetUp() override {
        ASSERT_TRUE(waitUntil([&] {
            const QImage shot = t.services.screen->grabScreen();
            return !shot.isNull() && near(shot.pixel(960, 540), kBackdrop);
        }));
    }
    // Parks the pointer near the bottom-right corner, away from the pixels the tests read. Its
    // result is ignored.
    void TearDown() override { xdotool({"mousemove", "1900", "1060"}); }

    // First queues Yes for the message the tool raises while opening. It then moves the window
    // toward the bottom-right, away from the frame pixels the tests read, and waits until the
    // window is exposed.
    GifRecorderWindow& open() {
        t.dialogs->answerMessage(MsgResult::Yes);
        tool.open();
        GifRecorderWindow& w = *tool.window();
        w.move(1500, 850);
        // The window is the context object, so this counting connection ends when the window is
        // destroyed.
        QObject::connect(w.ui().时钟1, &QTimer::timeout, &w, [this] { ++ticks; });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        t.dialogs->clear();
        return w;
    }
    // Picks the interval by the combo box text and queues Ok for the prompt raised by 按钮1. It then
    // requires 时钟1 to be running, so any interval text that arms no timer fails here.
    void startWholeScreen(GifRecorderWindow& w, const QString& interval) {
        w.ui().组合框1->setCurrentText(interval);
        t.dialogs->answerMessage(MsgResult::Ok);
        QTest::mouseClick(w.ui().按钮1, Qt::LeftButton);
        ASSERT_TRUE(w.ui().时钟1->isActive());
    }
    // Queues a path in the temporary directory as the answer to the save dialog, clicks 按钮3, and
    // decodes that file. The ok flag of the result tells whether a readable GIF was written.
    DecodedGif stopAndSave(GifRecorderWindow& w) {
        const QString path = dir.filePath("rec.gif");
        t.dialogs->answerFile(path);
        QTest::mouseClick(w.ui().按钮3, Qt::LeftButton);
        return decodeGif(path);
    }
};

}  // namespace

// The pointer is placed before recording starts, so every frame should hold it at (600, 400).
// Recording continues until at least three frames exist, with up to 30 s allowed for slow grabs.
TEST_F(X11Recorder, WholeScreenFramesHoldTheScreenAndThePointer) {
    GifRecorderWindow& w = open();
    ASSERT_TRUE(movePointer({600, 400}));
    startWholeScreen(w, "200");
    ASSERT_TRUE(waitUntil([&] { return tool.state().frames >= 3; }, 30000));
    const DecodedGif gif = stopAndSave(w);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.size, QSize(1920, 1080));
    EXPECT_TRUE(w.grabber().isOffThread()) << "read by the worker";
    EXPECT_EQ(gif.frames.size(), tool.state().frames);
    EXPECT_EQ(w.ui().标签4->text(), QStringLiteral("帧数：") + QString::number(gif.frames.size()));
    for (int i = 0; i < gif.frames.size(); ++i) {
        SCOPED_TRACE(i);
        // Every frame's delay is 80 here at an interval of 200. It is also 80 at an interval of
        // 400 in Interval400KeepsOneFramePerTick, so the delay does not follow the interval.
        EXPECT_EQ(gif.delays[i], 80);
        const QImage& f = gif.frames[i];
        // The pointer's tip pixel is dark and a pixel inside its body at (603, 410) is light,
        // which shows the pointer is drawn into the frame. Two distant pixels still show the
        // backdrop.
        EXPECT_TRUE(isDark(f.pixel(600, 400))) << "pointer tip";
        EXPECT_TRUE(isLight(f.pixel(603, 410))) << "pointer body";
        EXPECT_TRUE(near(f.pixel(700, 300), kBackdrop)) << "screen";
        EXPECT_TRUE(near(f.pixel(100, 1000), kBackdrop));
    }
}

// Each pass opens a fresh window and closes it at the end, so the second drag direction starts
// without a window from the first.
TEST_F(X11Recorder, AreaDraggedOnTheFrozenScreenIsRecorded) {
    // Dragged from bottom-right to top-left: the area is normalised.
    const std::pair<QPoint, QPoint> drags[] = {{{100, 100}, {420, 340}}, {{420, 340}, {100, 100}}};
    for (const auto& [from, to] : drags) {
        SCOPED_TRACE(QString("%1,%2").arg(from.x()).arg(from.y()).toStdString());
        GifRecorderWindow& w = open();
        w.ui().组合框1->setCurrentText("200");
        QImage overlaySnapshot;
        bool driven = false;
        // The click on 按钮2 returns only after the overlay has been used, as the assert on driven
        // right after it shows. The drag is therefore run from a zero-delay timer that fires while
        // that click is still being processed.
        QTimer::singleShot(0, [&] {
            AreaSelectWindow* overlay = nullptr;
            // Polls the top-level widgets for a visible one named AreaSelectWindow, giving each
            // poll up to 50 ms to be exposed. If none turns up, overlay stays null and driven
            // stays false, which fails the test after the click.
            waitUntil([&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->objectName() == "AreaSelectWindow" && top->isVisible())
                        overlay = static_cast<AreaSelectWindow*>(top);
                return overlay && QTest::qWaitForWindowExposed(overlay, 50);
            });
            if (!overlay) return;
            // The snapshot is taken before the drag and must cover the whole frozen screen.
            overlaySnapshot = overlay->snapshot();
            // A real drag with the X pointer.
            xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())});
            xdotool({"mousedown", "1"});
            // Moving through the midpoint gives the overlay a motion event between press and
            // release. In the first pass that midpoint is (260, 220).
            xdotool({"mousemove", QString::number((from.x() + to.x()) / 2),
                     QString::number((from.y() + to.y()) / 2)});
            xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
            xdotool({"mouseup", "1"});
            // The right field holds the release x as given: 420 in the first pass and 100 in the
            // second. Only area() is normalised.
            waitUntil([&] {
                return tool.state().dragging == 0 && overlay->hasRectangle() &&
                       tool.state().right == to.x();
            });
            // Queues Ok for the prompt that follows confirming with Return, which starts the area
            // recording.
            t.dialogs->answerMessage(MsgResult::Ok);
            QTest::keyClick(overlay, Qt::Key_Return);
            driven = true;
        });
        QTest::mouseClick(w.ui().按钮2, Qt::LeftButton);
        ASSERT_TRUE(driven);

        EXPECT_EQ(overlaySnapshot.size(), QSize(1920, 1080));
        // The hint is drawn on the overlay, not in a tray balloon behind it.
        EXPECT_TRUE(t.tray->balloons.isEmpty());
        EXPECT_EQ(tool.state().mode, QStringLiteral("选区录制"));
        // Both drags give left 100, top 100, width 420 − 100 = 320 and height 340 − 100 = 240.
        EXPECT_EQ(tool.state().area(), QRect(100, 100, 320, 240));
        EXPECT_TRUE(w.ui().时钟1->isActive());
        EXPECT_TRUE(w.ui().按钮3->isEnabled());
        EXPECT_FALSE(w.ui().按钮1->isEnabled());

        ASSERT_TRUE(movePointer({150, 120}));
        // Only frames taken after the pointer moved are waited for. The last frame then surely
        // shows the pointer at its new place.
        const int before = tool.state().frames;
        ASSERT_TRUE(waitUntil([&] { return tool.state().frames >= before + 3; }, 30000));
        const DecodedGif gif = stopAndSave(w);
        ASSERT_TRUE(gif.ok);
        EXPECT_EQ(gif.size, QSize(320, 240));
        const QImage& last = gif.frames.last();
        // Frame pixels are relative to the area: (150, 120) − (100, 100) = (50, 20).
        EXPECT_TRUE(isDark(last.pixel(50, 20))) << "pointer tip at (150, 120) - (100, 100)";
        EXPECT_TRUE(isLight(last.pixel(53, 30)));
        EXPECT_TRUE(near(last.pixel(200, 150), kBackdrop));
        // Waits for the tool to drop its window, so the next pass's open() builds a new one.
        w.close();
        ASSERT_TRUE(waitUntil([&] { return tool.window() == nullptr; }));
    }
}

TEST_F(X11Recorder, F11FromTheKeyboardPausesAndResumes) {
    GifRecorderWindow& w = open();
    // Zero is the value for a failed grab, as the test where another program holds F11 shows.
    ASSERT_NE(tool.state().hotkeyId, 0) << "F11 grabbed on the root window";
    startWholeScreen(w, "200");
    ASSERT_TRUE(waitUntil([&] { return tool.state().frames >= 2; }, 30000));

    ASSERT_TRUE(xdotool({"key", "F11"}));
    ASSERT_TRUE(waitUntil([&] { return tool.state().paused == 1; }));
    const int atPause = tool.state().frames;
    EXPECT_EQ(w.ui().标签4->text(), QStringLiteral("帧数：") + QString::number(atPause));
    EXPECT_TRUE(w.ui().标签1->text().contains(QStringLiteral("现在为暂停录制")));
    // While paused, 时钟1 goes on ticking and ticks rises by three, yet the frame count stays still.
    // The pause stops captures, not the timer.
    const int ticksAtPause = ticks;
    ASSERT_TRUE(waitUntil([&] { return ticks >= ticksAtPause + 3; }, 30000));
    EXPECT_EQ(tool.state().frames, atPause) << "paused ticks add nothing";

    ASSERT_TRUE(xdotool({"key", "F11"}));
    ASSERT_TRUE(waitUntil([&] { return tool.state().paused == 0; }));
    EXPECT_TRUE(w.ui().标签1->text().contains(QStringLiteral("现在为继续录制")));
    ASSERT_TRUE(waitUntil([&] { return tool.state().frames > atPause; }, 30000));

    // The third press pauses again. Saving while paused keeps exactly the count shown at that
    // pause.
    ASSERT_TRUE(xdotool({"key", "F11"}));
    ASSERT_TRUE(waitUntil([&] { return tool.state().paused == 1; }));
    const int kept = tool.state().frames;
    const DecodedGif gif = stopAndSave(w);
    EXPECT_EQ(gif.frames.size(), kept) << "only frames taken before the pause";
    EXPECT_EQ(w.ui().标签4->text(), QStringLiteral("帧数：") + QString::number(kept));
}

// Another program holds F11: the recorder says so in its hint, and its
// buttons record and save as ever.
TEST_F(X11Recorder, F11HeldByAnotherProgramIsToldAndTheButtonsStillWork) {
    // A second X connection grabs F11 on the root window for every modifier before the tool opens,
    // and XSync makes the grab reach the server first. The connection is closed only at the end,
    // so the key stays taken throughout the recording.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const int f11 = XKeysymToKeycode(other, XK_F11);
    XGrabKey(other, f11, AnyModifier, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    GifRecorderWindow& w = open();
    EXPECT_EQ(tool.state().hotkeyId, 0);
    EXPECT_TRUE(w.ui().标签1->text().contains(QStringLiteral("F11键已被其他程序占用")))
        << w.ui().标签1->text().toStdString();
    startWholeScreen(w, "200");
    ASSERT_TRUE(waitUntil([&] { return tool.state().frames >= 2; }, 30000));
    const DecodedGif gif = stopAndSave(w);
    EXPECT_TRUE(gif.ok);
    EXPECT_GE(gif.frames.size(), 2);
    EXPECT_TRUE(w.ui().标签1->text().contains(QStringLiteral("F11键已被其他程序占用")));
    XCloseDisplay(other);
}

// The screen is read on a worker: a tick that finds the last grab still
// running counts in 丢帧; a grab running at a pause is left out (the count
// shown at the pause is the count kept); one running at "停止并保存" is
// waited for and saved.
TEST_F(X11Recorder, GrabsRunningAtATickAPauseAndTheStop) {
    // With 快 chosen, 时钟1 stays stopped, so every onCaptureTick below is the test's own and the
    // order of ticks, grabs and pauses is fixed.
    GifRecorderWindow& w = open();
    ASSERT_NE(tool.state().hotkeyId, 0);
    // No timer: every tick here is one of the test's.
    w.ui().组合框1->setCurrentText(QStringLiteral("快"));
    t.dialogs->answerMessage(MsgResult::Ok);
    w.onWholeScreen();
    ASSERT_FALSE(w.ui().时钟1->isActive());

    // The first tick starts a grab on the worker and returns at once. The second tick finds it
    // still busy and counts one dropped frame instead of starting another. The first grab then
    // still lands as frame 1.
    w.onCaptureTick();
    ASSERT_TRUE(w.grabber().isBusy()) << "the window's thread does not wait for the screen";
    w.onCaptureTick();
    EXPECT_EQ(tool.state().droppedFrames, 1);
    EXPECT_TRUE(w.ui().丢帧标签->isVisible());
    EXPECT_EQ(w.ui().丢帧标签->text(), QStringLiteral("丢帧：1"));
    ASSERT_TRUE(waitUntil([&] { return tool.state().frames == 1; }));
    EXPECT_TRUE(w.grabber().isOffThread());

    // A grab is started and the recording is paused while it runs. The label shows 1 at once, and
    // once the grab ends the count is still 1, so that grab is discarded. The second onHotkey
    // resumes.
    w.onCaptureTick();
    ASSERT_TRUE(w.grabber().isBusy());
    w.onHotkey(tool.state().hotkeyId);
    EXPECT_EQ(w.ui().标签4->text(), QStringLiteral("帧数：1"));
    ASSERT_TRUE(waitUntil([&] { return !w.grabber().isBusy(); }));
    EXPECT_EQ(tool.state().frames, 1);
    w.onHotkey(tool.state().hotkeyId);
    ASSERT_EQ(tool.state().paused, 0);

    // After resuming, a grab is started with the pointer at (640, 360) and the recording is
    // stopped while that grab is busy. The save waits for it, giving 2 frames with the pointer tip
    // in the last one, and the dropped count stays 1.
    ASSERT_TRUE(movePointer({640, 360}));
    w.onCaptureTick();
    ASSERT_TRUE(w.grabber().isBusy());
    const DecodedGif gif = stopAndSave(w);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.frames.size(), 2);
    EXPECT_EQ(tool.state().frames, 2);
    EXPECT_EQ(tool.state().droppedFrames, 1);
    EXPECT_TRUE(isDark(gif.frames.last().pixel(640, 360))) << "the last frame, pointer tip";
}

// At 400 the saved frames equal the counted ticks, so each tick gave one frame and none was
// dropped. Every delay is 80.
TEST_F(X11Recorder, Interval400KeepsOneFramePerTick) {
    GifRecorderWindow& w = open();
    startWholeScreen(w, "400");
    EXPECT_EQ(w.ui().时钟1->interval(), 400);
    ASSERT_TRUE(waitUntil([&] { return ticks >= 4; }, 30000));
    const DecodedGif gif = stopAndSave(w);
    EXPECT_EQ(gif.frames.size(), ticks);
    EXPECT_EQ(gif.delays, QList<int>(ticks, 80));
}

// Registration fails with 0 while another client holds F12 (0x7b). F11 (0x7a) gets a nonzero id,
// and registering it again returns that same id. F12 gets id + 1 once it is free.
TEST(X11Hotkeys, GrabIsExclusiveAndIgnoresLockKeys) {
    X11Hotkeys hotkeys;
    QList<int> seen;
    QObject::connect(&hotkeys, &Hotkeys::triggered, [&](int id) { seen << id; });

    // Another client holds F12: registering it here fails.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const int f12 = XKeysymToKeycode(other, XK_F12);
    // The other client grabs only the unmodified F12, and that alone is enough for this
    // registration to fail.
    XGrabKey(other, f12, 0, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    EXPECT_EQ(hotkeys.registerHotkey(0x7b), 0);
    XCloseDisplay(other);

    const int id = hotkeys.registerHotkey(0x7a);
    ASSERT_NE(id, 0);
    EXPECT_EQ(hotkeys.registerHotkey(0x7a), id) << "held already";
    EXPECT_EQ(hotkeys.registerHotkey(0x7b), id + 1) << "F12 free again";

    ASSERT_TRUE(xdotool({"key", "F11"}));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    // With NumLock on, F11 still acts.
    ASSERT_TRUE(xdotool({"key", "Num_Lock"}));
    ASSERT_TRUE(xdotool({"key", "F11"}));
    const bool withNumLock = waitUntil([&] { return seen.size() == 2; });
    xdotool({"key", "Num_Lock"});
    EXPECT_TRUE(withNumLock);
    EXPECT_EQ(seen, (QList<int>{id, id}));

    // After unregistering, an F11 press followed by a 200 ms wait must add no signal.
    hotkeys.unregisterHotkey(id);
    ASSERT_TRUE(xdotool({"key", "F11"}));
    QTest::qWait(200);
    EXPECT_EQ(seen.size(), 2) << "released";
}
