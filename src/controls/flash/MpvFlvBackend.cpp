#include "controls/flash/MpvFlvBackend.h"

#include <QTimer>

#include "controls/MediaLinks.h"
#include "controls/flash/FlashComponent.h"
#include "controls/mpv/MpvCore.h"
#include "controls/mpv/PlayerSurface.h"
#include "controls/mpv/StreamNumbers.h"

namespace quorvi {

MpvFlvBackend::MpvFlvBackend(std::shared_ptr<MpvCore> core, QObject* parent)
    : QObject(parent), core_(std::move(core)) {
    MpvCore* c = core_.get();
    connect(c, &MpvCore::fileLoaded, this, [this] { status("NetStream.Play.Start"); });
    connect(c, &MpvCore::playbackRestarted, this, [this] {
        if (!streamEnded_) status("NetStream.Buffer.Full");
    });
    connect(c, &MpvCore::pausedForCacheChanged, this, [this](bool waiting) {
        if (!streamEnded_) status(waiting ? "NetStream.Buffer.Empty" : "NetStream.Buffer.Full");
    });
    connect(c, &MpvCore::seekStarted, this, [this] { status("NetStream.Seek.Notify"); });
    connect(c, &MpvCore::timePosChanged, this, [this](double s) {
        if (movie_) movie_->onTime(s);
    });
    connect(c, &MpvCore::durationChanged, this, [this](double s) {
        if (movie_ && s > 0) movie_->onDuration(s);
    });
    connect(c, &MpvCore::cacheChanged, this, [this] { reportBytes(); });
    connect(c, &MpvCore::fileEnded, this, [this](MpvCore::EndReason reason, int) {
        if (reason == MpvCore::EndReason::Eof || reason == MpvCore::EndReason::Error)
            streamEnded_ = true;
        if (reason == MpvCore::EndReason::Eof) {
            // A stream that played to its end stands at its full length. Its
            // buffer is flushed only now, when playback has used up the data:
            // a fully fetched stream that is still playing reports that it
            // plays, not that it is loading.
            if (movie_ && core_->duration() > 0) movie_->onTime(core_->duration());
            status("NetStream.Buffer.Flush");
            status("NetStream.Play.Stop");
        } else if (reason == MpvCore::EndReason::Error) {
            status("NetStream.Play.StreamNotFound");
        }
    });
}

void MpvFlvBackend::status(const char* code) {
    if (movie_ && streamOpen_) movie_->onStatus(QString::fromLatin1(code));
}

void MpvFlvBackend::reportBytes() {
    if (!movie_) return;
    // The fetched part of the stream against its whole, in milliseconds of media.
    const auto total = saturatingCast<qint64>(streamSeconds(core_->duration()) * 1000);
    const auto loaded = core_->demuxerAtEof()
                            ? total
                            : saturatingCast<qint64>(streamSeconds(core_->cacheEnd()) * 1000);
    movie_->onBytes(std::min(loaded, total), total);
}

void MpvFlvBackend::open(const QString& link) {
    streamOpen_ = true;
    streamEnded_ = false;
    if (!isNetworkMediaLink(link)) {
        // Only network streams are played; anything else is a stream that is not there.
        core_->stop();
        QTimer::singleShot(0, this, [this] { status("NetStream.Play.StreamNotFound"); });
        return;
    }
    core_->load(link);
}

void MpvFlvBackend::pause() {
    core_->setPaused(true);
}
void MpvFlvBackend::resume() {
    core_->setPaused(false);
}
void MpvFlvBackend::close() {
    streamOpen_ = false;
    core_->stop();
}

void MpvFlvBackend::seek(double seconds) {
    const double total = core_->duration();
    if (seconds < 0 || (total > 0 && seconds > total)) {
        status("NetStream.Seek.InvalidTime");
        return;
    }
    core_->seek(seconds);
}

void MpvFlvBackend::setVolume(int volume) {
    core_->setVolume(volume);
}

void MpvFlvBackend::setBufferTime(double seconds) {
    core_->setBufferTime(seconds);
}

void MpvFlvBackend::setSmoothing(bool on) {
    core_->setSmoothing(on);
}

FlvStage makeMpvFlvStage(QWidget* stage) {
    auto core = std::make_shared<MpvCore>();
    auto* surface = new PlayerSurface(stage, core);
    return FlvStage{surface, std::make_unique<MpvFlvBackend>(core)};
}

}  // namespace quorvi
