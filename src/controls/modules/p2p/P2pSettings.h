#pragma once
#include <QString>

namespace quorvi {

// The P2P player's own settings, beside the program's (platform/Settings.h)
// in the same optional settings file, section [p2p]. The player is a
// separately installed component: its defaults live with it.
struct P2pSettings {
    // The largest values read (larger ones keep the default).
    static constexpr qint64 kMostCacheMiB = qint64(1) << 30;  // 1 PiB
    static constexpr int kMostWaitS = 24 * 3600;
    // Downloads in $XDG_CACHE_HOME/quorvi/p2p, the oldest removed first beyond
    // the cap.
    qint64 cacheLimitMiB = 10240;
    // Upload limit in KiB/s (0: none).
    int uploadKiBps = 0;
    // Where peers come from besides the links themselves.
    bool dht = true;
    bool localDiscovery = true;
    bool trackers = true;
    bool portMapping = true;
    // Where the player listens ("127.0.0.1:0" keeps it on loopback).
    QString listen = QStringLiteral("0.0.0.0:6881,[::]:6881");
    // How long a magnet may wait for its metadata, and a read for a piece.
    int metadataTimeoutS = 60;
    int stallTimeoutS = 60;
    // The .torrent download's waits (the program's http settings).
    int httpConnectTimeoutMs = 5000;
    int httpTotalTimeoutMs = 20000;

    static P2pSettings load();
};

}  // namespace quorvi
