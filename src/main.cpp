// QUORVI: the program entry.

#include <QApplication>

#include "app/GlobalState.h"
#include "app/MainWindow.h"
#include "controls/ComponentRegistry.h"
#include "platform/QuitOnSignal.h"
#include "platform/Services.h"
#include "platform/WebEngineEnvironment.h"

int main(int argc, char* argv[]) {
    // SIGTERM and SIGINT end the program with its clean-up from the first moment.
    quorvi::catchTerminationSignals();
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
        // A request to end that came before the event loop (during a box of
        // the start-up, say) ends the program here, through the same clean-up.
        if (!quorvi::terminationRequested()) {
            window.show();
            window.startUp();
        }
        if (!quorvi::terminationRequested()) code = app.exec();
    }
    services.tray.reset();
    (void)code;  // the program always ends with 0
    return 0;
}
