// QUORVI: the program entry.

#include <QApplication>

#include "app/FirstShow.h"
#include "app/GlobalState.h"
#include "app/MainWindow.h"
#include "controls/ComponentRegistry.h"
#include "platform/QuitOnSignal.h"
#include "platform/Services.h"
#include "platform/WebEngineEnvironment.h"

int main(int argc, char* argv[]) {
    // Started as root without the sandbox switched off explicitly: ends here.
    if (!quorvi::prepareWebEngineEnvironment(argc, argv)) return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvi"));
    // MainWindow hides to the tray; only the exit prompt ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    quorvi::prepareNumericLocale();
    quorvi::quitOnTerminationSignals();

    quorvi::Services services = quorvi::makeDesktopServices(quorvi::Settings::load());
    // Built-in components and the modules installed in the `controls` folder.
    services.components = quorvi::makeInstalledComponents();
    // Global state lives for the whole run and is released after the window (exit clean-up).
    quorvi::GlobalState state(services.components);
    int code = 0;
    {
        quorvi::MainWindow window(services, state);
        window.startUpBeforeShow();
        window.show();
        // Web views, players and downloads come right after the first picture.
        quorvi::afterFirstPaint(&window, [&window] { window.startUpAfterShow(); });
        code = app.exec();
    }
    services.tray.reset();
    (void)code;  // the program always ends with 0
    return 0;
}
