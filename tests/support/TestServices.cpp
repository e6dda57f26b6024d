#include "support/TestServices.h"

#include <QThread>
#include <QTimer>

#include "controls/ComponentRegistry.h"

namespace quorvi::test {

TestServices::TestServices() {
    services.settings = Settings{};
    services.settings.httpConnectTimeoutMs = 2000;
    services.settings.httpTotalTimeoutMs = 5000;
    services.dialogs = dialogs;
    services.tray = tray;
    // The client gets the same 2000 and 5000 ms limits as the settings above.
    services.http = std::make_shared<CurlHttp>(HttpTimeouts{2000, 5000});
    services.mail = std::make_shared<CurlMail>(mailAccountFrom(services.settings));
    services.shell = shell;
    services.registry = std::make_shared<EmptyRegistry>();
    services.screen = std::make_shared<DesktopScreen>();
    services.power = power;
    services.clock = clock;
    // Built-in components only: installable modules are loaded by the tests
    // that need them, from a folder of their own.
    auto components = std::make_shared<ComponentRegistry>();
    registerBuiltinComponents(*components);
    services.components = components;
    services.hotkeys = std::make_shared<X11Hotkeys>();
}

void RecordingPower::powerOff(Done done) {
    ++requests;
    // The outcome is copied when the request is made and reported on a later event-loop pass, so
    // the caller never gets its answer inside powerOff and a test must pump events to see it.
    QTimer::singleShot(0, this, [done, outcome = outcome] {
        if (done) done(outcome);
    });
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace quorvi::test
