/*
 * Records the screen into a GIF. A button picks whole screen or an area; startRecording begins the
 * encoder kept in GifRecorderState and starts 时钟1. Each tick asks the grabber for a composed
 * frame, and onFrameGrabbed passes it to the encoder only while frameWanted_ says it belongs to
 * this recording. F11, through the hotkey service, toggles state_.paused. Stopping waits for a
 * grab in flight, finishes the encoder, saves through a dialog while a progress dialog follows
 * encoding and copying, and then discards the encoder; saving_ keeps both a second stop and
 * closing out meanwhile.
 */
#include "tools/GifRecorderWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QRegularExpression>

#include "platform/Services.h"
#include "tools/AreaSelectWindow.h"
#include "tools/gif/PointerImage.h"
#include "tools/gif/SaveCopy.h"

namespace quorvi {

namespace {

const QString kReminderTitle = QStringLiteral("QUORVI提醒：");
const QString kStartQuestion = QStringLiteral("[确定]开始录制。否则，[取消]。");
const QString kIdleHint = QStringLiteral("\r\n F11键：暂停或继续录制热键。");
const QString kStoppedHint = QStringLiteral("\r\n 1、F11键：暂停或继续录制热键。");
const QString kPausedHint =
    QStringLiteral("\r\n  提示：现在为暂停录制。按F11键可继续录制。按[ 停止并保存 ]完成本次录制。");
const QString kResumedHint =
    QStringLiteral("\r\n  提示：现在为继续录制。按F11键可暂停录制。按[ 停止并保存 ]完成本次录制。");

// Added to every hint when F11 cannot be used, and in a Wayland session.
const QString kNoHotkeyNote =
    QStringLiteral("\r\n 注意：F11键已被其他程序占用或无法使用，请用按钮暂停和保存。");
const QString kWaylandNote =
    QStringLiteral("\r\n 注意：Wayland桌面下，F11键和录制只涉及X11程序的窗口。");

QString frameCountText(int frames) {
    return QStringLiteral("帧数：") + QString::number(frames);
}

}  // namespace

GifRecorderWindow::GifRecorderWindow(Services& services, GifRecorderState& state, QWidget* parent)
    : QWidget(parent),
      services_(services),
      state_(state),
      ui_(buildGifRecorderDesign(this)),
      saveDialog_(*services.dialogs),
      grabber_(services.screen->makeGrabber()) {
    saveDialog_.setFilter(kGifSaveFilter);
    saveDialog_.setDefaultExtension(QStringLiteral("gif"));

    if (services_.hotkeys) {
        // A hotkey id of 0 means F11 could not be registered: showHint then adds the note and
        // onHotkey ignores the id.
        state_.hotkeyId = services_.hotkeys->registerHotkey(kHotkeyF11);
        connect(services_.hotkeys.get(), &Hotkeys::triggered, this, &GifRecorderWindow::onHotkey);
    }
    // This runs after registration, so the no-hotkey note reflects the id just obtained.
    showHint(kIdleHint);
    connect(ui_.按钮1, &QPushButton::clicked, this, &GifRecorderWindow::onWholeScreen);
    connect(ui_.按钮2, &QPushButton::clicked, this, &GifRecorderWindow::onArea);
    connect(ui_.按钮3, &QPushButton::clicked, this, &GifRecorderWindow::onStopAndSave);
    connect(ui_.时钟1, &QTimer::timeout, this, &GifRecorderWindow::onCaptureTick);
    connect(grabber_.get(), &ScreenGrabber::grabbed, this, &GifRecorderWindow::onFrameGrabbed);
}

GifRecorderWindow::~GifRecorderWindow() {
    endRecording();
}

int GifRecorderWindow::readInterval(const QString& text) {
    // The pattern takes leading blanks, an optional sign and digits with an optional fraction, and
    // ignores the rest: " 800ms" gives 800, "12.9" gives 12, ".5" gives 0 and "abc" does not
    // match.
    static const QRegularExpression number(QStringLiteral(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)))"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return 0;
    const double value = m.captured(1).toDouble();
    // The value is clamped before the cast, because converting an out-of-range double to int is
    // undefined; "99999999999" gives 2147483647.
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483647.0) return -2147483647;
    return static_cast<int>(value);
}

void GifRecorderWindow::showHint(const QString& hint) {
    QString text = hint;
    if (state_.hotkeyId == 0) text += kNoHotkeyNote;
    // The Wayland note is added when WAYLAND_DISPLAY is set and not empty.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) text += kWaylandNote;
    ui_.标签1->setText(text);
}

void GifRecorderWindow::showDroppedFrames() {
    ui_.丢帧标签->setText(QStringLiteral("丢帧：") + QString::number(state_.droppedFrames));
    // The text is updated even at zero, but the label is shown only once a frame has been dropped.
    ui_.丢帧标签->setVisible(state_.droppedFrames > 0);
}

void GifRecorderWindow::setRecordingButtons(bool recording) {
    ui_.按钮3->setEnabled(recording);
    ui_.按钮1->setEnabled(!recording);
    ui_.按钮2->setEnabled(!recording);
}

