#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "support/TestServices.h"
#include "tools/AreaSelectWindow.h"
#include "tools/GifFile.h"
#include "tools/GifRecorderTool.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

const QString kPausedHint =
    QStringLiteral("\r\n  提示：现在为暂停录制。按F11键可继续录制。按[ 停止并保存 ]完成本次录制。");
const QString kResumedHint =
    QStringLiteral("\r\n  提示：现在为继续录制。按F11键可暂停录制。按[ 停止并保存 ]完成本次录制。");

// Offscreen there is no X server to grab F11 on (the x11 tests grab it for
// real): this stands in for the hotkey service, granting F11 or not.
class StandInHotkeys : public Hotkeys {
  public:
    int registerHotkey(int, int) override { return grant ? 7 : 0; }
    void unregisterHotkey(int) override {}
    bool grant = true;
};

struct Recorder : ::testing::Test {
    TestServices t;
    std::shared_ptr<StandInHotkeys> hotkeys = std::make_shared<StandInHotkeys>();
    GifRecorderTool tool{t.services, nullptr};
    QTemporaryDir dir;

    Recorder() { t.services.hotkeys = hotkeys; }

    GifRecorderWindow& open() {
        t.dialogs->answerMessage(MsgResult::Yes);
        tool.open();
        EXPECT_NE(tool.window(), nullptr);
        t.dialogs->clear();
        return *tool.window();
    }
    // Starts a whole-screen recording (offscreen the pictures are black) and
    // takes `ticks` frames by running the capture handler directly.
    void record(GifRecorderWindow& w, int ticks) {
        t.dialogs->answerMessage(MsgResult::Ok);
        w.onWholeScreen();
        for (int i = 0; i < ticks; ++i) w.onCaptureTick();
    }
    bool idle(const GifRecorderWindow& w) {
        return w.ui().按钮1->isEnabled() && w.ui().按钮2->isEnabled() && !w.ui().按钮3->isEnabled();
    }
    bool recording(const GifRecorderWindow& w) {
        return !w.ui().按钮1->isEnabled() && !w.ui().按钮2->isEnabled() &&
               w.ui().按钮3->isEnabled();
    }
};

}  // namespace

TEST_F(Recorder, EntryPromptOpensTheWindowOnlyOnYes) {
    tool.open();  // unanswered: No
    EXPECT_EQ(tool.window(), nullptr);
    ASSERT_EQ(t.dialogs->messages().size(), 1);
    const MessageBoxRequest prompt = t.dialogs->messages()[0];
    EXPECT_EQ(prompt.title, QStringLiteral("QUORVI提醒："));
    EXPECT_EQ(prompt.text,
              QStringLiteral("本功能只可录制GIF动态图片\r\n视频录制功能后期开放。\r\n谢谢大家"
                             "多多支持\r\n是||进入录制\r\n否||退出录制"));
    EXPECT_EQ(prompt.buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompt.icon, MsgIcon::Question);
    EXPECT_TRUE(prompt.systemModal);

    GifRecorderWindow& w = open();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isModal());
}

TEST_F(Recorder, WindowIsBuiltFromItsDesign) {
    GifRecorderWindow& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("QUORVI GIF录制"));
    EXPECT_EQ(w.size(), QSize(331, 159));
    struct Row {
        QWidget* unit;
        QRect geometry;
        QString text;
        bool visible, enabled;
    };
    const GifRecorderUi& ui = w.ui();
    const Row rows[] = {
        {ui.按钮1, {8, 8, 88, 35}, "全屏录制", true, true},
        {ui.按钮2, {104, 8, 88, 35}, "选区录制", true, true},
        {ui.按钮3, {8, 120, 88, 35}, "停止并保存", true, false},
        {ui.标签3, {220, 10, 45, 24}, "毫秒/帧", true, true},
        {ui.组合框1, {269, 11, 57, 22}, "800", true, true},
        {ui.标签1, {8, 44, 317, 68}, "\r\n F11键：暂停或继续录制热键。", true, true},
        {ui.标签4, {258, 120, 56, 32}, "帧数：0", true, true},
        {ui.标签2, {217, 120, 32, 32}, "热键事件", false, true},
        {ui.画板1, {305, 87, 29, 24}, "", false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.unit->objectName().toStdString());
        EXPECT_EQ(r.unit->geometry(), r.geometry);
        EXPECT_EQ(r.unit->isVisible(), r.visible);
        EXPECT_EQ(r.unit->isEnabled(), r.enabled);
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(r.unit)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(r.unit)) text = l->text();
        if (auto* c = qobject_cast<QComboBox*>(r.unit)) text = c->currentText();
        EXPECT_EQ(text, r.text);
    }
    QStringList items;
    for (int i = 0; i < ui.组合框1->count(); ++i) items << ui.组合框1->itemText(i);
    EXPECT_EQ(items, (QStringList{"1400", "1200", "1000", "800", "600", "400", "200"}));
    EXPECT_FALSE(ui.时钟1->isActive());
}

