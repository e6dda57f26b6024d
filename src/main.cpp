// QUORVI: the program entry.

#include <QApplication>
#include <QDBusConnection>

#include "app/DesktopBus.h"
#include "app/GlobalState.h"
#include "app/MainWindow.h"
#include "controls/ComponentRegistry.h"
#include "controls/mpv/MpvOptions.h"
#include "platform/DisplayPlatform.h"
#include "platform/QuitOnSignal.h"
#include "platform/Services.h"
#include "platform/VideoSettings.h"
#include "platform/WebEngineEnvironment.h"

int main(int argc, char* argv[]) {
    // Started as root without the sandbox switched off explicitly: ends here.
    if (!quorvi::prepareWebEngineEnvironment(argc, argv)) return 1;
    quorvi::preferX11OnWayland(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvi"));
    // MainWindow hides to the tray; only the exit prompt ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    quorvi::prepareNumericLocale();
    quorvi::quitOnTerminationSignals();

    // Every player the program makes decodes as the `hwdec` setting says.
    quorvi::MpvOptions::setDefaultHwdec(quorvi::hwdecSetting());
    quorvi::Services services = quorvi::makeDesktopServices(quorvi::Settings::load());
    // Built-in components and the modules installed in the `controls` folder.
    services.components = quorvi::makeInstalledComponents();
    // Global state lives for the whole run and is released after the window (exit clean-up).
    quorvi::GlobalState state(services.components);
    int code = 0;
    {
        quorvi::MainWindow window(services, state);
        window.show();
        window.startUp();
        // Media keys, the desktop's media widget and the screen saver.
        quorvi::DesktopBus desktop(window, QDBusConnection::sessionBus());
        window.openFromDesktop(QApplication::arguments().mid(1));
        code = app.exec();
    }
    services.tray.reset();
    (void)code;  // the program always ends with 0
    return 0;
}
