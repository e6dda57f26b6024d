#pragma once
#include <QObject>

#include "playback/PlaybackUnits.h"

namespace quorvi {

class FlvPlayer;
class MediaPlayer;

// The status label, the time label and the seek bar as the media player's
// events and timers and the FLV player's two timers keep them. The media
// player's handlers write whatever engine is active; the FLV timers act only
// while `选择框1` is ticked. Programme names are read from the lists' current
// rows at the moment of writing.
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

  private:
    void writeMediaStatus(const QString& text);

    PlaybackUnits units_;
    FlvPlayer& flv_;
    MediaPlayer& media_;
};

}  // namespace quorvi
