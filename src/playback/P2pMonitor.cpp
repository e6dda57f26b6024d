/*
 * Drives the P2P player's monitor timer. Each tick reads the duration, position and state, and
 * updates the seek bar, the time label and the status label. The timer is set to 0 on stop or
 * pause, and wake restores 100 ms only after a pause.
 */
#include "playback/P2pMonitor.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include "hosting/QvodControl.h"
#include "playback/ProgrammeActivation.h"
#include "playback/StatusTexts.h"
#include "playback/TimerInterval.h"

namespace quorvi {

P2pMonitor::P2pMonitor(const PlaybackUnits& units, QvodControl& qvod, QObject* parent)
    : QObject(parent), units_(units), qvod_(qvod) {
    connect(units_.快播时钟, &QTimer::timeout, this, &P2pMonitor::tick);
}

void P2pMonitor::tick() {
    const int duration = qvod_.Duration();
    const int position = qvod_.Currentpos();
    const int state = qvod_.PlayState();
    QScrollBar* seek = units_.快进滑块条;
    seek->setMaximum(duration);
    seek->setMinimum(0);
    // State 3 shows the downloaded percentage and state 4 the buffering percentage, each followed
    // by the current programme name.
    if (state == 3 || state == 4) {
        const QString lead = state == 3 ? QStringLiteral("已下载:") : QStringLiteral("缓冲中:");
        written_ = lead + QString::number(qvod_.get_DownPercent()) +
                   QStringLiteral("%QUORVI正在播放：") +
                   currentProgrammeName(units_.节目列表框电影);
        units_.状态标签->setText(written_);
    } else if (state == 0 && !written_.isEmpty()) {
        // The status is replaced only while it still shows this monitor's own text, so a status
        // written by another engine survives.
        if (units_.状态标签->text() == written_)
            units_.状态标签->setText(flvStatePrefix(0) +
                                     currentProgrammeName(units_.节目列表框电影));
        written_.clear();
    }
    units_.时间标签->setText(p2pTimeText(position) + QLatin1Char('/') + p2pTimeText(duration));
    seek->setValue(position);
    // The pause flag is recorded every tick, so a later stop or play clears it.
    restingOnPause_ = state == 2;
    // An interval of 0 is how the monitor stops itself after a stopped or paused tick.
    if (state == 0 || state == 2) setTimerInterval(units_.快播时钟, 0);
}

void P2pMonitor::wake() {
    // Only a pause is woken: a monitor stopped at state 0 stays stopped until an engine start sets
    // a new interval.
    if (!restingOnPause_) return;
    restingOnPause_ = false;
    setTimerInterval(units_.快播时钟, 100);
}

}  // namespace quorvi
