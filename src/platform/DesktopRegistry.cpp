/*
 * Emulates one registry lookup: the player path value resolves to the controls folder, but only
 * while that folder actually holds the player file.
 */
#include <QFileInfo>

#include "platform/Registry.h"

namespace quorvi {

QString p2pPlayerFile(const Registry& registry) {
    return registry.readText(kP2pPlayerPathValue) + QLatin1Char('/') + kP2pPlayerFileName;
}

QString DesktopRegistry::readText(const QString& keyAndValue) const {
    if (keyAndValue.compare(kP2pPlayerPathValue, Qt::CaseInsensitive) != 0) return {};
    if (!QFileInfo(controlsFolder_ + QLatin1Char('/') + kP2pPlayerFileName).isFile()) return {};
    return controlsFolder_;
}

}  // namespace quorvi
