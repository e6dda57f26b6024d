#pragma once
#include <QOpenGLWidget>
#include <QTimer>
#include <atomic>
#include <memory>

struct mpv_render_context;

namespace quorvi {

class MpvCore;

// The picture of one player core, drawn through libmpv's render API into
// this widget. The widget may be parked at 0 x 0 or covered: frames that
// cannot be painted are consumed without drawing, so playback never waits
// for the screen.
class MpvVideoWidget : public QOpenGLWidget {
    Q_OBJECT
  public:
    MpvVideoWidget(std::shared_ptr<MpvCore> core, QWidget* parent = nullptr);
    ~MpvVideoWidget() override;

    // True once libmpv has a render context to draw into.
    bool hasRenderContext() const { return render_ != nullptr; }

  protected:
    void initializeGL() override;
    void paintGL() override;

  private:
    static void onUpdate(void* self);
    void frameReady();
    void skipPendingFrame();
    void freeRenderContext();

    std::shared_ptr<MpvCore> core_;
    mpv_render_context* render_ = nullptr;
    std::atomic<bool> updateQueued_{false};
    bool framePending_ = false;
    QTimer skipTimer_;
    QMetaObject::Connection contextGone_;
};

}  // namespace quorvi
