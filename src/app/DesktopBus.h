#pragma once
#include <QDBusConnection>
#include <QObject>
#include <memory>

namespace quorvi {

class MainWindow;
class MprisService;
class PlaybackRemote;
class ScreenSaverInhibitor;

// MainWindow on the desktop's session bus: the media interface
// (org.mpris.MediaPlayer2.quorvi) following the player started last, and the
// screen kept on while a picture plays. Without a session bus the program
// works as before.
class DesktopBus : public QObject {
    Q_OBJECT
  public:
    DesktopBus(MainWindow& window, QDBusConnection bus, QObject* parent = nullptr);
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
