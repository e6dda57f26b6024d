#pragma once
#include <QObject>
#include <QString>
#include <memory>

#include "controls/Component.h"
#include "playback/EngineStarts.h"
#include "playback/P2pInstallCheck.h"
#include "playback/PlaybackUnits.h"

namespace quorvi {

class CommonDialog;
class Dialogs;
class FlvPlayer;
class LocalFiles;
class MediaPlayer;
class P2pMonitor;
class ProgrammeActivation;
class QvodControl;
class Registry;
class Shell;
class SilentStreamWatch;
class StatusDisplay;
class Transport;

// Everything MainWindow's playback needs from outside.
struct PlaybackServices {
    const Registry& registry;
    Shell& shell;
    QString p2pDownloadPage;
    // Creates the media-player control inside `播放器1`.
    ComponentFactory mediaPlayer;
    Dialogs& dialogs;
    CommonDialog& commonDialog;  // 通用对话框1
};

// MainWindow's playback: the three engines in the video area, programme
// activation, the status display, the transport, the P2P monitor and local
// files, with the start-up steps that prepare them.
class Playback : public QObject {
    Q_OBJECT
  public:
    Playback(const PlaybackUnits& units, FlvPlayer& flv, QvodControl& qvod,
             PlaybackServices services, QObject* parent = nullptr);
    ~Playback() override;

    // Start-up steps, in the order the start-up runs them.
    void checkP2pPlayer();
    void createFlvControl();
    void createP2pHost();
    void prepareMediaPlayer();

    MediaPlayer& mediaPlayer() { return *media_; }
    EngineStarts& engineStarts() { return *starts_; }
    ProgrammeActivation& activation() { return *activation_; }
    StatusDisplay& status() { return *status_; }
    SilentStreamWatch& silenceWatch() { return *silence_; }
    Transport& transport() { return *transport_; }
    P2pMonitor& monitor() { return *monitor_; }
    LocalFiles& localFiles() { return *localFiles_; }
    // The host window of the engine the engine indicator shows in the video
    // area (null when none is chosen or it has not been made); the viewer's
    // choices reach its player through EngineChoices.
    QWidget* playingEngineHost() const;

  private:
    PlaybackUnits units_;
    FlvPlayer& flv_;
    QvodControl& qvod_;
    PlaybackServices services_;
    MediaPlayer* media_;
    std::unique_ptr<EngineStarts> starts_;
    ProgrammeActivation* activation_;
    StatusDisplay* status_;
    SilentStreamWatch* silence_;
    Transport* transport_;
    P2pMonitor* monitor_;
    LocalFiles* localFiles_;
};

}  // namespace quorvi