void GifRecorderWindow::onWholeScreen() {
    const MsgResult answer =
        services_.dialogs->message(this, {QString(), kStartQuestion, MsgButtons::OkCancel});
    if (answer != MsgResult::Ok) return;
    state_.mode = kWholeScreenMode;
    // The buttons switch only when the encoder has begun; on failure startRecording has already
    // shown why.
    if (startRecording()) setRecordingButtons(true);
}

void GifRecorderWindow::onArea() {
    state_.mode = kAreaMode;
    AreaSelectWindow overlay(services_, state_);
    // run() returns true only when the user confirms recording the area.
    if (overlay.run()) {
        ui_.按钮1->setEnabled(false);
        ui_.按钮2->setEnabled(false);
        if (!startRecording()) setRecordingButtons(false);
    }
    // Stop-and-save is enabled whatever the overlay returned; a stop with nothing recorded only
    // shows the nothing-recorded message.
    ui_.按钮3->setEnabled(true);
}

bool GifRecorderWindow::startRecording() {
    // Any earlier timer is stopped, so no tick runs while the encoder begins anew.
    ui_.时钟1->stop();
    if (state_.mode == kWholeScreenMode) {
        canvasSize_ = services_.screen->size();
        state_.left = state_.top = 0;
    } else {
        // The part of the area on the screen, as grabArea() takes it.
        canvasSize_ = (state_.area() & QRect(QPoint(0, 0), services_.screen->size())).size();
    }
    ui_.画板1->resize(canvasSize_);
    // Because of the short circuit, begin() is never called with an empty size.
    if (canvasSize_.isEmpty() || !state_.encoder.begin(canvasSize_)) {
        const QString why = canvasSize_.isEmpty() ? QStringLiteral("选区中没有可录制的画面。")
                                                  : state_.encoder.errorString();
        services_.dialogs->message(this, {kReminderTitle, QStringLiteral("无法开始录制：") + why,
                                          MsgButtons::Ok, MsgIcon::Warning});
        return false;
    }
    const int interval = readInterval(ui_.组合框1->currentText());
    // An interval of 0 or below, such as from "0" or text that is not a number, leaves the timer
    // stopped, so the recording takes no frames.
    if (interval > 0) ui_.时钟1->start(interval);
    state_.paused = 0;
    state_.frames = 0;
    state_.droppedFrames = 0;
    // A grab still in flight from before this start brings in no frame.
    frameWanted_ = false;
    showDroppedFrames();
    return true;
}

void GifRecorderWindow::onCaptureTick() {
    // Ticks during a pause take nothing and are not counted as dropped.
    if (state_.paused) return;
    if (grabber_->isBusy()) {
        // The screen is still being read for an earlier tick.
        countDroppedFrame();
        return;
    }
    const bool whole = state_.mode == kWholeScreenMode;
    // Every area recording reads state_.area() unclipped, and the pointer is placed relative to
    // its top-left: with the area at (100, 50) and the pointer at (130, 70), it is drawn at (30,
    // 20).
    const QRect area = whole ? QRect(QPoint(0, 0), canvasSize_) : state_.area();
    const QPoint origin = area.topLeft();
    const QSize canvas = canvasSize_;
    frameWanted_ = true;
    // The frame is composed where the screen is read.
    grabber_->grab(area, [canvas, origin](const QImage& picture, QPoint pointer) {
        return composeFrame(picture, canvas, recorderPointer(), pointer - origin);
    });
}

void GifRecorderWindow::onFrameGrabbed(const QImage& frame) {
    // Frames from grabs made unwanted by a pause, a stop or a new start are ignored.
    if (!frameWanted_) return;
    frameWanted_ = false;
    // add() returns false when the encoder is not begun or is busy; only a begun encoder counts
    // the frame as dropped.
    if (state_.encoder.add(frame, kFrameDelayCs)) {
        state_.frames += 1;
    } else if (state_.encoder.isBegun()) {
        // The encoder is still busy with earlier frames: this one is left
        // out, and the window says how many were.
        countDroppedFrame();
    }
}

void GifRecorderWindow::countDroppedFrame() {
    state_.droppedFrames += 1;
    showDroppedFrames();
}

void GifRecorderWindow::waitForGrab() {
    // There is nothing to wait for when no grab is running or when its frame is unwanted.
    if (!grabber_->isBusy() || !frameWanted_) return;
    QEventLoop loop;
    connect(grabber_.get(), &ScreenGrabber::grabbed, &loop, &QEventLoop::quit);
    // A server that does not answer does not hold the recording back.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    // After the wait, whether the grab arrived or the 2 s ran out, a later frame is ignored.
    frameWanted_ = false;
}

