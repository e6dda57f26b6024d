/*
 * Grabs an area of the screen inline on the calling thread or, for X11, on a worker thread fed one
 * request at a time through request_ under mutex_. busy_ is set when a grab starts and cleared on
 * the owner's thread just before grabbed, so grabs never overlap; worker results return through a
 * queued call.
 */
#include "platform/ScreenGrabber.h"

#include "platform/Screen.h"

namespace quorvi {

namespace {

// Normalising lets an area dragged up or left, like QRect(100,100,-50,-50), be grabbed as 50×50 at
// (50,50).
QImage grabHere(const Screen& screen, const QRect& area, const ScreenGrabber::Finish& finish) {
    const QImage picture = screen.grabArea(area.normalized());
    const QPoint pointer = screen.pointerPos();
    return finish ? finish(picture, pointer) : picture;
}

}  // namespace

std::unique_ptr<ScreenGrabber> Screen::makeGrabber() const {
    return std::make_unique<InlineScreenGrabber>(*this);
}

InlineScreenGrabber::InlineScreenGrabber(const Screen& screen, QObject* parent)
    : ScreenGrabber(parent), screen_(screen) {}

bool InlineScreenGrabber::grab(const QRect& area, Finish finish) {
    if (busy_) return false;
    busy_ = true;
    const QImage frame = grabHere(screen_, area, finish);
    // Cleared before emitting, so a slot on grabbed can start the next grab.
    busy_ = false;
    emit grabbed(frame);
    return true;
}

X11ScreenGrabber::X11ScreenGrabber(QByteArray display, QPoint origin, const Screen& fallback,
                                   QObject* parent)
    : ScreenGrabber(parent), display_(std::move(display)), origin_(origin), fallback_(fallback) {}

X11ScreenGrabber::~X11ScreenGrabber() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool X11ScreenGrabber::grab(const QRect& area, Finish finish) {
    if (busy_) return false;
    busy_ = true;
    if (fallingBack_) {
        const QImage frame = grabHere(fallback_, area, finish);
        busy_ = false;
        emit grabbed(frame);
        return true;
    }
    {
        std::lock_guard lock(mutex_);
        request_ = Request{area, std::move(finish)};
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    wake_.notify_one();
    return true;
}

void X11ScreenGrabber::deliver(const QImage& frame, bool unsupported, const Request& request) {
    // Runs on the worker: the rest is the owner's.
    QMetaObject::invokeMethod(
        this,
        [this, frame, unsupported, request] {
            QImage result = frame;
            // The grab that found the unsupported format is redone here with the fallback, so it
            // still yields a frame.
            if (unsupported) {
                fallingBack_ = true;
                result = grabHere(fallback_, request.area, request.finish);
            }
            busy_ = false;
            emit grabbed(result);
        },
        Qt::QueuedConnection);
}

}  // namespace quorvi
