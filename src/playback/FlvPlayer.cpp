#include "playback/FlvPlayer.h"

#include "controls/ComponentRegistry.h"

namespace quorvi {

FlvPlayer::FlvPlayer(std::shared_ptr<const ComponentRegistry> registry)
    : flash_(std::move(registry)) {}

// Destroying the player releases its Flash control.
FlvPlayer::~FlvPlayer() = default;

}  // namespace quorvi
