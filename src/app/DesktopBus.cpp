/*
 * Puts MainWindow's playback on the session bus. A PlaybackRemote drives the window's players, an
 * MprisService publishes the remote, and a ScreenSaverInhibitor follows the remote's picture
 * signal. The remote's state and seek signals feed the media service, and the window's
 * player-window signal makes the remote follow that window. The hooks let a bus request raise the
 * window or exit without the prompt.
 */
#include "app/DesktopBus.h"

#include "app/MainWindow.h"
#include "app/PlaybackUnitsFromUi.h"
#include "app/WindowModes.h"
#include "app/WindowShell.h"
#include "platform/bus/MprisService.h"
#include "platform/bus/ScreenSaverInhibitor.h"
#include "playback/Playback.h"
#include "playback/PlaybackRemote.h"

namespace quorvi {

DesktopBus::DesktopBus(MainWindow& window, QDBusConnection bus, QObject* parent) : QObject(parent) {
    Playback& playback = window.playback();
    PlaybackRemote::Hooks hooks;
    hooks.raise = [&window] {
        // Also from the tray: the hidden or minimised window comes back on top.
        window.shell().modes().showMain();
        if (window.isMinimized()) window.showNormal();
        window.raise();
        window.activateWindow();
    };
    // Quitting from the desktop skips the confirmation.
    hooks.quit = [&window] { window.shell().exitPrompt().exitNow(); };
    remote_ = std::make_unique<PlaybackRemote>(
        playbackUnits(window.ui()),
        PlaybackEngines{window.state().flvPlayer, window.state().qvodControl,
                        playback.mediaPlayer()},
        playback.transport(), playback.activation(), playback.localFiles(), hooks);
    // The media service is built on the remote, so the remote must exist first.
    mpris_ = std::make_unique<MprisService>(*remote_);
    inhibitor_ = std::make_unique<ScreenSaverInhibitor>(bus);
    connect(remote_.get(), &PlaybackRemote::stateChanged, mpris_.get(), &MprisService::setState);
    connect(remote_.get(), &PlaybackRemote::seeked, mpris_.get(), &MprisService::seeked);
    connect(remote_.get(), &PlaybackRemote::pictureChanged, inhibitor_.get(),
            &ScreenSaverInhibitor::setInhibited);
    connect(&window, &MainWindow::playerWindowPlaying, remote_.get(),
            &PlaybackRemote::followPlayerWindow);
    // Records whether the media interface got its bus name.
    registered_ = mpris_->registerOn(bus);
}

// The screen saver is released and the name given up before the players go.
DesktopBus::~DesktopBus() {
    inhibitor_.reset();
    mpris_.reset();
    // The media service was built from the remote, so the remote is released after it.
    remote_.reset();
}

}  // namespace quorvi
