/*
 * A media player control on a libmpv surface: it turns core events into play and open states
 * through happen(), reopens streams that broke off, and refuses addresses that are not network
 * links. epoch_ grows on every new load, close and stop, and happen() and its callers compare it
 * against a saved value to drop the rest of a sequence once a slot has started something else.
 * Core events count only while ownLoad() holds. restarted_, userPaused_ and waitingForPlay_ decide
 * in refreshPlayingState whether a loaded stream shows as buffering, ready, paused or playing.
 */
#include "controls/mediaplayer/MediaPlayerControl.h"

#include <cmath>
#include <utility>

#include "controls/MediaLinks.h"
#include "controls/mpv/MpvCore.h"
#include "controls/mpv/StreamNumbers.h"

namespace quorvi {

namespace {

// A stream that broke off while playing is opened again this many times,
// this long apart, before the control gives up and stops.
constexpr int kReconnectAttempts = 2;
// With two attempts, the first and second losses reconnect and the third stops the control.
constexpr int kReconnectDelayMs = 1500;

}  // namespace

QString formatPositionString(double seconds) {
    // 3725 seconds gives h 1, m 2, s 5, so "1:02:05"; 65 seconds gives "01:05" without hours.
    const qint64 s = saturatingCast<qint64>(streamSeconds(seconds));
    const qint64 h = s / 3600;
    const qint64 m = (s % 3600) / 60;
    const qint64 sec = s % 60;
    const QString mmss =
        QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(sec, 2, 10, QLatin1Char('0'));
    return h > 0 ? QString::number(h) + QLatin1Char(':') + mmss : mmss;
}

MediaPlayerControl::MediaPlayerControl(QWidget* host, const MpvOptions& options)
    : PlayerSurface(host, std::make_shared<MpvCore>(options)) {
    setObjectName(QStringLiteral("MediaPlayerControl"));
    // The stored volume and stretch setting are pushed into the new core.
    core_->setVolume(volume_);
    core_->setStretch(stretchToFit_);
    reconnectTimer_.setSingleShot(true);
    reconnectTimer_.setInterval(kReconnectDelayMs);
    connect(&reconnectTimer_, &QTimer::timeout, this, &MediaPlayerControl::reconnect);

    MpvCore* c = core_.get();
    connect(c, &MpvCore::fileStarted, this, [this] {
        if (ownLoad()) onFileStarted();
    });
    connect(c, &MpvCore::fileLoaded, this, [this] {
        if (ownLoad()) onFileLoaded();
    });
    connect(c, &MpvCore::fileEnded, this, [this](MpvCore::EndReason r, int) {
        if (ownLoad()) onFileEnded(static_cast<int>(r));
    });
    connect(c, &MpvCore::playbackRestarted, this, [this] {
        if (!ownLoad()) return;
        // Marks that playback of this load has begun; until then refreshPlayingState reports at
        // most buffering.
        restarted_ = true;
        refreshPlayingState();
    });
    connect(c, &MpvCore::pausedForCacheChanged, this, [this] {
        if (ownLoad()) refreshPlayingState();
    });
    // Not gated by ownLoad: it keeps the highest progress seen, which downloadProgress answers
    // once nothing is loaded.
    connect(c, &MpvCore::cacheChanged, this, [this] { downloadSeen_ = downloadProgress(); });
}

bool MediaPlayerControl::isNetwork() const {
    // With the own-list load option, only own-list links count as network.
    if (loadOptions_.value(QLatin1String(kOwnListOption)).toBool()) return isOwnListLink(url_);
    return isNetworkMediaLink(url_);
}

bool MediaPlayerControl::happen(PlayerHappening h) {
    // A slot may destroy the control or start another load; then the remaining events are dropped
    // and false tells the caller to stop too.
    const quint64 epoch = epoch_;
    QPointer<MediaPlayerControl> alive(this);
    for (const StateEvent& e : eventsFor(h)) {
        if (e.kind == StateEvent::Play) {
            if (playState_ == e.state) continue;
            playState_ = e.state;
            emit playStateChange(e.state);
        } else {
            if (openState_ == e.state) continue;
            openState_ = e.state;
            emit openStateChange(e.state);
        }
        // Each event emits only when it changes its state.
        if (!alive || epoch_ != epoch) return false;
    }
    return true;
}

void MediaPlayerControl::setUrl(const QString& address) {
    ++epoch_;
    reconnectTimer_.stop();
    reconnecting_ = false;
    reconnects_ = 0;
    url_ = address;
    // Options staged for the next load are used once and cleared.
    loadOptions_ = std::exchange(nextLoadOptions_, {});
    if (address.isEmpty()) {
        core_->stop();
        happen(PlayerHappening::Closed);
        return;
    }
    // Without autoStart the stream opens paused, waiting for play().
    waitingForPlay_ = !autoStart_;
    openCurrent();
}

void MediaPlayerControl::openCurrent() {
    // The epoch rises again here, so play() and reconnect paths also invalidate older sequences;
    // loadEpoch_ is set only for a load handed to the core.
    const quint64 epoch = ++epoch_;
    restarted_ = false;
    userPaused_ = false;
    downloadSeen_ = 0;
    const bool playable = isNetwork();
    if (playable) {
        // libmpv opens the stream on its own threads while the texts of the
        // change are painted; its events queue up until the sequence is over.
        loadEpoch_ = epoch;
        core_->setPaused(waitingForPlay_);
        core_->load(url_, loadOptions_);
    }
    // UrlSet is reported first; if a slot started another load, nothing more happens here.
    if (!happen(PlayerHappening::UrlSet)) return;
    if (!playable) {
        // Refused: only network streams are played.
        core_->stop();
        if (epoch_ == epoch) happen(PlayerHappening::Stopped);
    }
}

void MediaPlayerControl::close() {
    ++epoch_;
    loadOptions_.clear();
    reconnectTimer_.stop();
    reconnecting_ = false;
    url_.clear();
    core_->stop();
    // Closing a control that never had a state emits nothing.
    if (playState_ == PlayState::Undefined && openState_ == OpenState::Undefined) return;
    happen(PlayerHappening::Closed);
}

void MediaPlayerControl::play() {
    if (url_.isEmpty()) return;
    switch (playState_) {
        case PlayState::Paused:
        case PlayState::Ready:
        case PlayState::Playing:
        case PlayState::Buffering:
        case PlayState::Transitioning:
            userPaused_ = false;
            waitingForPlay_ = false;
            core_->setPaused(false);
            // From Paused or Ready the state goes to Playing only when the stream is loaded, has
            // restarted and is not waiting for cache; otherwise Buffering. From Playing, Buffering
            // or Transitioning it only unpauses.
            if (playState_ == PlayState::Paused || playState_ == PlayState::Ready) {
                if (core_->isLoaded() && restarted_ && !core_->pausedForCache())
                    happen(PlayerHappening::Playing);
                else
                    happen(PlayerHappening::Buffering);
            }
            break;
        // A reconnect is pending; its timer reloads the stream.
        case PlayState::Reconnecting:
            break;
        default:
            // Stopped, ended or never started: open the address again.
            reconnectTimer_.stop();
            reconnecting_ = false;
            reconnects_ = 0;
            waitingForPlay_ = false;
            openCurrent();
            break;
    }
}

void MediaPlayerControl::pause() {
    switch (playState_) {
        case PlayState::Playing:
        case PlayState::Buffering:
        case PlayState::Transitioning:
        case PlayState::Ready:
            userPaused_ = true;
            core_->setPaused(true);
            // During Transitioning only the core is paused; refreshPlayingState reports Paused
            // once playback restarts, since userPaused_ is set.
            if (playState_ != PlayState::Transitioning) happen(PlayerHappening::Paused);
            break;
        default:
            break;
    }
}

void MediaPlayerControl::stop() {
    // Nothing to stop, and no epoch change.
    if (playState_ == PlayState::Undefined || playState_ == PlayState::Stopped) return;
    ++epoch_;
    reconnectTimer_.stop();
    reconnecting_ = false;
    core_->stop();
    happen(PlayerHappening::Stopped);
}

double MediaPlayerControl::currentPosition() const {
    return core_->isLoaded() ? core_->timePos() : 0.0;
}

double MediaPlayerControl::duration() const {
    const double d = core_->isLoaded() ? core_->duration() : 0.0;
    // NaN, infinite or non-positive durations, as from a live stream, read as 0.
    return std::isfinite(d) && d > 0 ? d : 0.0;
}

void MediaPlayerControl::setCurrentPosition(double seconds) {
    // Negative times seek to 0; non-finite ones are ignored.
    if (core_->isLoaded() && std::isfinite(seconds)) core_->seek(qMax(0.0, seconds));
}

QString MediaPlayerControl::currentPositionString() const {
    return core_->isLoaded() ? formatPositionString(core_->timePos()) : QString();
}

void MediaPlayerControl::setVolume(int volume) {
    // Clamped and stored: 130 becomes 100.
    volume_ = qBound(0, volume, 100);
    core_->setVolume(volume_);
}

void MediaPlayerControl::setStretchToFit(bool on) {
    stretchToFit_ = on;
    core_->setStretch(on);
}

int MediaPlayerControl::bufferingProgress() const {
    switch (playState_) {
        case PlayState::Buffering:
            // Only while buffering is the core's percent shown; settled states report 100.
            return core_->isLoaded() ? qBound(0, core_->bufferingPercent(), 100) : 0;
        case PlayState::Playing:
        case PlayState::Paused:
        case PlayState::Ready:
            return 100;
        default:
            return 0;
    }
}

int MediaPlayerControl::downloadProgress() const {
    // Nothing loaded: the last progress seen in this load, 0 after openCurrent.
    if (!core_->isLoaded()) return downloadSeen_;
    int now = 0;
    if (core_->demuxerAtEof())
        now = 100;
    else if (core_->duration() > 0)
        now = qBound(0, saturatingCast<int>(core_->cacheEnd() * 100 / core_->duration()), 100);
    else
        now = bufferingProgress();  // a live stream has no end to fetch
    // Progress within a load never goes back.
    return qMax(now, downloadSeen_);
}

void MediaPlayerControl::refreshPlayingState() {
    if (!core_->isLoaded()) return;
    // Final states are not overwritten by late core events.
    if (playState_ == PlayState::Stopped || playState_ == PlayState::MediaEnded) return;
    if (core_->pausedForCache() || !restarted_) {
        // Buffering is shown only when the user has not paused, no play is awaited, and the stream
        // is starved or network.
        if (!userPaused_ && !waitingForPlay_ && (core_->pausedForCache() || isNetwork()))
            happen(PlayerHappening::Buffering);
        return;
    }
    if (waitingForPlay_)
        happen(PlayerHappening::ReadyToPlay);
    else if (userPaused_)
        happen(PlayerHappening::Paused);
    else {
        // Reaching playback restores the full reconnect budget.
        reconnects_ = 0;
        reconnecting_ = false;
        happen(PlayerHappening::Playing);
    }
}

void MediaPlayerControl::onFileStarted() {
    if (reconnecting_) return;  // the reconnect state stays until it plays again
    happen(isNetwork() ? PlayerHappening::NetworkFileStarted : PlayerHappening::FileStarted);
}

void MediaPlayerControl::onFileLoaded() {
    // During a reconnect FileLoaded is skipped, so the state stays as it was until
    // refreshPlayingState reports playing.
    if (!reconnecting_ && !happen(PlayerHappening::FileLoaded)) return;
    refreshPlayingState();
}

void MediaPlayerControl::onFileEnded(int reason) {
    switch (static_cast<MpvCore::EndReason>(reason)) {
        case MpvCore::EndReason::Eof: {
            // A live stream has no end: its end is a broken connection.
            if (isNetwork() && core_->duration() <= 0 && restarted_) {
                streamLost();
                return;
            }
            const quint64 epoch = epoch_;
            QPointer<MediaPlayerControl> alive(this);
            if (!happen(PlayerHappening::MediaEnded)) return;
            // Stopped follows MediaEnded only if the control survived, no new load began and the
            // state is still MediaEnded.
            if (alive && epoch_ == epoch && playState_ == PlayState::MediaEnded)
                happen(PlayerHappening::Stopped);
            return;
        }
        case MpvCore::EndReason::Error:
            // An error after playback began, or during a reconnect, is retried; one before the
            // first playback stops the control.
            if (restarted_ || reconnecting_) {
                streamLost();
                return;
            }
            happen(PlayerHappening::Stopped);
            return;
        default:
            return;  // our own stop or a replaced medium
    }
}

void MediaPlayerControl::streamLost() {
    if (reconnects_ >= kReconnectAttempts) {
        reconnecting_ = false;
        reconnects_ = 0;
        happen(PlayerHappening::Stopped);
        return;
    }
    ++reconnects_;
    reconnecting_ = true;
    // Cleared so the reopened stream reports buffering until it plays again.
    restarted_ = false;
    if (!happen(PlayerHappening::StreamLost)) return;
    reconnectTimer_.start();
}

void MediaPlayerControl::reconnect() {
    // Does nothing unless a reconnect is still wanted.
    if (!reconnecting_) return;
    // The reload keeps a pause the user asked for.
    core_->setPaused(userPaused_);
    core_->load(url_, loadOptions_);
}

}  // namespace quorvi
