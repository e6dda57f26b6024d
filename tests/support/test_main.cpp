// One QApplication for the whole test program, created before any test runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>

#include "platform/WebEngineEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The user's data (library, channel lists, downloads) of this run in a
    // folder of its own.
    QTemporaryDir dataHome;
    if (dataHome.isValid()) qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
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
