#pragma once
#include <QRect>
#include <QVariantMap>

#include "playback/PlaybackUnits.h"

namespace quorvi {

class FlvPlayer;
class MediaPlayer;
class QvodControl;

// The three players that share MainWindow's video area.
struct PlaybackEngines {
    FlvPlayer& flv;
    QvodControl& qvod;
    MediaPlayer& media;
};

// The property of `地址编辑框` holding the link last started; the box shows
// it with an account's password hidden (withoutPasswords).
inline constexpr const char* kPlayLinkProperty = "quorvi-play-link";

// Starting one engine on the link in `地址编辑框`: its player goes into the
// video area, the two others are parked at 0, 0, 0, 0 and stopped or closed,
// in the fixed order of each start. The link is handed over unchanged; a
// box showing the last started link with its password hidden stands for
// that link (kPlayLinkProperty).
class EngineStarts {
  public:
    EngineStarts(const PlaybackUnits& units, PlaybackEngines engines);

    QRect ComputeVideoArea() const;
    void StartFlvEngine();
    void StartP2pEngine();
    void StartMediaPlayerEngine();
    // The same with player options for this one load (a channel's referrer
    // or user agent); never global settings of the player.
    void StartMediaPlayerEngine(const QVariantMap& loadOptions);

    // Seeking is possible again for the engines that can seek (FLV, P2P),
    // even after a stream of the media player disabled the seek bar.
    void enableSeeking();

  private:
    QString linkToPlay() const;

    PlaybackUnits units_;
    PlaybackEngines engines_;
};

}  // namespace quorvi
