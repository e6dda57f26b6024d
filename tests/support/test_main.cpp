// One QApplication for the whole test program, created before any test runs.

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/WebEngineEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    quorvi::prepareWebEngineEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    quorvi::prepareNumericLocale();
    return RUN_ALL_TESTS();
}
