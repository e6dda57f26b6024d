// QUORVI: the program entry.

#include <QApplication>
#include <QDBusConnection>
#include <cstdio>
#include <memory>

#include "app/DesktopWiring.h"
#include "app/FirstShow.h"
#include "app/GlobalState.h"
#include "app/MainWindow.h"
#include "controls/ComponentRegistry.h"
#include "controls/mpv/MpvOptions.h"
#include "features/desktop/DesktopBus.h"
#include "platform/DisplayPlatform.h"
#include "platform/QuitOnSignal.h"
#include "platform/Services.h"
#include "platform/SingleInstance.h"
#include "platform/VideoSettings.h"
#include "platform/WebEngineEnvironment.h"
#include "sources/PrintList.h"

int main(int argc, char* argv[]) {
    // `quorvi --print-list LIST`: how a channel list reads, as JSON; no window.
    if (argc >= 2 && qstrcmp(argv[1], "--print-list") == 0)
        return quorvi::printListCommand(argc, argv);
    // SIGTERM and SIGINT end the program with its clean-up from the first moment.
    quorvi::catchTerminationSignals();
    // A program already running takes this start's arguments; this start ends.
    const QStringList arguments = quorvi::SingleInstance::arguments(argc, argv);
    const QString socket = quorvi::SingleInstance::socketPath();
    switch (quorvi::SingleInstance::handOver(socket, arguments)) {
        case quorvi::SingleInstance::HandOver::Taken:
            return 0;
        case quorvi::SingleInstance::HandOver::NoAnswer:
            // Its socket stays: starting beside it would make a second program.
            std::fputs(
                "quorvi: a running QUORVI does not answer; not starting a second one.\n"
                "End the running program, then start QUORVI again.\n",
                stderr);
            return 1;
        case quorvi::SingleInstance::HandOver::NobodyListens:
            break;
    }

    // Started as root without the sandbox switched off explicitly: ends here.
    if (!quorvi::prepareWebEngineEnvironment(argc, argv)) return 1;
    quorvi::preferX11OnWayland(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvi"));
    // MainWindow hides to the tray; only the exit prompt ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    quorvi::prepareNumericLocale();
    quorvi::quitOnTerminationSignals();
    // Later starts find this one from here on; what they hand over waits for
    // the window in the socket's queue.
    quorvi::SingleInstance instance(socket);
    instance.listen();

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
        QObject::connect(&instance, &quorvi::SingleInstance::argumentsReceived, &window,
                         &quorvi::MainWindow::takeArguments);
        // Media keys, the desktop's media widget and the screen saver: made
        // with the players (after the first picture, or earlier when a later
        // start hands its arguments over first), before anything named on a
        // command line plays.
        std::unique_ptr<quorvi::DesktopBus> desktop;
        QObject::connect(&window, &quorvi::MainWindow::startedUp, &window, [&window, &desktop] {
            desktop = quorvi::makeDesktopBus(window, QDBusConnection::sessionBus());
        });
        // A request to end that came before the event loop (during a box of
        // the start-up, say) ends the program here, through the same clean-up.
        if (!quorvi::terminationRequested()) window.startUpBeforeShow();
        if (!quorvi::terminationRequested()) {
            window.show();
            // Web views, players and downloads come right after the first
            // picture; the programmes named on the command line then open.
            quorvi::afterFirstPaint(&window, [&window, arguments] {
                if (quorvi::terminationRequested()) return;
                window.startUpAfterShow();
                for (const QString& a : arguments) window.openArgument(a);
            });
            code = app.exec();
        }
    }
    services.tray.reset();
    (void)code;  // the program always ends with 0
    return 0;
}
