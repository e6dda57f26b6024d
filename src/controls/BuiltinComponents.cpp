#include "controls/Clsid.h"
#include "controls/ComponentRegistry.h"
#include "controls/mediaplayer/MediaPlayerControl.h"

namespace quorvi {

// The components compiled into the program. The media player and the web
// browser register here; the Flash replacement and the P2P player are
// installable modules and never appear in this list.
void registerBuiltinComponents(ComponentRegistry& registry) {
    registry.registerComponent(kMediaPlayerClsid,
                               [](QWidget* host) { return createMediaPlayer(host); });
}

}  // namespace quorvi
