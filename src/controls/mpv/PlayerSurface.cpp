/*
 * Wraps one MpvCore in a black widget that follows its host's size through an event filter and
 * exposes the core to owners by name, through Qt signals, a property and invokable methods. Many
 * distinct core notifications fold into playerChanged, while track and recording signals pass
 * through unchanged. The optional MpvVideoWidget is a child sized in resizeEvent and deleted in
 * the destructor while this surface still holds its shared reference to the core.
 */
#include "controls/mpv/PlayerSurface.h"

#include <QEvent>
#include <QResizeEvent>

#include "controls/mpv/MpvCore.h"
#include "controls/mpv/MpvVideoWidget.h"

namespace quorvi {

PlayerSurface::PlayerSurface(QWidget* host, std::shared_ptr<MpvCore> core)
    : QWidget(host), core_(std::move(core)) {
    // The black window colour is what shows wherever no picture is drawn, such as for audio or
    // before the first frame.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    // Without video output or a usable core, video_ stays null and videoWidget() returns null.
    if (core_->options().video && core_->isValid()) video_ = new MpvVideoWidget(core_, this);
    if (host) {
        host->installEventFilter(this);
        // Initial fit to the host; later host resizes arrive through eventFilter.
        setGeometry(host->rect());
    }
    MpvCore* c = core_.get();
    // All of these feed playerChanged, so the owner re-reads whatever it shows of the player.
    for (auto changed : {&MpvCore::fileStarted, &MpvCore::fileLoaded, &MpvCore::playbackRestarted})
        connect(c, changed, this, &PlayerSurface::playerChanged);
    connect(c, &MpvCore::fileEnded, this, &PlayerSurface::playerChanged);
    connect(c, &MpvCore::pauseChanged, this, &PlayerSurface::playerChanged);
    connect(c, &MpvCore::pausedForCacheChanged, this, &PlayerSurface::playerChanged);
    connect(c, &MpvCore::durationChanged, this, &PlayerSurface::playerChanged);
    connect(c, &MpvCore::streamRecordBroken, this, &PlayerSurface::streamRecordBroken);
    connect(c, &MpvCore::streamRecordClosed, this, &PlayerSurface::streamRecordClosed);
    connect(c, &MpvCore::tracksChanged, this, &PlayerSurface::tracksChanged);
}

QVariantList PlayerSurface::trackList() const {
    return tracksToVariant(core_->tracks());
}

bool PlayerSurface::selectTrack(const QString& kind, int id) {
    MediaTrack::Kind k;
    // Id 0 passes and turns the kind off; a negative id or unknown kind name gives false without
    // touching the core.
    if (!trackKindFromName(kind, k) || id < 0) return false;
    core_->selectTrack(k, id);
    return true;
}

bool PlayerSurface::addSubtitleFile(const QString& path) {
    return core_->addSubtitleFile(path);
}

void PlayerSurface::setAudioFilter(const QString& chain) {
    core_->setAudioFilter(chain);
}

QString PlayerSurface::audioFilter() const {
    return core_->audioFilter();
}

void PlayerSurface::setPictureShape(int shape) {
    // Numbers outside the PictureShape range are stored as Auto.
    core_->setPictureShape(pictureShapeFromInt(shape));
}

int PlayerSurface::pictureShape() const {
    return int(core_->pictureShape());
}

void PlayerSurface::setStreamRecord(const QString& path) {
    core_->setStreamRecord(path);
}

QString PlayerSurface::streamRecord() const {
    return core_->streamRecord();
}

bool PlayerSurface::mediumLoaded() const {
    return core_->isLoaded();
}

bool PlayerSurface::hasPicture() const {
    // Before a medium is loaded this is false whatever videoWidth() reports.
    return core_->isLoaded() && core_->videoWidth() > 0;
}

PlayerSurface::~PlayerSurface() {
    // The render context goes before the core it belongs to.
    core_->disconnect(this);
    delete video_;
}

bool PlayerSurface::eventFilter(QObject* watched, QEvent* event) {
    // Only the parent's resizes matter; the surface always sits at the parent's top-left corner.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
    return QWidget::eventFilter(watched, event);
}

void PlayerSurface::resizeEvent(QResizeEvent* event) {
    // The render widget never shrinks to nothing (a parked surface clips it
    // away instead): an OpenGL widget brought back from 0 x 0 is not shown
    // again by the window's compositor.
    if (video_)
        video_->setGeometry(0, 0, qMax(1, event->size().width()), qMax(1, event->size().height()));
    QWidget::resizeEvent(event);
}

}  // namespace quorvi
