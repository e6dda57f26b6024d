/*
 * Follows programme activations and the player's states to keep a channel of several sources
 * playing. activated takes the sources of an activated stream row and may jump straight to the
 * remembered source; playState turns stalls, stops and ends into failed, which steps round-robin
 * through the sources and, after a full round, waits on retry_ to start again from source 0,
 * giving up after kRounds rounds. play re-activates the channel through ProgrammeActivation with
 * switching_ set, so the activation it causes does not reset this state. SourceMemory keeps, per
 * channel key, the link that last reached Playing.
 */
#include "features/channels/SourceSwitcher.h"

#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QUrl>

#include "controls/mediaplayer/MediaPlayerStates.h"
#include "features/host/FeatureHost.h"
#include "playback/LocalFiles.h"
#include "playback/MediaPlayer.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "playback/Transport.h"
#include "sources/ChannelLoadOptions.h"
#include "sources/ChannelSources.h"

namespace quorvi {

SourceSwitcher::SourceSwitcher(FeatureHost& host, SourcesOfRow sourcesOf, QLineEdit* statusLabel,
                               QObject* parent)
    : QObject(parent), host_(host), sourcesOf_(std::move(sourcesOf)), statusLabel_(statusLabel) {
    // A stall that outlasts this single-shot timer counts as a failure of the current source.
    stall_.setSingleShot(true);
    stall_.setInterval(kStallMs);
    connect(&stall_, &QTimer::timeout, this, &SourceSwitcher::failed);
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    // After the pause a new round starts at source 0, not at the source that failed last; the
    // check covers sources cleared during the wait.
    connect(&retry_, &QTimer::timeout, this, [this] {
        if (!sources_.empty()) play(0);
    });
    Playback& playback = host_.playback();
    connect(&playback.activation(), &ProgrammeActivation::activated, this,
            [this](int section, const QString& name, const QString&, int row) {
                activated(section, name, row);
            });
    connect(&playback.mediaPlayer(), &MediaPlayer::playStateChange, this,
            &SourceSwitcher::playState);
    // A local file takes the video area from the channel.
    connect(&playback.localFiles(), &LocalFiles::opened, this, [this] {
        // With the sources cleared, playState and failed ignore the player's states for the local
        // file.
        sources_.clear();
        current_ = -1;
        stall_.stop();
        retry_.stop();
    });
    connect(&playback.transport(), &Transport::stopCommanded, this, [this] {
        // The stop the user asked for is not a failure: playState and failed ignore everything
        // until the next activation or play clears this flag.
        userStopped_ = true;
        stall_.stop();
        retry_.stop();
    });
    host_.addMenuEntries(HostMenu::Context, {{QStringLiteral("线路…"), [this] { showMenu(); }}});
}

void SourceSwitcher::activated(int section, const QString& name, int row) {
    // Skips the activation that play itself makes; otherwise it would reload the sources and reset
    // the counters in the middle of a switch.
    if (switching_) return;
    stall_.stop();
    retry_.stop();
    failurePending_ = false;
    userStopped_ = false;
    failedInRound_ = 0;
    rounds_ = 0;
    // Only rows of the stream TV section have sources; any other activation clears them, so the
    // switcher stays idle until the next channel with several sources.
    sources_ = section == ProgrammeActivation::StreamTv && row >= 0 ? sourcesOf_(row)
                                                                    : std::vector<Channel>{};
    current_ = sources_.empty() ? -1 : 0;
    name_ = name;
    if (sources_.empty()) return;
    // The source that played last time takes the place of the first at once.
    key_ = channelSourceKey(sources_.front());
    remembered_ = memory_.link(key_);
    // The search starts at index 1 because a remembered first source is already the one being
    // played; with no match, for example after the list changed, the first source simply keeps
    // playing.
    for (size_t i = 1; i < sources_.size(); ++i)
        if (sources_[i].link == remembered_) {
            play(int(i));
            return;
        }
}

void SourceSwitcher::playState(int state) {
    if (sources_.empty() || userStopped_) return;
    switch (state) {
        case PlayState::Playing:
        case PlayState::Paused:
        case PlayState::Ready:
            stall_.stop();
            // Only Playing counts as success: it resets both counters and remembers the link,
            // while Paused and Ready merely end the stall wait.
            if (state == PlayState::Playing) {
                failedInRound_ = 0;
                rounds_ = 0;
                const QString& link = sources_[size_t(current_)].link;
                if (link != remembered_) {
                    memory_.remember(key_, link);
                    remembered_ = link;
                }
            }
            break;
        case PlayState::Buffering:
        case PlayState::Transitioning:
        case PlayState::Waiting:
        case PlayState::Reconnecting:
            // The timer is not restarted for each further waiting state, so kStallMs counts from
            // the first state of an uninterrupted run of them.
            if (!stall_.isActive()) stall_.start();
            break;
        case PlayState::Stopped:
        case PlayState::MediaEnded:
            // Left for the event loop: the player is inside its own event.
            if (failurePending_) break;
            // The flag folds a Stopped followed by MediaEnded into one failure; play and activated
            // clear it, so a switch made before the queued call runs cancels that call.
            failurePending_ = true;
            QTimer::singleShot(0, this, [this] {
                if (!failurePending_) return;
                failed();
            });
            break;
        default:
            break;
    }
}

void SourceSwitcher::failed() {
    failurePending_ = false;
    stall_.stop();
    if (sources_.empty() || userStopped_) return;
    const int n = int(sources_.size());
    // With three sources and current 0: the first failure makes failedInRound_ 1 and plays 1, the
    // second makes it 2 and plays 2, the third makes it 3, which is not below 3, so the round is
    // over. The modulo wraps, so a round begun at remembered source 2 continues with 0.
    if (++failedInRound_ < n) {
        const int from = current_;
        const int next = (current_ + 1) % n;
        play(next);
        setStatus(QStringLiteral("线路 %1 中断，已切换到线路 %2").arg(from + 1).arg(next + 1));
        return;
    }
    failedInRound_ = 0;
    // With kRounds 3 the channel is retried after the first and second full rounds and given up
    // after the third, which also stops the player.
    if (++rounds_ >= kRounds) {
        setStatus(QStringLiteral("所有线路都无法播放"));
        host_.playback().transport().Stop();
        sources_.clear();
        current_ = -1;
        return;
    }
    // The interval is shown in whole seconds: 5000 ms reads as 5.
    setStatus(QStringLiteral("所有线路都无法播放，%1 秒后重试").arg(retry_.interval() / 1000));
    retry_.start();
}

void SourceSwitcher::play(int index) {
    if (index < 0 || index >= int(sources_.size())) return;
    current_ = index;
    const Channel& c = sources_[size_t(index)];
    // A switch after the user stopped playback is watched again, since the flag is cleared here.
    userStopped_ = false;
    failurePending_ = false;
    switching_ = true;
    // switching_ is set only around this call, so activated() ignores just an activation emitted
    // while activate runs.
    host_.playback().activation().activate(ProgrammeActivation::StreamTv, name_, c.link,
                                           loadOptionsFor(c));
    switching_ = false;
}

void SourceSwitcher::choose(int index) {
    if (index < 0 || index >= int(sources_.size())) return;
    // A choice made by hand cancels any pending retry and starts the counting afresh from the
    // chosen source.
    retry_.stop();
    failedInRound_ = 0;
    rounds_ = 0;
    play(index);
    setStatus(QStringLiteral("已切换到线路 %1").arg(index + 1));
}

void SourceSwitcher::showMenu() {
    if (sources_.empty()) {
        setStatus(QStringLiteral("正在播放的频道只有一条线路"));
        return;
    }
    QMenu menu(host_.window());
    for (size_t i = 0; i < sources_.size(); ++i) {
        // A link with no host gives an empty string, and the entry then shows only its number.
        const QString host = QUrl(sources_[i].link).host();
        QString text = QStringLiteral("线路 %1").arg(i + 1);
        if (int(i) == current_) text += QStringLiteral(" ✓");
        if (!host.isEmpty()) text += QStringLiteral("  ") + host;
        QAction* action = menu.addAction(text);
        // The index is captured by value; choose checks it against the sources as they are when
        // the entry is triggered.
        connect(action, &QAction::triggered, this, [this, i] { choose(int(i)); });
    }
    menu.exec(QCursor::pos());
}

void SourceSwitcher::setStatus(const QString& text) {
    // With no status label the text is dropped.
    if (statusLabel_) statusLabel_->setText(text);
}

}  // namespace quorvi
