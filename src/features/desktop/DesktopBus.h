#pragma once
#include <QDBusConnection>
#include <QObject>
#include <memory>

#include "playback/EngineStarts.h"
#include "playback/PlaybackRemote.h"
#include "playback/PlaybackUnits.h"

namespace quorvi {

class MprisService;
class Playback;
class ScreenSaverInhibitor;

// The player on the desktop's session bus: the media interface
// (org.mpris.MediaPlayer2.quorvi) following the player started last, and the
// screen kept on while a picture plays. Without a session bus the program
// works as before.
class DesktopBus : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        PlaybackUnits units;
        PlaybackEngines engines;
        Playback& playback;
        // Bringing the window back and quitting, as the desktop asks.
        PlaybackRemote::Hooks hooks;
    };
    DesktopBus(Parts parts, QDBusConnection bus, QObject* parent = nullptr);
    ~DesktopBus() override;

    // Whether the media interface took its name on the bus.
    bool registered() const { return registered_; }
    PlaybackRemote& remote() { return *remote_; }
    MprisService& mpris() { return *mpris_; }
    ScreenSaverInhibitor& inhibitor() { return *inhibitor_; }

  private:
    std::unique_ptr<PlaybackRemote> remote_;
    std::unique_ptr<MprisService> mpris_;
    std::unique_ptr<ScreenSaverInhibitor> inhibitor_;
    bool registered_ = false;
};

}  // namespace quorvi
