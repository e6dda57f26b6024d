#pragma once
#include <QPointer>
#include <QWidget>
#include <memory>

#include "tools/GifRecorderState.h"
#include "tools/GifRecorderWindow.h"

namespace quorvi {

struct Services;

// The GIF recorder as the main window reaches it (menu entry "GIF图片录制"):
// the entry prompt, then GifRecorderWindow. Holds the recorder's
// program-wide state for the whole run.
class GifRecorderTool {
  public:
    GifRecorderTool(Services& services, QWidget* owner);
    ~GifRecorderTool();

    // The entry prompt; "是" opens (or raises) the recorder window.
    void open();

    GifRecorderWindow* window() const { return window_; }
    GifRecorderState& state() { return state_; }

  private:
    Services& services_;
    QWidget* owner_;
    GifRecorderState state_;
    QPointer<GifRecorderWindow> window_;
};

inline const QString kGifEntryPrompt = QStringLiteral(
    "本功能只可录制GIF动态图片\r\n视频录制功能后期开放。\r\n谢谢大家多多支持\r\n是||进入录制\r\n否|"
    "|退出"
    "录制");

}  // namespace quorvi
