// The anchor walk's result as a page hands it back, split into anchors.
#include "FuzzTarget.h"
#include "controls/browser/WebBrowser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString walk = QString::fromUtf8(quorvi::fuzz::bytes(data, size));
    const quorvi::Anchors anchors = quorvi::WebBrowser::anchorsFromWalk(walk);
    qsizetype total = 0;
    for (const quorvi::Anchor& a : anchors) total += a.text.size() + a.href.size();
    if (total > walk.size()) __builtin_trap();  // nothing made up
    return 0;
}
