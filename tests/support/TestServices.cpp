#include "support/TestServices.h"

#include <QThread>

namespace quorvi::test {

TestServices::TestServices() {
    services.settings = Settings{};
    services.settings.httpConnectTimeoutMs = 2000;
    services.settings.httpTotalTimeoutMs = 5000;
    services.dialogs = dialogs;
    services.tray = tray;
    services.http = std::make_shared<CurlHttp>(HttpTimeouts{2000, 5000});
    services.mail = std::make_shared<CurlMail>(mailAccountFrom(services.settings));
    services.shell = shell;
    services.registry = std::make_shared<EmptyRegistry>();
    services.screen = std::make_shared<DesktopScreen>();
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
