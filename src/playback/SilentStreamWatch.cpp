#include "playback/SilentStreamWatch.h"

#include <QLineEdit>

#include "controls/Dispatch.h"
#include "controls/MediaLinks.h"
#include "controls/mediaplayer/MediaPlayerStates.h"
#include "playback/MediaPlayer.h"
#include "playback/ProgrammeActivation.h"
#include "playback/TimerInterval.h"

namespace quorvi {

SilentStreamWatch::SilentStreamWatch(MediaPlayer& media, QLineEdit* statusLabel, QObject* parent)
    : QObject(parent), media_(media), statusLabel_(statusLabel) {
    timer_.setSingleShot(true);
    timer_.setInterval(kDefaultLimitMs);
    connect(&timer_, &QTimer::timeout, this, &SilentStreamWatch::silent);
    connect(&media_, &MediaPlayer::playStateChange, this, &SilentStreamWatch::playStateChanged);
}

namespace {

// The player waits for its stream.
bool waiting(int state) {
    return state == PlayState::Buffering || state == PlayState::Waiting ||
           state == PlayState::Transitioning || state == PlayState::Reconnecting;
}

}  // namespace

void SilentStreamWatch::activated(int section, const QString&, const QString& link, int) {
    link_ = section == ProgrammeActivation::StreamTv && isDatagramLink(link) ? link : QString();
    // A refused link has stopped the player already.
    if (!link_.isEmpty() && waiting(media_.playState()))
        timer_.start();
    else
        timer_.stop();
}

void SilentStreamWatch::playStateChanged(int state) {
    if (!waiting(state)) {
        timer_.stop();  // it plays, or the user or the player ended it
        return;
    }
    // A watched channel that stops sending while it plays waits again.
    if (!link_.isEmpty() && !timer_.isActive() && media_.url() == link_) timer_.start();
}

void SilentStreamWatch::silent() {
    dispatchCall(media_.controls(), QStringLiteral("stop"));
    const int seconds = (timer_.interval() + 999) / 1000;
    if (statusLabel_)
        writeAndShow(statusLabel_,
                     QStringLiteral(" 频道 %1 秒没有收到数据，已停止播放").arg(seconds));
}

}  // namespace quorvi