// F11 taken by another program, or no X server to grab it on: the hint says
// so whatever it shows, and the buttons still record, pause-free, and save.
// In a Wayland session it also says what F11 and the capture can reach.
TEST_F(Recorder, HintSaysWhenF11CannotBeUsedAndInAWaylandSession) {
    const QString noF11 =
        QStringLiteral("\r\n 注意：F11键已被其他程序占用或无法使用，请用按钮暂停和保存。");
    const QString wayland =
        QStringLiteral("\r\n 注意：Wayland桌面下，F11键和录制只涉及X11程序的窗口。");
    const QString idleHint = QStringLiteral("\r\n F11键：暂停或继续录制热键。");
    const QString stoppedHint = QStringLiteral("\r\n 1、F11键：暂停或继续录制热键。");
    const QByteArray waylandBefore = qgetenv("WAYLAND_DISPLAY");
    struct Case {
        const char* what;
        bool granted;
        bool waylandSession;
        QString notes;
    };
    const Case cases[] = {
        {"F11 grabbed, X11", true, false, {}},
        {"F11 taken, X11", false, false, noF11},
        {"F11 grabbed, Wayland", true, true, wayland},
        {"F11 taken, Wayland", false, true, noF11 + wayland},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.waylandSession)
            qputenv("WAYLAND_DISPLAY", "wayland-0");
        else
            qunsetenv("WAYLAND_DISPLAY");
        hotkeys->grant = c.granted;
        GifRecorderWindow& w = open();
        EXPECT_EQ(w.ui().标签1->text(), idleHint + c.notes);
        record(w, 2);
        EXPECT_TRUE(recording(w));
        QString saved = dir.filePath(QStringLiteral("notes.gif"));
        t.dialogs->answerFile(saved);
        w.ui().按钮3->click();
        EXPECT_EQ(decodeGif(saved).frames.size(), 2);
        EXPECT_EQ(w.ui().标签1->text(), stoppedHint + c.notes);
        EXPECT_TRUE(idle(w));
        delete tool.window();
        QFile::remove(saved);
    }
    if (waylandBefore.isNull())
        qunsetenv("WAYLAND_DISPLAY");
    else
        qputenv("WAYLAND_DISPLAY", waylandBefore);
}

// Frames the encoder cannot take in time are counted and shown; every tick
// is either in the file or in that count.
TEST_F(Recorder, FramesDroppedForABusyEncoderAreCountedAndShown) {
    GifRecorderWindow& w = open();
    EXPECT_FALSE(w.ui().丢帧标签->isVisible());
    // Ticks in a burst, far faster than any encoder takes 800 × 800 frames in.
    t.dialogs->answerMessage(MsgResult::Ok);
    w.onWholeScreen();
    int ticks = 0;
    while (tool.state().droppedFrames == 0 && ticks < 500) {
        w.onCaptureTick();
        ++ticks;
    }
    // Whether the encoder falls behind depends on the build's speed (an
    // instrumented build captures as slowly as it encodes): every tick is
    // accounted for either way, and the label shows the count it has.
    const int dropped = tool.state().droppedFrames;
    EXPECT_EQ(tool.state().frames + dropped, ticks);
    EXPECT_EQ(w.ui().丢帧标签->isVisible(), dropped > 0);
    if (dropped > 0) {
        EXPECT_EQ(w.ui().丢帧标签->text(), QStringLiteral("丢帧：") + QString::number(dropped));
    }
    // A new recording starts its own count.
    w.onStopAndSave();
    record(w, 1);
    EXPECT_EQ(tool.state().droppedFrames, 0);
    EXPECT_FALSE(w.ui().丢帧标签->isVisible());
}

