#pragma once
#include <QObject>
#include <QPointer>

#include "playback/PlaybackUnits.h"

namespace quorvi {

class FlvPlayer;
class MediaPlayer;

// The status label, the time label and the seek bar as the media player's
// events and timers and the FLV player's two timers keep them. The media
// player's handlers write whatever engine is active; the FLV timers act only
// while `选择框1` is ticked. Programme names are read from the lists' current
// rows at the moment of writing.
//
// The FLV timers run only while their ticks can change something: the state
// poll (`当前播放状态`, 10 ms) while `选择框1` is ticked and the FLV stream
// is live (loading, buffering or playing), the time timer (`实时时钟`,
// 1000 ms) while `选择框1` is ticked and the stream is not stopped. A stream
// at rest changes only through the FLV control's state event, the ticking of
// `选择框1` or the HD list's current row (or its rows); each of those writes
// the state text at once and starts the timers again when they have work.
class StatusDisplay : public QObject {
    Q_OBJECT
  public:
    StatusDisplay(const PlaybackUnits& units, FlvPlayer& flv, MediaPlayer& media,
                  QObject* parent = nullptr);

    // Start-up: both labels emptied, the controls and settings objects
    // fetched, autoStart and stretchToFit on.
    void prepareMediaPlayer();

    void onOpenState(int state);
    void onPlayState();
    void positionTick();    // 流媒体实时时钟
    void bufferingTick();   // 流媒体缓冲时钟
    void fiveSecondTick();  // 流媒体播放时钟
    void flvStateTick();    // 当前播放状态
    void flvTimeTick();     // 实时时钟

    // Listens to the FLV control's state event (`stateChange()` of its window).
    void watchFlvEngine(QObject* control);

  public slots:
    // The FLV engine's state may have changed, or what its text shows.
    void onFlvEngineEvent();

  private:
    void writeMediaStatus(const QString& text);
    // The stream list's status names changed (a channel's programme ended):
    // a status text of the media player still on show gets the new name.
    void mediaNamesChanged();
    // Writes the FLV state text and starts or stops the FLV timers by the state.
    void refreshFlv();
    // Follows the HD list's current row and rows (its model may be replaced).
    void watchHdList();

    PlaybackUnits units_;
    FlvPlayer& flv_;
    MediaPlayer& media_;
    QPointer<QObject> watchedModel_;
    QPointer<QObject> watchedSelection_;
    bool refreshing_ = false;
    // The media player's last status text: its state part and all of it.
    QString mediaState_;
    QString mediaWritten_;
};

}  // namespace quorvi
