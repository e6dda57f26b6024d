#pragma once
#include <QString>

namespace quorvi {

// Built-in configuration of the program. The values are fixed at build time;
// an optional settings file (never written by the program, never asked of the
// user) may override them for a deployment or a test run.
struct Settings {
    // Publisher's site: every page and file is siteBase + a path such as "/最新.txt".
    QString siteBase = QStringLiteral("http://127.0.0.1:8066");
    // Video-sharing site's home address, without scheme.
    QString videoSiteHome = QStringLiteral("127.0.0.1:8066/v/index.html");
    // Where the P2P player can be downloaded.
    QString p2pDownloadPage = QStringLiteral("http://127.0.0.1:8066/qvod/download.html");
    // Filler marker woven into private "HEHE://" links.
    QString fillerMarker = QStringLiteral("<hehe>");

    // Feedback mail. No password is built in: it comes only from the settings file.
    QString mailServer = QStringLiteral("127.0.0.1");
    int mailPort = 2525;
    QString mailUser = QStringLiteral("report@quorvi.example");
    QString mailPassword;
    // The publisher's second mailbox, which receives the feedback; the sender
    // is the login user's own mailbox.
    QString mailRecipient = QStringLiteral("feedback@quorvi.example");
    // Certificate authorities for the mail server's STARTTLS; empty = the system's.
    QString mailCaFile;
    int mailConnectTimeoutMs = 5000;
    int mailTotalTimeoutMs = 30000;

    // Every network wait is bounded.
    int httpConnectTimeoutMs = 5000;
    int httpTotalTimeoutMs = 20000;

    // The site's host name as shown in the status bar ("官方网站：" + host).
    QString siteHost() const;

    // Defaults overridden by the optional settings file, if there is one.
    static Settings load();
    // $XDG_CONFIG_HOME/quorvi/quorvi.conf (or its standard equivalent).
    static QString settingsFile();
};

}  // namespace quorvi