TEST(GifRecorderInterval, ComboTextReadAsATruncatedNumber) {
    const std::pair<const char*, int> cases[] = {
        {"800", 800}, {"400", 400}, {"12.9", 12}, {" 200", 200}, {"300ms", 300},
        {"abc", 0},   {"", 0},      {"-5", -5},   {".5", 0},     {"1e3", 1},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(GifRecorderWindow::readInterval(QString::fromUtf8(text)), value) << text;
}

TEST_F(Recorder, WholeScreenStartsOnlyOnOkWithTheChosenInterval) {
    GifRecorderWindow& w = open();
    w.onWholeScreen();  // unanswered: Cancel
    ASSERT_EQ(t.dialogs->messages().size(), 1);
    EXPECT_EQ(t.dialogs->messages()[0].text, QStringLiteral("[确定]开始录制。否则，[取消]。"));
    EXPECT_EQ(t.dialogs->messages()[0].buttons, MsgButtons::OkCancel);
    EXPECT_TRUE(idle(w));
    EXPECT_FALSE(w.ui().时钟1->isActive());

    w.ui().组合框1->setCurrentText("400");
    record(w, 0);
    EXPECT_TRUE(recording(w));
    EXPECT_TRUE(w.ui().时钟1->isActive());
    EXPECT_EQ(w.ui().时钟1->interval(), 400);
    EXPECT_EQ(tool.state().mode, QStringLiteral("全屏录制"));
    EXPECT_EQ(tool.state().frames, 0);
}

TEST_F(Recorder, IntervalThatIsNotANumberTakesNoFrames) {
    GifRecorderWindow& w = open();
    w.ui().组合框1->setCurrentText("快");
    record(w, 0);
    EXPECT_TRUE(recording(w));
    EXPECT_FALSE(w.ui().时钟1->isActive());
}

TEST_F(Recorder, StopAndSaveWritesEveryFrameWithDelay80) {
    GifRecorderWindow& w = open();
    record(w, 3);
    EXPECT_EQ(tool.state().frames, 3);
    const QString temp = tool.state().encoder.path();
    const QString path = dir.filePath("rec.gif");
    t.dialogs->answerFile(path);
    w.onStopAndSave();

    ASSERT_EQ(t.dialogs->asked().size(), 2) << "start question, save dialog";
    EXPECT_EQ(t.dialogs->asked()[1].kind, DialogsDouble::Asked::SaveFile);
    const FileDialogRequest& request = t.dialogs->asked()[1].file;
    EXPECT_EQ(request.filter, QStringLiteral("GIF图片(*.gif)|*.gif"));
    EXPECT_EQ(request.defaultExtension, QStringLiteral("gif"));
    EXPECT_EQ(request.initialFolder, QCoreApplication::applicationDirPath());

    const DecodedGif gif = decodeGif(path);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.frames.size(), 3);
    EXPECT_EQ(gif.size, t.services.screen->size());
    EXPECT_EQ(gif.delays, (QList<int>{80, 80, 80}));
    EXPECT_FALSE(QFile::exists(temp)) << "encoder cleared";
    EXPECT_EQ(w.ui().标签4->text(), QStringLiteral("帧数：3"));
    EXPECT_EQ(w.ui().标签1->text(), QStringLiteral("\r\n 1、F11键：暂停或继续录制热键。"));
    EXPECT_TRUE(idle(w));
    EXPECT_FALSE(w.ui().时钟1->isActive());
}

