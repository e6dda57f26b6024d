#include "controls/modules/p2p/P2pSettings.h"

#include <QFileInfo>
#include <QSettings>

#include "platform/Settings.h"

namespace quorvi {

namespace {

template <typename T>
void read(QSettings& s, const char* key, T& value) {
    const QString k = QLatin1String(key);
    if (!s.contains(k)) return;
    const QVariant v = s.value(k);
    if constexpr (std::is_same_v<T, bool>) {
        value = v.toBool();
    } else if constexpr (std::is_same_v<T, QString>) {
        value = v.toString();
    } else {
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (ok) value = static_cast<T>(n);
    }
}

}  // namespace

P2pSettings P2pSettings::load() {
    P2pSettings out;
    const Settings program = Settings::load();
    out.httpConnectTimeoutMs = program.httpConnectTimeoutMs;
    out.httpTotalTimeoutMs = program.httpTotalTimeoutMs;
    const QString file = Settings::settingsFile();
    if (!QFileInfo::exists(file)) return out;
    QSettings s(file, QSettings::IniFormat);
    read(s, "p2p/cacheLimitMiB", out.cacheLimitMiB);
    read(s, "p2p/uploadKiBps", out.uploadKiBps);
    read(s, "p2p/dht", out.dht);
    read(s, "p2p/localDiscovery", out.localDiscovery);
    read(s, "p2p/trackers", out.trackers);
    read(s, "p2p/portMapping", out.portMapping);
    read(s, "p2p/listen", out.listen);
    read(s, "p2p/metadataTimeoutS", out.metadataTimeoutS);
    read(s, "p2p/stallTimeoutS", out.stallTimeoutS);
    return out;
}

}  // namespace quorvi
