/*
 * Reads video/hwdec from the INI settings file; a missing file and a missing key both yield
 * "auto-safe".
 */
#include "platform/VideoSettings.h"

#include <QFileInfo>
#include <QSettings>

#include "platform/Settings.h"

namespace quorvi {

QString hwdecSetting() {
    const QString file = Settings::settingsFile();
    if (!QFileInfo::exists(file)) return QStringLiteral("auto-safe");
    const QSettings s(file, QSettings::IniFormat);
    return s.value(QStringLiteral("video/hwdec"), QStringLiteral("auto-safe")).toString();
}

}  // namespace quorvi
