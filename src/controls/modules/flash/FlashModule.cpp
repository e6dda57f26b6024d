// Entry point of the Flash replacement module.

#include "controls/Clsid.h"
#include "controls/Component.h"
#include "controls/flash/FlashComponent.h"
#include "controls/flash/MpvFlvBackend.h"

namespace quorvi {

namespace {

ComponentInstance createFlash(QWidget* host) {
    // Builds the Flash component with the mpv FLV stage as the factory for its playback stage.
    return FlashComponent::create(host, &makeMpvFlvStage);
}

// Pairs the ABI version with the class identifier this module answers to and its factory.
const QuorviComponentModule kModule{kQuorviComponentAbi, "{D27CDB6E-AE6D-11cf-96B8-444553540000}",
                                    &createFlash};

}  // namespace

}  // namespace quorvi

// Exported unmangled and with default visibility so a loader can find it by name; the returned
// module is static and lives as long as the library.
extern "C" __attribute__((visibility("default"))) const quorvi::QuorviComponentModule*
quorvi_component_module() {
    return &quorvi::kModule;
}
