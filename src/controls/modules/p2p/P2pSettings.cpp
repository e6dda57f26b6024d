/*
 * Builds the P2P player's settings by starting from the struct's defaults and copying the
 * program's two HTTP waits. Then, only if the settings file exists, it lets each [p2p] key found
 * there override its field, with every number held to its bounds.
 */
#include "controls/modules/p2p/P2pSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <limits>

#include "platform/Settings.h"
#include "platform/SettingsValues.h"

namespace quorvi {

P2pSettings P2pSettings::load() {
    P2pSettings out;
    const Settings program = Settings::load();
    out.httpConnectTimeoutMs = program.httpConnectTimeoutMs;
    out.httpTotalTimeoutMs = program.httpTotalTimeoutMs;
    const QString file = Settings::settingsFile();
    // With no settings file, the defaults and the program's HTTP waits are returned unchanged.
    if (!QFileInfo::exists(file)) return out;
    QSettings s(file, QSettings::IniFormat);
    using namespace settings;
    // Bounds that keep the player's sums in range: MiB to bytes, KiB/s to
    // bytes a second, seconds to milliseconds.
    readNumber(s, "p2p/cacheLimitMiB", out.cacheLimitMiB, 0, kMostCacheMiB);
    readNumber(s, "p2p/uploadKiBps", out.uploadKiBps, 0, std::numeric_limits<int>::max() / 1024);
    readSwitch(s, "p2p/dht", out.dht);
    readSwitch(s, "p2p/localDiscovery", out.localDiscovery);
    readSwitch(s, "p2p/trackers", out.trackers);
    readSwitch(s, "p2p/portMapping", out.portMapping);
    readText(s, "p2p/listen", out.listen);
    // The lower bound of 1 keeps zero and negative waits out, and at most 86400 seconds is
    // 86,400,000 ms, which still fits an int.
    readNumber(s, "p2p/metadataTimeoutS", out.metadataTimeoutS, 1, kMostWaitS);
    readNumber(s, "p2p/stallTimeoutS", out.stallTimeoutS, 1, kMostWaitS);
    return out;
}

}  // namespace quorvi
