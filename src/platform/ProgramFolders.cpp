/*
 * Finds the program's controls and skin folders relative to the running binary. It prefers folders
 * beside the binary (a build) and falls back to the prefix one level above it (an install).
 */
#include "platform/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quorvi {

namespace {

QString programFolder() {
    return QCoreApplication::applicationDirPath();
}

// A folder under the program's prefix (the folder above bin/), if it exists.
QString underPrefix(const QString& path) {
    // cleanPath folds the "..", e.g. /opt/q/bin with lib/quorvi/controls gives
    // /opt/q/lib/quorvi/controls.
    const QString folder = QDir::cleanPath(programFolder() + QStringLiteral("/../") + path);
    return QFileInfo(folder).isDir() ? folder : QString();
}

}  // namespace

QString programControlsFolder() {
    const QString beside = programFolder() + QStringLiteral("/controls");
    if (QFileInfo(beside).isDir()) return beside;
    const QString installed = underPrefix(QStringLiteral("lib/quorvi/controls"));
    // When neither exists, the path beside the program is still returned, so callers always get a
    // location.
    return installed.isEmpty() ? beside : installed;
}

QString installedSkinFolder() {
    // A skin folder beside the program marks a build, which has no installed folder.
    if (QFileInfo(programFolder() + QStringLiteral("/皮肤")).isDir()) return {};
    return underPrefix(QStringLiteral("share/quorvi/皮肤"));
}

}  // namespace quorvi
