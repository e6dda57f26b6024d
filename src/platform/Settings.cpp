/*
 * Starts from the built-in defaults and overwrites only the keys the INI file holds, with ports
 * and time-outs range-checked by the shared readers; a missing file returns the defaults
 * unchanged.
 */
#include "platform/Settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <limits>

#include "platform/SettingsValues.h"

namespace quorvi {

QString Settings::siteHost() const {
    const QUrl url(siteBase);
    const QString host = url.host();
    // A siteBase without a scheme, which QUrl reads as a path, has no host and is returned whole.
    return host.isEmpty() ? siteBase : host;
}

QString Settings::settingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quorvi/quorvi.conf");
}

namespace {
using settings::readNumber;
using settings::readText;
void readPort(QSettings& s, const char* key, int& value) {
    // A port such as 0 or 70000 keeps the default and logs a warning.
    readNumber(s, key, value, 1, 65535);
}
// Time-outs in milliseconds: more than zero.
void readTimeout(QSettings& s, const char* key, int& value) {
    // The upper bound is INT_MAX, so any positive int is accepted, from 1 ms up.
    readNumber(s, key, value, 1, std::numeric_limits<int>::max());
}
}  // namespace

Settings Settings::load() {
    Settings out;
    const QString file = settingsFile();
    // Nothing to read: the built-in values stand.
    if (!QFileInfo::exists(file)) return out;
    QSettings s(file, QSettings::IniFormat);
    readText(s, "site/base", out.siteBase);
    readText(s, "site/videoHome", out.videoSiteHome);
    readText(s, "site/p2pDownloadPage", out.p2pDownloadPage);
    readText(s, "site/fillerMarker", out.fillerMarker);
    readText(s, "mail/server", out.mailServer);
    readPort(s, "mail/port", out.mailPort);
    readText(s, "mail/user", out.mailUser);
    readText(s, "mail/password", out.mailPassword);
    readText(s, "mail/recipient", out.mailRecipient);
    readText(s, "mail/caFile", out.mailCaFile);
    readTimeout(s, "mail/connectTimeoutMs", out.mailConnectTimeoutMs);
    readTimeout(s, "mail/totalTimeoutMs", out.mailTotalTimeoutMs);
    readTimeout(s, "http/connectTimeoutMs", out.httpConnectTimeoutMs);
    readTimeout(s, "http/totalTimeoutMs", out.httpTotalTimeoutMs);
    // A password others on the machine can read is no secret.
    const QFileDevice::Permissions shared = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The check follows the reads, so only a non-empty password taken from the file can warn; the
    // settings are returned either way.
    if (!out.mailPassword.isEmpty() && (QFileInfo(file).permissions() & shared)) {
        qWarning(
            "settings: %s holds the mail password but group or others can read it "
            "(chmod 600 it)",
            qUtf8Printable(file));
    }
    return out;
}

}  // namespace quorvi
