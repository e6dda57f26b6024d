/*
 * Keeps the status label, time label and seek bar in step with two engines. The media player's
 * open and play events and its three timers write its texts, while the FLV engine's state poll and
 * time timer write the FLV texts. refreshFlv decides from the FLV state which FLV timers run. It
 * is reached from label edits, the checkbox, the HD list's model and selection, and the FLV
 * control's stateChange. writeMediaStatus remembers what it wrote, so a later name change in the
 * stream list rewrites the text only while that text is still on show.
 */
#include "playback/StatusDisplay.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include "controls/MediaLinks.h"
#include "playback/FlvPlayer.h"
#include "playback/MediaPlayer.h"
#include "playback/ProgrammeActivation.h"
#include "playback/StatusTexts.h"
#include "playback/TimerInterval.h"

namespace quorvi {

StatusDisplay::StatusDisplay(const PlaybackUnits& units, FlvPlayer& flv, MediaPlayer& media,
                             QObject* parent)
    : QObject(parent), units_(units), flv_(flv), media_(media) {
    connect(&media_, &MediaPlayer::openStateChange, this, &StatusDisplay::onOpenState);
    // The signal's argument is dropped; onPlayState reads the state back from the player.
    connect(&media_, &MediaPlayer::playStateChange, this, [this] { onPlayState(); });
    connect(units_.流媒体实时时钟, &QTimer::timeout, this, &StatusDisplay::positionTick);
    connect(units_.流媒体缓冲时钟, &QTimer::timeout, this, &StatusDisplay::bufferingTick);
    connect(units_.流媒体播放时钟, &QTimer::timeout, this, &StatusDisplay::fiveSecondTick);
    connect(units_.当前播放状态, &QTimer::timeout, this, &StatusDisplay::flvStateTick);
    connect(units_.实时时钟, &QTimer::timeout, this, &StatusDisplay::flvTimeTick);
    connect(units_.选择框1, &QCheckBox::toggled, this, &StatusDisplay::onFlvEngineEvent);
    // While the FLV engine is chosen its texts stay on show: a text another
    // handler writes over them while its timers rest is written back at once,
    // as a running timer would do at its next tick.
    const auto written = [this] {
        // Only while the poll timer rests, because a running poll rewrites the text itself within
        // 10 ms.
        if (units_.选择框1->isChecked() && !units_.当前播放状态->isActive()) refreshFlv();
    };
    connect(units_.状态标签, &QLineEdit::textChanged, this, written);
    connect(units_.时间标签, &QLineEdit::textChanged, this, written);
    watchHdList();
    if (units_.节目列表框流媒体 && units_.节目列表框流媒体->model())
        connect(units_.节目列表框流媒体->model(), &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                    // An empty roles list means any role may have changed, so it triggers the
                    // rewrite too.
                    if (roles.isEmpty() || roles.contains(kStatusNameRole)) mediaNamesChanged();
                });
    // Nothing for the FLV timers to do until the FLV engine is chosen.
    units_.当前播放状态->stop();
    units_.实时时钟->stop();
}

void StatusDisplay::watchFlvEngine(QObject* control) {
    // A control without the signal is ignored rather than given a failing string-based connect.
    // UniqueConnection keeps repeated calls from connecting the slot twice.
    if (!control || control->metaObject()->indexOfSignal("stateChange()") < 0) return;
    connect(control, SIGNAL(stateChange()), this, SLOT(onFlvEngineEvent()), Qt::UniqueConnection);
}

void StatusDisplay::watchHdList() {
    QTreeView* list = units_.节目列表框;
    if (!list) return;
    QAbstractItemModel* model = list->model();
    // The stored QPointer turns null when the old model is destroyed, so a replaced or deleted
    // model is picked up on the next call.
    if (model != watchedModel_) {
        if (watchedModel_) disconnect(watchedModel_, nullptr, this, nullptr);
        watchedModel_ = model;
        if (model) {
            const auto changed = [this] { onFlvEngineEvent(); };
            connect(model, &QAbstractItemModel::modelReset, this, changed);
            connect(model, &QAbstractItemModel::layoutChanged, this, changed);
            connect(model, &QAbstractItemModel::rowsInserted, this, changed);
            connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
            connect(model, &QAbstractItemModel::rowsMoved, this, changed);
            connect(model, &QAbstractItemModel::dataChanged, this, changed);
        }
    }
    QItemSelectionModel* selection = list->selectionModel();
    if (selection != watchedSelection_) {
        if (watchedSelection_) disconnect(watchedSelection_, nullptr, this, nullptr);
        watchedSelection_ = selection;
        if (selection)
            connect(selection, &QItemSelectionModel::currentRowChanged, this,
                    &StatusDisplay::onFlvEngineEvent);
    }
}

void StatusDisplay::onFlvEngineEvent() {
    // Re-attaches first, so a model or selection set since the last event is watched from now on.
    watchHdList();
    refreshFlv();
}

