#pragma once
#include <QWidget>
#include <memory>

class QProgressDialog;

#include "platform/CommonDialog.h"
#include "platform/ScreenGrabber.h"
#include "tools/GifRecorderState.h"
#include "tools/GifRecorderUi.h"

namespace quorvi {

struct Services;

// Records the whole screen, or an area chosen on AreaSelectWindow, as an
// animated GIF; F11 pauses and resumes; "停止并保存" writes the file. When F11
// cannot be grabbed the hint says so and the buttons do the work.
class GifRecorderWindow : public QWidget {
    Q_OBJECT
  public:
    // Every frame is shown for this long, in hundredths of a second.
    static constexpr int kFrameDelayCs = 80;
    // F11 as a Windows virtual-key code.
    static constexpr int kHotkeyF11 = 0x7a;

    GifRecorderWindow(Services& services, GifRecorderState& state, QWidget* parent = nullptr);
    ~GifRecorderWindow() override;

    const GifRecorderUi& ui() const { return ui_; }
    const ScreenGrabber& grabber() const { return *grabber_; }
    CommonDialog& saveDialog() { return saveDialog_; }

    // Handlers of the design's events (public so tests can run a tick directly).
    void onWholeScreen();
    void onArea();
    void onStopAndSave();
    void onHotkey(int id);
    // A tick starts a grab of the screen (off the window's thread where the
    // display allows it); a tick that finds the last grab still running is
    // counted in 丢帧. The frame goes to the encoder when the grab is done.
    void onCaptureTick();

    // The text of `组合框1` read as a number, truncated toward zero; 0 when it
    // does not start with a number.
    static int readInterval(const QString& text);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    bool startRecording();
    void endRecording();
    bool saveRecording();
    // How the wait for the encoder ended: the file is complete, the encoder
    // failed, or the program is quitting (the file is incomplete).
    enum class EncoderWait { Finished, Failed, Interrupted };
    EncoderWait waitForEncoder(QProgressDialog& progress);
    void setRecordingButtons(bool recording);
    // `标签1` with `hint`, and a note when F11 cannot be used or the session
    // is Wayland's.
    void showHint(const QString& hint);
    void showDroppedFrames();
    void countDroppedFrame();
    void onFrameGrabbed(const QImage& frame);
    // Lets a grab still running when the recording stops bring its frame in
    // (the window keeps handling events meanwhile).
    void waitForGrab();

    Services& services_;
    GifRecorderState& state_;
    GifRecorderUi ui_;
    CommonDialog saveDialog_;  // `通用对话框1`
    QSize canvasSize_;
    std::unique_ptr<ScreenGrabber> grabber_;
    // The grab in flight was started by a tick of this recording while it
    // was not paused: its frame belongs in the file.
    bool frameWanted_ = false;
    bool saving_ = false;
};

}  // namespace quorvi
