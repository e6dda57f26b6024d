#include "controls/modules/p2p/P2pPlayer.h"

#include <cmath>

#include "controls/MediaLinks.h"
#include "controls/mpv/MpvCore.h"
#include "controls/mpv/StreamNumbers.h"

namespace quorvi {

namespace {

int truncated(double v) {
    return saturatingCast<int>(v);
}

}  // namespace

P2pPlayer::P2pPlayer(QWidget* host, const MpvOptions& options)
    : PlayerSurface(host, std::make_shared<MpvCore>(options)) {
    setObjectName(QStringLiteral("P2pPlayer"));
    core_->setVolume(volume_);
    core_->setStretch(false);
    MpvCore* c = core_.get();
    connect(c, &MpvCore::fileStarted, this, [this] {
        restarted_ = false;
        downSeen_ = 0;
    });
    connect(c, &MpvCore::playbackRestarted, this, [this] { restarted_ = true; });
    connect(c, &MpvCore::cacheChanged, this, [this] { downSeen_ = downPercent(); });
    connect(c, &MpvCore::fileEnded, this, [this](MpvCore::EndReason reason, int) {
        if (reason == MpvCore::EndReason::Eof || reason == MpvCore::EndReason::Error) {
            active_ = false;
        }
    });
}

bool P2pPlayer::isLocal() const {
    return openedLocal_;
}

void P2pPlayer::play() {
    if (active_ && openedUrl_ == url_ && openedLocal_ == localFile_) {
        userPaused_ = false;
        core_->setPaused(false);
        return;
    }
    openedUrl_ = url_;
    openedLocal_ = localFile_ && isLocalMediaFile(url_);
    userPaused_ = false;
    restarted_ = false;
    downSeen_ = 0;
    if (!isNetworkMediaLink(url_) && !openedLocal_) {
        // Nothing playable: stays stopped.
        core_->stop();
        active_ = false;
        return;
    }
    active_ = true;
    core_->setPaused(false);
    core_->load(url_);
}

void P2pPlayer::pauseFilm() {
    if (!active_) return;
    userPaused_ = true;
    core_->setPaused(true);
}

void P2pPlayer::stopFilm() {
    active_ = false;
    userPaused_ = false;
    core_->stop();
}

int P2pPlayer::playState() const {
    if (!active_) return 0;
    if (!core_->isLoaded()) return 1;
    if (userPaused_) return 2;
    if (core_->pausedForCache()) return 4;
    if (!restarted_) return 1;
    return 3;
}

int P2pPlayer::currentPos() const {
    return active_ ? truncated(core_->timePos()) : 0;
}

void P2pPlayer::setCurrentPos(int seconds) {
    if (active_ && core_->isLoaded()) core_->seek(qMax(0, seconds));
}

int P2pPlayer::duration() const {
    return active_ ? truncated(core_->duration()) : 0;
}

void P2pPlayer::setVolume(int volume) {
    volume_ = qBound(0, volume, 100);
    core_->setVolume(volume_);
}

int P2pPlayer::downPercent() const {
    if (!active_ || !core_->isLoaded()) return downSeen_;
    int now = 0;
    if (isLocal() || core_->demuxerAtEof())
        now = 100;
    else if (core_->duration() > 0)
        now = qBound(0, truncated(core_->cacheEnd() * 100 / core_->duration()), 100);
    return qMax(now, downSeen_);
}

int P2pPlayer::bufferPercent() const {
    switch (playState()) {
        case 4:
            return qBound(0, core_->bufferingPercent(), 100);
        case 2:
        case 3:
            return 100;
        default:
            return 0;
    }
}

int P2pPlayer::rate() const {
    return active_ ? truncated(core_->inputRate() / 1024) : 0;
}

QString P2pPlayer::mainInfo() const {
    if (!active_ || !core_->isLoaded()) return {};
    return QStringLiteral("%1|%2×%3|%4")
        .arg(core_->mediaTitle())
        .arg(core_->videoWidth())
        .arg(core_->videoHeight())
        .arg(duration());
}

}  // namespace quorvi
