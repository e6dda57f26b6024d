/*
 * Builds and wires MainWindow's playback parts around the three engines. The media player, engine
 * starts, activation, status display, silence watch, transport, P2P monitor and local files are
 * created in this order. Activation feeds the silence watch, and transport commands wake the
 * monitor. The start-up methods create the FLV control and the P2P host parked at zero size and
 * set the initial volumes.
 */
#include "playback/Playback.h"

#include <QCheckBox>
#include <QSlider>

#include "hosting/QvodControl.h"
#include "playback/FlvPlayer.h"
#include "playback/LocalFiles.h"
#include "playback/MediaPlayer.h"
#include "playback/P2pMonitor.h"
#include "playback/ProgrammeActivation.h"
#include "playback/SilentStreamWatch.h"
#include "playback/StatusDisplay.h"
#include "playback/Transport.h"

namespace quorvi {

Playback::Playback(const PlaybackUnits& units, FlvPlayer& flv, QvodControl& qvod,
                   PlaybackServices services, QObject* parent)
    : QObject(parent), units_(units), flv_(flv), qvod_(qvod), services_(std::move(services)) {
    // The media player is a child of this object; the factory is not called until the control is
    // first used.
    media_ = new MediaPlayer(units_.播放器1, services_.mediaPlayer, this);
    const PlaybackEngines engines{flv_, qvod_, *media_};
    // Created before activation and local files, which keep a reference to it.
    starts_ = std::make_unique<EngineStarts>(units_, engines);
    activation_ = new ProgrammeActivation(units_, *starts_, this);
    status_ = new StatusDisplay(units_, flv_, *media_, this);
    // After the status display: its text of the stop comes first.
    silence_ = new SilentStreamWatch(*media_, units_.状态标签, this);
    connect(activation_, &ProgrammeActivation::activated, silence_, &SilentStreamWatch::activated);
    transport_ = new Transport(units_, engines, this);
    monitor_ = new P2pMonitor(units_, qvod_, this);
    // Every P2P command from the transport can wake a monitor that is resting on a pause.
    connect(transport_, &Transport::p2pCommanded, monitor_, &P2pMonitor::wake);
    localFiles_ = new LocalFiles(units_, engines, *starts_, services_.commonDialog, this);
}

Playback::~Playback() = default;

QWidget* Playback::playingEngineHost() const {
    // The check boxes are tested in order, so the first one checked decides which engine host is
    // returned.
    if (units_.选择框1 && units_.选择框1->isChecked()) return flv_.flashControl().GetHostWindow();
    if (units_.选择框2 && units_.选择框2->isChecked()) return qvod_.GetHostWindow();
    if (units_.选择框3 && units_.选择框3->isChecked()) return media_->host();
    return nullptr;
}

void Playback::checkP2pPlayer() {
    P2pInstallCheck check(services_.registry, services_.shell, services_.dialogs,
                          services_.p2pDownloadPage);
    check.run(units_.window);
}

void Playback::createFlvControl() {
    // Created parked at zero size; an engine start moves it into the video area later.
    flv_.Create(units_.window, 0, 0, 0, 0, nullptr);
    status_->watchFlvEngine(flv_.flashControl().GetControlWindow());
    flv_.SetVolume(100);
}

void Playback::createP2pHost() {
    qvod_.Create(units_.window, 0, 0, 0, 0);
    // Both are set to 0 as soon as the P2P host is created.
    qvod_.Showcontrol(0);
    qvod_.put_ViewFrame(0);
}

void Playback::prepareMediaPlayer() {
    status_->prepareMediaPlayer();
    units_.音量滑块条->setValue(100);
    // The transport is given the slider's value after it is set, so the player gets the same 100.
    transport_->Volume(units_.音量滑块条->value());
}

}  // namespace quorvi