TEST_F(Recorder, CancelledSaveDialogDiscardsTheRecordingSilently) {
    GifRecorderWindow& w = open();
    record(w, 2);
    const QString temp = tool.state().encoder.path();
    t.dialogs->answerFile(std::nullopt);
    w.onStopAndSave();
    EXPECT_TRUE(t.dialogs->messages().size() == 1) << "only the start question";
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_FALSE(tool.state().encoder.isBegun());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(idle(w));
    EXPECT_EQ(w.ui().标签4->text(), QStringLiteral("帧数：2"));
}

TEST_F(Recorder, FailedWriteIsReportedAndTheDialogOfferedAgain) {
    GifRecorderWindow& w = open();
    record(w, 2);
    // A folder below a plain file cannot be created, whoever runs the test.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString bad = dir.filePath("file/rec.gif");
    const QString good = dir.filePath("rec.gif");
    t.dialogs->answerFile(bad);
    t.dialogs->answerMessage(MsgResult::Ok);
    t.dialogs->answerFile(good);
    w.onStopAndSave();

    int saveDialogs = 0;
    for (const auto& a : t.dialogs->asked())
        saveDialogs += a.kind == DialogsDouble::Asked::SaveFile;
    EXPECT_EQ(saveDialogs, 2);
    const QList<MessageBoxRequest> boxes = t.dialogs->messages();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].text.startsWith(QStringLiteral("GIF图片保存失败：")))
        << boxes[1].text.toStdString();
    EXPECT_EQ(decodeGif(good).frames.size(), 2);
    EXPECT_TRUE(idle(w));
}

TEST_F(Recorder, F11PausesAndResumesInEveryState) {
    GifRecorderWindow& w = open();
    tool.state().hotkeyId = 7;  // offscreen there is no X server to grab F11
    // Idle: F11 pauses and shows the recording buttons.
    w.onHotkey(7);
    EXPECT_EQ(tool.state().paused, 1);
    EXPECT_EQ(w.ui().标签1->text(), kPausedHint);
    EXPECT_TRUE(recording(w));
    w.onHotkey(7);
    EXPECT_EQ(tool.state().paused, 0);
    EXPECT_EQ(w.ui().标签1->text(), kResumedHint);
    EXPECT_TRUE(recording(w)) << "resuming leaves the buttons";
    // Another hotkey only refreshes the hint.
    w.onHotkey(8);
    EXPECT_EQ(tool.state().paused, 0);

    // Nothing was recorded: no dialog, the user is told; back to idle.
    w.onStopAndSave();
    EXPECT_TRUE(idle(w));
    ASSERT_EQ(t.dialogs->asked().size(), 1);
    EXPECT_EQ(t.dialogs->asked()[0].kind, DialogsDouble::Asked::Message);

    // Recording: ticks while paused add nothing; the count shows on pause.
    t.dialogs->clear();
    record(w, 2);
    w.onHotkey(7);
    EXPECT_EQ(w.ui().标签4->text(), QStringLiteral("帧数：2"));
    w.onCaptureTick();
    w.onCaptureTick();
    EXPECT_EQ(tool.state().frames, 2);
    w.onHotkey(7);
    w.onCaptureTick();
    EXPECT_EQ(tool.state().frames, 3);
}

TEST_F(Recorder, ClosingTheWindowEndsTheRecordingWithoutSaving) {
    GifRecorderWindow& w = open();
    record(w, 2);
    const QString temp = tool.state().encoder.path();
    ASSERT_TRUE(QFile::exists(temp));
    w.close();
    EXPECT_TRUE(waitUntil([&] { return tool.window() == nullptr; }));
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_FALSE(tool.state().encoder.isBegun());
    EXPECT_TRUE(t.dialogs->asked().size() == 1) << "no save dialog";
    // Opening again gives a fresh idle window.
    GifRecorderWindow& again = open();
    EXPECT_TRUE(idle(again));
}

