#include "platform/Settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace quorvi {

QString Settings::siteHost() const {
    const QUrl url(siteBase);
    const QString host = url.host();
    return host.isEmpty() ? siteBase : host;
}

QString Settings::settingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quorvi/quorvi.conf");
}

namespace {
void readText(QSettings& s, const char* key, QString& value) {
    if (s.contains(QLatin1String(key))) value = s.value(QLatin1String(key)).toString();
}
void readInt(QSettings& s, const char* key, int& value) {
    bool ok = false;
    const int v = s.value(QLatin1String(key)).toInt(&ok);
    if (ok) value = v;
}
}  // namespace

Settings Settings::load() {
    Settings out;
    const QString file = settingsFile();
    if (!QFileInfo::exists(file)) return out;
    QSettings s(file, QSettings::IniFormat);
    readText(s, "site/base", out.siteBase);
    readText(s, "site/videoHome", out.videoSiteHome);
    readText(s, "site/p2pDownloadPage", out.p2pDownloadPage);
    readText(s, "site/fillerMarker", out.fillerMarker);
    readText(s, "mail/server", out.mailServer);
    readInt(s, "mail/port", out.mailPort);
    readText(s, "mail/user", out.mailUser);
    readText(s, "mail/password", out.mailPassword);
    readText(s, "mail/recipient", out.mailRecipient);
    readText(s, "mail/caFile", out.mailCaFile);
    readInt(s, "mail/connectTimeoutMs", out.mailConnectTimeoutMs);
    readInt(s, "mail/totalTimeoutMs", out.mailTotalTimeoutMs);
    readInt(s, "http/connectTimeoutMs", out.httpConnectTimeoutMs);
    readInt(s, "http/totalTimeoutMs", out.httpTotalTimeoutMs);
    return out;
}

}  // namespace quorvi
