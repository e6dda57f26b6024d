/*
 * Builds the objects that put the player on the session bus: a PlaybackRemote over the playback's
 * transport, activation and local files, an MprisService serving that remote, and a
 * ScreenSaverInhibitor. The remote's state and seek signals drive the media interface, and its
 * picture signal drives the inhibitor. The registration result is only recorded; the objects are
 * built and wired either way.
 */
#include "features/desktop/DesktopBus.h"

#include "platform/bus/MprisService.h"
#include "platform/bus/ScreenSaverInhibitor.h"
#include "playback/Playback.h"

namespace quorvi {

DesktopBus::DesktopBus(Parts parts, QDBusConnection bus, QObject* parent) : QObject(parent) {
    Playback& playback = parts.playback;
    remote_ = std::make_unique<PlaybackRemote>(parts.units, parts.engines, playback.transport(),
                                               playback.activation(), playback.localFiles(),
                                               std::move(parts.hooks));
    mpris_ = std::make_unique<MprisService>(*remote_);
    inhibitor_ = std::make_unique<ScreenSaverInhibitor>(bus);
    connect(remote_.get(), &PlaybackRemote::stateChanged, mpris_.get(), &MprisService::setState);
    connect(remote_.get(), &PlaybackRemote::seeked, mpris_.get(), &MprisService::seeked);
    connect(remote_.get(), &PlaybackRemote::pictureChanged, inhibitor_.get(),
            &ScreenSaverInhibitor::setInhibited);
    registered_ = mpris_->registerOn(bus);
}

// The screen saver is released and the name given up before the players go.
DesktopBus::~DesktopBus() {
    inhibitor_.reset();
    // mpris_ was built on *remote_, so it is destroyed before remote_.
    mpris_.reset();
    remote_.reset();
}

}  // namespace quorvi
