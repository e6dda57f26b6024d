#include "platform/Services.h"

namespace quorvi {

Services makeDesktopServices(const Settings& settings) {
    Services s;
    s.settings = settings;
    s.dialogs = std::make_shared<QtDialogs>();
    s.http = std::make_shared<CurlHttp>(
        HttpTimeouts{settings.httpConnectTimeoutMs, settings.httpTotalTimeoutMs});
    s.shell = std::make_shared<DesktopShell>();
    s.registry = std::make_shared<EmptyRegistry>();
    s.screen = std::make_shared<DesktopScreen>();
    s.tray = std::make_shared<SystemTray>();
    return s;
}

}  // namespace quorvi
