#include "platform/Services.h"

#include "platform/ProgramFolders.h"

namespace quorvi {

Services makeDesktopServices(const Settings& settings) {
    Services s;
    s.settings = settings;
    s.dialogs = std::make_shared<QtDialogs>();
    s.http = std::make_shared<CurlHttp>(
        HttpTimeouts{settings.httpConnectTimeoutMs, settings.httpTotalTimeoutMs});
    s.mail = std::make_shared<CurlMail>(mailAccountFrom(settings));
    s.shell = std::make_shared<DesktopShell>();
    // Installable components live in the `controls` folder beside the
    // program, or in the installed one.
    s.registry = std::make_shared<DesktopRegistry>(programControlsFolder());
    s.screen = std::make_shared<DesktopScreen>();
    s.tray = std::make_shared<SystemTray>();
    // Two minutes for an answer: polkit may first ask the user for a password.
    s.power = std::make_shared<LogindPower>(QString(), 120000);
    s.clock = std::make_shared<SystemClock>();
    s.hotkeys = std::make_shared<X11Hotkeys>();
    return s;
}

MailAccount mailAccountFrom(const Settings& settings) {
    MailAccount a;
    a.server = settings.mailServer;
    a.port = settings.mailPort;
    a.user = settings.mailUser;
    a.password = settings.mailPassword;
    a.caFile = settings.mailCaFile;
    a.connectTimeoutMs = settings.mailConnectTimeoutMs;
    a.totalTimeoutMs = settings.mailTotalTimeoutMs;
    return a;
}

}  // namespace quorvi
