#include "desktop/SessionBus.h"

#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>

#include <signal.h>
#include <sys/prctl.h>

#include "support/TestServices.h"

namespace quorvi::test {

namespace {
// Every call and every signal match uses this fixed service name and object path.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.quorvi");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
}  // namespace

SessionBus::SessionBus() {
    // Runs in the child before exec: the kernel sends the daemon SIGTERM if the test process dies
    // without running the destructor.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // --nofork keeps the daemon as this QProcess's child, and --print-address writes the bus
    // address as one line on stdout.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
    // address_ stays empty here, so isRunning reports false and error explains why.
    if (!daemon_.waitForStarted(5000)) {
        error_ =
            QStringLiteral("dbus-daemon did not start (package dbus): ") + daemon_.errorString();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Polls in 200 ms steps for a full line, up to 10 s, stopping early if the daemon exits.
    while (!daemon_.canReadLine() && clock.elapsed() < 10000 &&
           daemon_.state() != QProcess::NotRunning)
        daemon_.waitForReadyRead(200);
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty())
        error_ = QStringLiteral("dbus-daemon gave no address: ") +
                 QString::fromUtf8(daemon_.readAllStandardError());
}

SessionBus::~SessionBus() {
    // SIGTERM first; if the daemon has not finished within 5 s, it is killed.
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished(2000);
    }
}

QDBusConnection SessionBus::connect(const QString& name) const {
    // Qt returns the existing connection for a name already in use, so each user passes a distinct
    // name.
    return QDBusConnection::connectToBus(address_, name);
}

StandInScreenSaver::StandInScreenSaver(QDBusConnection bus) {
    // The slots are exported under the interface named in the class info, and the service name
    // lets the program's calls reach them.
    bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this,
                       QDBusConnection::ExportAllSlots);
    bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
}

uint StandInScreenSaver::Inhibit(const QString& application, const QString&) {
    // Cookies start at 1 and only increase, so the first call logs "Inhibit quorvi 1".
    const uint cookie = next_++;
    held_ << cookie;
    calls << QStringLiteral("Inhibit %1 %2").arg(application).arg(cookie);
    return cookie;
}

void StandInScreenSaver::UnInhibit(uint cookie) {
    // An unknown cookie changes nothing but is still logged; held() counts the cookies still out.
    held_.removeAll(cookie);
    calls << QStringLiteral("UnInhibit %1").arg(cookie);
}

MprisClient::MprisClient(QDBusConnection bus) : bus_(bus) {
    // The old-style slot signature string must match the slot's declared parameters.
    bus_.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(onChanged(QString, QVariantMap, QStringList)));
    bus_.connect(kService, kPath, QStringLiteral("org.mpris.MediaPlayer2.Player"),
                 QStringLiteral("Seeked"), this, SLOT(onSeeked(qlonglong)));
}

QDBusMessage MprisClient::call(const QString& interface, const QString& method,
                               const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    m.setArguments(args);
    // An asynchronous call with events pumped lets the program's own connection, served on this
    // same thread, answer.
    QDBusPendingCall pending = bus_.asyncCall(m, 10000);
    waitUntil([&] { return pending.isFinished(); }, 15000);
    return pending.reply();
}

QVariant MprisClient::get(const QString& interface, const QString& property) {
    const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, property});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QVariantMap MprisClient::getAll(const QString& interface) {
    const QDBusMessage reply = call(kProperties, QStringLiteral("GetAll"), {interface});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    QVariantMap all;
    // GetAll's a{sv} arrives as a QDBusArgument and is demarshalled into the map.
    reply.arguments().first().value<QDBusArgument>() >> all;
    return all;
}

QDBusMessage MprisClient::set(const QString& property, const QVariant& value) {
    return call(kProperties, QStringLiteral("Set"),
                {QStringLiteral("org.mpris.MediaPlayer2.Player"), property,
                 QVariant::fromValue(QDBusVariant(value))});
}

QVariantMap MprisClient::metadata() {
    QVariantMap m;
    const QVariant v = prop("Metadata");
    // Metadata may arrive still marshalled as a QDBusArgument, or else already converted to a map.
    if (v.canConvert<QDBusArgument>())
        v.value<QDBusArgument>() >> m;
    else
        m = v.toMap();
    return m;
}

bool MprisClient::announced(const QString& property, const QVariant& value, int ms) {
    return waitUntil(
        [&] {
            // Every recorded change is scanned, so a value counts even if a later one replaced it,
            // for example Playing after it became Paused.
            for (const QVariantMap& c : changes)
                if (c.contains(property) && c.value(property) == value) return true;
            return false;
        },
        ms);
}

void MprisClient::onChanged(const QString& interface, const QVariantMap& changed,
                            const QStringList&) {
    if (interface == QLatin1String("org.mpris.MediaPlayer2.Player")) changes << changed;
}

void MprisClient::onSeeked(qlonglong position) {
    seeks << position;
}

}  // namespace quorvi::test
