/*
 * Shows one MpvCore's video through libmpv's OpenGL render API inside a QOpenGLWidget.
 * initializeGL creates the render context on the widget's GL context and registers onUpdate, which
 * libmpv may call from its own threads; onUpdate posts frameReady to the widget's thread.
 * frameReady either schedules a paint or, when the widget cannot paint, has libmpv consume the
 * frame without drawing, and a single-shot timer does the same for a scheduled paint that never
 * comes. The render context is freed before its GL context goes away, whichever of the widget and
 * the context goes first.
 */
#include "controls/mpv/MpvVideoWidget.h"

#include <mpv/render_gl.h>

#include <QGuiApplication>
#include <QOpenGLContext>

#include "controls/mpv/MpvCore.h"

namespace quorvi {

namespace {

void* procAddress(void*, const char* name) {
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    // Null when no context is current, so libmpv sees a missing function instead of a call through
    // a dangling context.
    return gl ? reinterpret_cast<void*>(gl->getProcAddress(name)) : nullptr;
}

// A frame that is not painted within this time is consumed without drawing
// (parked, covered or minimised widget).
constexpr int kSkipAfterMs = 60;

}  // namespace

MpvVideoWidget::MpvVideoWidget(std::shared_ptr<MpvCore> core, QWidget* parent)
    : QOpenGLWidget(parent), core_(std::move(core)) {
    skipTimer_.setSingleShot(true);
    skipTimer_.setInterval(kSkipAfterMs);
    connect(&skipTimer_, &QTimer::timeout, this, &MpvVideoWidget::skipPendingFrame);
}

MpvVideoWidget::~MpvVideoWidget() {
    // The GL context outlives this part of the object: it must not call back.
    disconnect(contextGone_);
    freeRenderContext();
}

void MpvVideoWidget::initializeGL() {
    // initializeGL can run again when the widget gets a new GL context; the old render context is
    // freed first, so at most one exists.
    freeRenderContext();
    if (!core_ || !core_->isValid()) return;
    mpv_opengl_init_params gl{&procAddress, nullptr};
    // Advanced control stays off: with it, property reads from this thread
    // could wait for the renderer for good.
    int advanced = 0;
    // Hardware decoding hands frames to OpenGL through the X display
    // (VA-API, VDPAU interop); without one libmpv decodes in software.
    void* x11Display = nullptr;
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        x11Display = x11->display();
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {x11Display ? MPV_RENDER_PARAM_X11_DISPLAY : MPV_RENDER_PARAM_INVALID, x11Display},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    // On failure nothing is registered; the widget stays black and hasRenderContext() reports
    // false.
    if (mpv_render_context_create(&render_, core_->handle(), params) < 0) {
        render_ = nullptr;
        return;
    }
    mpv_render_context_set_update_callback(render_, &MpvVideoWidget::onUpdate, this);
    disconnect(contextGone_);
    // A direct connection runs while the context still exists, so freeRenderContext can make it
    // current and free libmpv's GL objects in it.
    contextGone_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                           &MpvVideoWidget::freeRenderContext, Qt::DirectConnection);
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
        // Tells libmpv that a drawn frame reached the screen, which it uses for its frame timing.
        if (render_) mpv_render_context_report_swap(render_);
    });
}

void MpvVideoWidget::freeRenderContext() {
    if (!render_) return;
    // libmpv frees GL objects, so the widget's context must be current; the callback is cleared
    // first so no onUpdate is posted for the freed context.
    makeCurrent();
    mpv_render_context_set_update_callback(render_, nullptr, nullptr);
    mpv_render_context_free(render_);
    render_ = nullptr;
    doneCurrent();
}

void MpvVideoWidget::onUpdate(void* self) {
    auto* w = static_cast<MpvVideoWidget*>(self);
    // Coalesces callbacks: while one frameReady is queued, further ones post nothing, so three
    // updates before the event loop runs give one frameReady.
    if (w->updateQueued_.exchange(true)) return;
    QMetaObject::invokeMethod(
        w, [w] { w->frameReady(); }, Qt::QueuedConnection);
}

void MpvVideoWidget::frameReady() {
    // Cleared before reading the update flags, so a callback arriving during this call queues a
    // fresh frameReady instead of being lost.
    updateQueued_ = false;
    if (!render_) return;
    if (!(mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME)) return;
    framePending_ = true;
    // A hidden or zero-sized widget would never paint, so its frame is consumed at once rather
    // than holding libmpv's playback back.
    if (isVisible() && width() > 0 && height() > 0) {
        update();
        // Restarted for each frame; if paintGL does not run within kSkipAfterMs (covered or
        // minimised widget), the timer consumes the frame.
        skipTimer_.start();
    } else {
        skipPendingFrame();
    }
}

void MpvVideoWidget::skipPendingFrame() {
    if (!render_ || !framePending_) return;
    framePending_ = false;
    makeCurrent();
    // A 1 x 1 target is enough because SKIP_RENDERING makes libmpv advance past the frame without
    // drawing it.
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()), 1, 1, 0};
    int skip = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(render_, params);
    doneCurrent();
}

void MpvVideoWidget::paintGL() {
    if (!render_) return;
    framePending_ = false;
    skipTimer_.stop();
    const qreal ratio = devicePixelRatioF();
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()),
                       static_cast<int>(width() * ratio), static_cast<int>(height() * ratio), 0};
    // The widget's framebuffer has its origin at the bottom, so libmpv is asked to draw upside
    // down relative to its default.
    int flipY = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(render_, params);
}

}  // namespace quorvi