TEST(GifRecorderArea, DraggedRectangleIsNormalised) {
    struct Case {
        int left, top, right, bottom;
        QRect area;
    };
    const Case cases[] = {
        {100, 100, 420, 340, {100, 100, 320, 240}},
        {420, 340, 100, 100, {100, 100, 320, 240}},
        {420, 100, 100, 340, {100, 100, 320, 240}},
        {5, 5, 5, 9, {5, 5, 0, 4}},
    };
    for (const Case& c : cases) {
        GifRecorderState s;
        s.left = c.left, s.top = c.top, s.right = c.right, s.bottom = c.bottom;
        EXPECT_EQ(s.area(), c.area) << c.left << "," << c.top << " " << c.right << "," << c.bottom;
    }
}

TEST_F(Recorder, EnterOnTheOverlayUsesTheAreaLeftFromBefore) {
    GifRecorderWindow& w = open();
    // Drives the overlay once it shows: Enter, then what `act` does.
    auto drive = [&](const std::function<void(QWidget*)>& act) {
        QTimer::singleShot(0, [&, act] {
            QWidget* overlay = nullptr;
            waitUntil([&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->objectName() == "AreaSelectWindow" && top->isVisible()) overlay = top;
                return overlay != nullptr;
            });
            if (overlay) act(overlay);
        });
    };

    // No area yet: Enter only repeats the hint; the overlay stays until closed.
    // The hint is drawn on the overlay itself, which covers the tray.
    bool stayed = false;
    QImage shown;
    QRect hint;
    drive([&](QWidget* overlay) {
        waitUntil([&] { return overlay->isVisible() && overlay->width() > 1; });
        shown = overlay->grab().toImage();
        hint = static_cast<AreaSelectWindow*>(overlay)->hintRect();
        QTest::keyClick(overlay, Qt::Key_Return);
        stayed = overlay->isVisible();
        overlay->close();
    });
    w.onArea();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(t.tray->balloons.isEmpty());
    ASSERT_FALSE(shown.isNull());
    ASSERT_TRUE(QRect(QPoint(0, 0), shown.size()).contains(hint));
    // The frozen screen is black offscreen: the hint's box and its text are not.
    int lit = 0, dark = 0;
    for (int y = hint.top(); y <= hint.bottom(); ++y)
        for (int x = hint.left(); x <= hint.right(); ++x)
            (qGray(shown.pixel(x, y)) > 128 ? lit : dark) += 1;
    EXPECT_GT(lit, hint.width() * hint.height() / 2) << "the box";
    EXPECT_GT(dark, 20) << "the text";
    ASSERT_EQ(t.dialogs->messages().size(), 1);
    EXPECT_EQ(t.dialogs->messages()[0].text, QStringLiteral("提示：请按下鼠标拖拉，选择选区。"));
    EXPECT_FALSE(w.ui().时钟1->isActive());
    EXPECT_TRUE(w.ui().按钮3->isEnabled()) << "enabled whether or not a recording started";
    EXPECT_TRUE(w.ui().按钮1->isEnabled());

    // An area from an earlier selection: Enter asks; Cancel records nothing.
    t.dialogs->clear();
    tool.state().left = 10, tool.state().top = 20, tool.state().right = 110,
    tool.state().bottom = 70;
    drive([&](QWidget* overlay) { QTest::keyClick(overlay, Qt::Key_Return); });
    w.onArea();
    ASSERT_EQ(t.dialogs->messages().size(), 1);
    EXPECT_EQ(t.dialogs->messages()[0].text, QStringLiteral("[确定]开始录制。否则，[取消]。"));
    EXPECT_FALSE(w.ui().时钟1->isActive());
    EXPECT_FALSE(tool.state().encoder.isBegun());

    // OK starts recording that area.
    t.dialogs->clear();
    t.dialogs->answerMessage(MsgResult::Ok);
    drive([&](QWidget* overlay) { QTest::keyClick(overlay, Qt::Key_Return); });
    w.onArea();
    EXPECT_TRUE(recording(w));
    EXPECT_TRUE(w.ui().时钟1->isActive());
    EXPECT_EQ(tool.state().encoder.isBegun(), true);
}
