// One QApplication for the whole test program, created before any test runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/WebEngineEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The user's data (library, channel lists, downloads), settings, cache
    // and run-time sockets of this run in folders of its own: test programs
    // run side by side and never see each other's.
    QTemporaryDir home;
    if (home.isValid()) {
        const struct {
            const char* variable;
            const char* folder;
        } homes[] = {{"XDG_DATA_HOME", "data"},
                     {"XDG_CONFIG_HOME", "config"},
                     {"XDG_CACHE_HOME", "cache"},
                     {"XDG_RUNTIME_DIR", "runtime"}};
        for (const auto& h : homes) {
            const QString path = home.filePath(QString::fromLatin1(h.folder));
            QDir().mkpath(path);
            QFile::setPermissions(
                path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv(h.variable, path.toLocal8Bit());
        }
        // Recordings and downloads land in the run's folder too, never in
        // the user's own videos.
        QFile dirs(home.filePath(QStringLiteral("config/user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_VIDEOS_DIR=\"" + home.filePath(QStringLiteral("videos")).toUtf8() +
                       "\"\nXDG_DOWNLOAD_DIR=\"" +
                       home.filePath(QStringLiteral("downloads")).toUtf8() + "\"\n");
    }
    // The web engine's sandbox cannot run as root (CI runs tests as root): ask
    // for it to go off, as a user would have to.
    if (::geteuid() == 0) qputenv("QUORVI_NO_SANDBOX", "1");
    if (!quorvi::prepareWebEngineEnvironment(argc, argv)) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    quorvi::prepareNumericLocale();
    return RUN_ALL_TESTS();
}
