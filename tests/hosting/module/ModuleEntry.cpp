// The installable-module face of the recording component. Built in several
// variants: one per CLSID it answers, and broken ones the registry must skip.

#include "RecordingComponent.h"

#ifndef RECORDING_NO_ENTRY
#ifndef RECORDING_ABI
#define RECORDING_ABI quorvi::kQuorviComponentAbi
#endif

namespace {
quorvi::ComponentInstance create(QWidget* host) {
    return quorvi::test::createRecordingComponent(host);
}
const quorvi::QuorviComponentModule module{RECORDING_ABI, RECORDING_CLSID, &create};
}  // namespace

extern "C" __attribute__((visibility("default"))) const quorvi::QuorviComponentModule*
quorvi_component_module() {
    return &module;
}
#else
extern "C" __attribute__((visibility("default"))) int quorvi_not_a_component() {
    return 0;
}
#endif