void GifRecorderWindow::onHotkey(int id) {
    // Ids other than this window's, and 0, skip the toggle but still reach the hint below.
    if (id == state_.hotkeyId && id != 0) {
        if (state_.paused == 1) {
            state_.paused = 0;
        } else {
            setRecordingButtons(true);
            state_.paused = 1;
            // A grab still running is for a tick before the pause; the
            // count shown now is the count kept.
            frameWanted_ = false;
            showHint(kPausedHint);
            // The frame count label is refreshed only here and at stop.
            ui_.标签4->setText(frameCountText(state_.frames));
        }
    }
    // Whenever the state is not paused after this, including right after resuming, the resumed
    // hint is shown.
    if (state_.paused == 0) showHint(kResumedHint);
}

void GifRecorderWindow::onStopAndSave() {
    // The dialogs and event loops below keep handling events, so a second click could otherwise
    // re-enter.
    if (saving_) return;
    saving_ = true;
    // The timer stops before the wait, so no new tick starts a grab.
    ui_.时钟1->stop();
    waitForGrab();
    // Only a begun encoder with at least one frame added has anything to save.
    const bool recorded = state_.encoder.isBegun() && state_.encoder.framesAdded() > 0;
    if (recorded) {
        // The encoder completes the file while the user chooses where it goes.
        state_.encoder.finish();
        saveRecording();
    } else {
        services_.dialogs->message(
            this, {kReminderTitle, QStringLiteral("本次没有录制到任何画面，没有可保存的GIF图片。"),
                   MsgButtons::Ok, MsgIcon::Information});
    }
    // The encoder is discarded whether saving succeeded, was cancelled or failed, so the next
    // start begins afresh.
    state_.encoder.discard();
    ui_.标签4->setText(frameCountText(state_.frames));
    showHint(kStoppedHint);
    setRecordingButtons(false);
    saving_ = false;
}

bool GifRecorderWindow::saveRecording() {
    for (;;) {
        saveDialog_.setInitialFolder(QCoreApplication::applicationDirPath());
        // A cancelled save dialog returns false, and onStopAndSave then discards the recording.
        if (!saveDialog_.saveFile(this)) return false;

        // Shown only when finishing and copying take more than a moment.
        QProgressDialog progress(QStringLiteral("正在保存GIF图片……"), QString(), 0, 1000, this);
        progress.setWindowTitle(kGifRecorderCaption);
        progress.setWindowModality(Qt::WindowModal);
        // The progress dialog appears only when the wait lasts more than 500 ms; it is closed
        // explicitly, since autoClose is off.
        progress.setMinimumDuration(500);
        progress.setCancelButton(nullptr);
        progress.setAutoClose(false);
        progress.setValue(0);
        const EncoderWait wait = waitForEncoder(progress);
        if (wait == EncoderWait::Interrupted) {
            // The program is quitting: an incomplete file goes nowhere.
            progress.close();
            return false;
        }
        if (wait == EncoderWait::Failed) {
            progress.close();
            services_.dialogs->message(
                this,
                {kReminderTitle, QStringLiteral("GIF图片生成失败：") + state_.encoder.errorString(),
                 MsgButtons::Ok, MsgIcon::Warning});
            return false;
        }
        QString error;
        const bool saved = copyFileWhole(
            state_.encoder.path(), saveDialog_.fileName(), &error, [&](qint64 done, qint64 total) {
                // The range 0–900 tracks encoding and 900–1000 tracks copying: half a copy shows
                // 950, and a total of 0 shows 1000.
                progress.setValue(900 + static_cast<int>(total > 0 ? done * 100 / total : 100));
            });
        progress.close();
        // On a failed copy the loop asks for another place, while the encoder's file stays intact.
        if (saved) return true;
        services_.dialogs->message(this,
                                   {kReminderTitle,
                                    QStringLiteral("GIF图片保存失败：") + error +
                                        QStringLiteral("\r\n录制内容仍然保留，请另选保存位置。"),
                                    MsgButtons::Ok, MsgIcon::Warning});
    }
}

GifRecorderWindow::EncoderWait GifRecorderWindow::waitForEncoder(QProgressDialog& progress) {
    GifFrameWriter& encoder = state_.encoder;
    // qMax avoids dividing by zero when no frames were added; 45 of 90 frames written shows 450.
    const int total = qMax(1, encoder.framesAdded());
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        progress.setValue(encoder.framesWritten() * 900 / total);
        if (encoder.isDone()) loop.quit();
    });
    poll.start(20);
    // The loop also ends when the program quits (every event loop does).
    if (!encoder.isDone()) loop.exec();
    if (!encoder.isDone()) return EncoderWait::Interrupted;
    // An empty error string means the file is complete.
    return encoder.errorString().isEmpty() ? EncoderWait::Finished : EncoderWait::Failed;
}

void GifRecorderWindow::endRecording() {
    ui_.时钟1->stop();
    frameWanted_ = false;
    // endRecording, run on close and on destruction, drops the recording without saving it.
    state_.encoder.discard();
    state_.paused = 0;
    state_.dragging = 0;
}

void GifRecorderWindow::closeEvent(QCloseEvent* event) {
    // Closing is refused while a save runs, because its loops and dialogs still use this window.
    if (saving_) {
        event->ignore();
        return;
    }
    endRecording();
    QWidget::closeEvent(event);
}

}  // namespace quorvi