void StatusDisplay::refreshFlv() {
    // Blocks re-entry, because setText on either label fires textChanged, whose handler calls
    // refreshFlv again.
    if (refreshing_) return;
    const QScopedValueRollback<bool> guard(refreshing_, true);
    if (!units_.选择框1->isChecked()) {
        units_.当前播放状态->stop();
        units_.实时时钟->stop();
        return;
    }
    const FlvState state = flv_.GetState();
    // The enum value indexes the FLV prefix table; a value outside it gives an empty prefix.
    const QString text =
        flvStatePrefix(static_cast<int>(state)) + currentProgrammeName(units_.节目列表框);
    // The same text again would only be painted again.
    if (units_.状态标签->text() != text) units_.状态标签->setText(text);
    const bool live =
        state == FlvState::Playing || state == FlvState::Buffering || state == FlvState::Loading;
    if (!live) {
        units_.当前播放状态->stop();
    } else if (!units_.当前播放状态->isActive()) {
        // Not restarted while active, since start() would reset the countdown at every event.
        units_.当前播放状态->start(10);
    }
    if (state == FlvState::Stopped) {
        // The time a stopped stream shows no longer moves: written once more, now.
        units_.实时时钟->stop();
        // Runs inside the guard, so its setText on the time label does not re-enter refreshFlv.
        flvTimeTick();
    } else if (!units_.实时时钟->isActive()) {
        // Paused: a seek still moves the time.
        units_.实时时钟->start(1000);
    }
}

void StatusDisplay::prepareMediaPlayer() {
    units_.时间标签->clear();
    units_.状态标签->clear();
    media_.fetchControls();
    media_.fetchSettings();
    dispatchPut(media_.settings(), QStringLiteral("autoStart"), true);
    media_.put(QStringLiteral("stretchToFit"), true);
}

void StatusDisplay::writeMediaStatus(const QString& text) {
    mediaState_ = text;
    // A leading space, then the state text, then the stream list's current status name.
    mediaWritten_ = QStringLiteral(" ") + text + currentStatusName(units_.节目列表框流媒体);
    writeAndShow(units_.状态标签, mediaWritten_);
}

void StatusDisplay::mediaNamesChanged() {
    // Does nothing if no status has been written yet, or if another handler has written over it
    // since.
    if (mediaWritten_.isEmpty() || units_.状态标签->text() != mediaWritten_) return;
    const QString text =
        QStringLiteral(" ") + mediaState_ + currentStatusName(units_.节目列表框流媒体);
    // Rewrites only when the name part actually differs.
    if (text != mediaWritten_) writeMediaStatus(mediaState_);
}

void StatusDisplay::onOpenState(int state) {
    if (state == 1) media_.releaseNetwork();
    writeMediaStatus(openStateText(state));
}

void StatusDisplay::onPlayState() {
    const int state = media_.playState();
    QScrollBar* seek = units_.快进滑块条;
    // The cases use the same indexes as the play-state texts: 1 and 8 both read "播放结束", 3 "正在播放",
    // 6 "正在缓冲 ", 9 "准备加载新的媒体", 10 "准备就绪".
    switch (state) {
        case 1:
        case 8:
            units_.流媒体实时时钟->stop();
            units_.流媒体缓冲时钟->stop();
            dispatchCall(media_.controls(), QStringLiteral("stop"));
            break;
        case 2:
            units_.流媒体实时时钟->stop();
            break;
        case 3:
            // While the media player plays, the seek bar is disabled with a range of 0 to 10;
            // state 10 sets the range back to 0 to 100.
            seek->setMaximum(10);
            seek->setValue(0);
            seek->setEnabled(false);
            // setTimerInterval restarts both timers, so every playing event restarts the
            // one-second position tick and the five-second countdown.
            setTimerInterval(units_.流媒体实时时钟, 1000);
            setTimerInterval(units_.流媒体播放时钟, 5000);
            break;
        case 6:
            setTimerInterval(units_.流媒体缓冲时钟, 600);
            break;
        case 9:
            units_.时间标签->clear();
            break;
        case 10:
            seek->setMaximum(100);
            seek->setValue(0);
            break;
        default:
            break;
    }
    writeMediaStatus(playStateText(state));
}

void StatusDisplay::positionTick() {
    writeAndShow(
        units_.时间标签,
        dispatchGet(media_.controls(), QStringLiteral("currentPositionString")).toString());
}

void StatusDisplay::bufferingTick() {
    // The network object is released and fetched anew at each tick before its two progress values
    // are read.
    media_.releaseNetwork();
    media_.fetchNetwork();
    const int buffered = dispatchGet(media_.network(), QStringLiteral("bufferingProgress")).toInt();
    const int downloaded =
        dispatchGet(media_.network(), QStringLiteral("downloadProgress")).toInt();
    writeAndShow(units_.状态标签,
                 QStringLiteral(" 正在缓冲 %1%  已下载 %2%").arg(buffered).arg(downloaded));
}

void StatusDisplay::fiveSecondTick() {
    // Stops itself on its first tick, so the status text is cleared once, 5 s after the timer was
    // started.
    units_.流媒体播放时钟->stop();
    writeAndShow(units_.状态标签, QString());
}

void StatusDisplay::flvStateTick() {
    refreshFlv();
}

void StatusDisplay::flvTimeTick() {
    // The seek bar and time label are shared with the media player, so this does nothing while the
    // FLV engine is not chosen.
    if (!units_.选择框1->isChecked()) return;
    QScrollBar* seek = units_.快进滑块条;
    const int total = flv_.GetTotalSeconds();
    // The maximum is set only when it differs; setValue is then clamped by the scroll bar to
    // 0..total.
    if (seek->maximum() != total) seek->setMaximum(total);
    seek->setValue(flv_.GetPlaySeconds());
    units_.时间标签->setText(flv_.QueryTimeText());
}

}  // namespace quorvi
