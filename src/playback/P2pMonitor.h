#pragma once
#include <QObject>

#include "playback/PlaybackUnits.h"

namespace quorvi {

class QvodControl;

// The P2P player's monitor `快播时钟`: at every tick the seek bar, the time
// label and (while playing or buffering) the status label follow the P2P
// player; it stops itself when the player reports state 0. The film name is
// the current row of the film list, also for a local file. A film that stops
// (ended, stopped, or could not be fetched) shows as stopped, unless another
// engine has written the status label since.
//
// A paused film (state 2) changes nothing by itself: the monitor rests after
// the tick that saw it paused and wakes when the transport gives the P2P
// player a command (play, pause, stop, seek), ticking again from there.
class P2pMonitor : public QObject {
    Q_OBJECT
  public:
    P2pMonitor(const PlaybackUnits& units, QvodControl& qvod, QObject* parent = nullptr);

    void tick();
    // The transport has given the P2P player a command.
    void wake();

  private:
    PlaybackUnits units_;
    QvodControl& qvod_;
    // The status text this monitor wrote last, while it is still shown.
    QString written_;
    bool restingOnPause_ = false;
};

}  // namespace quorvi
