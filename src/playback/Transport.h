#pragma once
#include <QObject>

#include "playback/PlaybackUnits.h"

namespace quorvi {

struct PlaybackEngines;
class FlvPlayer;
class MediaPlayer;
class QvodControl;

// Play, pause, stop, volume and seeking of the control strip (and the
// context menu's "播放", "暂停", "停止"), addressed to the engine the engine
// indicator names. Stop acts on all three engines; releasing the mouse over
// the seek bar acts on the media player.
class Transport : public QObject {
    Q_OBJECT
  public:
    Transport(const PlaybackUnits& units, PlaybackEngines engines, QObject* parent = nullptr);

    void Play();
    void Pause();
    // Pauses the engine in the video area when it runs, else plays it.
    void PlayPause();
    // Whether the engine in the video area plays (buffering and loading count).
    bool running() const;
    void Stop();
    void Volume(int position);
    void Seek(int position);
    void SeekOnRelease();

  signals:
    // The user stopped playing (Stop).
    void stopCommanded();
    // The P2P player has been given a command (play, pause, stop or seek).
    void p2pCommanded();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PlaybackUnits units_;
    FlvPlayer& flv_;
    QvodControl& qvod_;
    MediaPlayer& media_;
};

}  // namespace quorvi
