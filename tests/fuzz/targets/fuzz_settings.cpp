// The settings file, read as the program reads it at start.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FuzzTarget.h"
#include "platform/Settings.h"

namespace {

QString& settingsPath() {
    static QString path;
    if (path.isEmpty()) {
        static QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        QDir().mkpath(home.path() + QStringLiteral("/quorvi"));
        path = quorvi::Settings::settingsFile();
        // Warnings for rejected values are expected; they would flood the run.
        qSetMessagePattern(QString());
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString& path = settingsPath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    const quorvi::Settings s = quorvi::Settings::load();
    if (s.mailPort < 1 || s.mailPort > 65535 || s.httpConnectTimeoutMs < 1) __builtin_trap();
    return 0;
}
