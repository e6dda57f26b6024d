/*
 * Follows the P2P player through tick(), which runs on each timeout of the monitor timer. It saves
 * the followed medium's position to LibraryStore and seeks back to a kept position when the medium
 * is opened again. link_, position_, duration_, kept_ and lastKept_ together describe the single
 * medium being followed. leave() writes that medium's final state and resets all five, so the next
 * tick starts over with whatever link the player reports.
 */
#include "library/ResumePoints.h"

#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "hosting/QvodControl.h"
#include "library/LibraryStore.h"
#include "library/StripNotice.h"

namespace quorvi {

// Negative input counts as 0; for example, 3725 gives "1:02:05".
QString resumeTimeText(int seconds) {
    seconds = std::max(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

ResumePoints::ResumePoints(LibraryStore& store, QvodControl& qvod, QTimer* monitorTimer,
                           StripNotice& notice, QObject* parent)
    : QObject(parent), store_(store), qvod_(qvod), notice_(notice) {
    connect(monitorTimer, &QTimer::timeout, this, &ResumePoints::tick);
}

ResumePoints::~ResumePoints() {
    leave();
}

bool ResumePoints::worthKeeping(int seconds, int duration) {
    // Before the last 5 %: 20 × seconds < 19 × duration.
    return duration > 0 && seconds >= kLeastSeconds && qint64(seconds) * 20 < qint64(duration) * 19;
}

void ResumePoints::keepNow() {
    // A medium whose duration never became known, or whose continuation has
    // not been made yet, keeps what it had.
    if (link_.isEmpty() || duration_ <= 0 || kept_) return;
    if (worthKeeping(position_, duration_))
        store_.savePosition(link_, position_);
    else
        store_.clearPosition(link_);
    lastKept_ = position_;
}

void ResumePoints::leave() {
    keepNow();
    link_.clear();
    position_ = duration_ = 0;
    kept_.reset();
    lastKept_ = -1;
}

void ResumePoints::tick() {
    const QString link = qvod_.URL();
    const int state = qvod_.PlayState();
    // A new link, or state 0, first saves the old medium and resets; only then is the new link's
    // kept position read.
    if (link != link_ || state == 0) {
        leave();
        if (state == 0 || link.isEmpty()) return;
        link_ = link;
        kept_ = store_.position(link);
    }
    const int duration = qvod_.Duration();
    const int position = qvod_.Currentpos();
    // Nothing is stored until the duration is known, and keepNow() waits for it as well.
    if (duration <= 0) return;
    duration_ = duration;
    if (kept_) {
        // Opened: continue where it was left, when that is still inside it.
        if (state != 2 && state != 3 && state != 4) return;
        const int at = *kept_;
        kept_.reset();
        if (worthKeeping(at, duration)) {
            qvod_.Currentpos(at);
            position_ = lastKept_ = at;
            notice_.show(QStringLiteral("从 ") + resumeTimeText(at) + QStringLiteral(" 继续播放"));
        } else {
            position_ = position;
        }
        return;
    }
    position_ = position;
    // Writes only after the position has moved by at least 10 s in either direction; for example,
    // from 100 a write happens at 110 or at 90, but not at 109.
    if (lastKept_ < 0 || std::abs(position - lastKept_) >= kKeepEverySeconds) {
        if (worthKeeping(position, duration))
            store_.savePosition(link_, position);
        else if (lastKept_ >= 0 || position >= kLeastSeconds)
            store_.clearPosition(link_);
        lastKept_ = position;
    }
}

void ResumePoints::started() {
    leave();
}

void ResumePoints::fromStart() {
    if (link_.isEmpty()) return;
    kept_.reset();
    qvod_.Currentpos(0);
    store_.clearPosition(link_);
    position_ = 0;
    lastKept_ = 0;
    notice_.hide();
}

}  // namespace quorvi
