#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

#include "platform/Power.h"

namespace quorvi {

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
int connectionSerial = 0;
}  // namespace

LogindPower::LogindPower(QString busAddress, int timeoutMs, QObject* parent)
    : QObject(parent),
      busAddress_(std::move(busAddress)),
      connectionName_(QStringLiteral("quorvi-power-%1").arg(++connectionSerial)),
      timeoutMs_(timeoutMs) {}

LogindPower::~LogindPower() {
    if (!busAddress_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
}

void LogindPower::finish(const Done& done, const PowerOffOutcome& outcome) {
    // Failures found before anything is sent are reported later too, so that
    // callers see one behaviour.
    QTimer::singleShot(0, this, [done, outcome] {
        if (done) done(outcome);
    });
}

void LogindPower::powerOff(Done done) {
    if (pending_) {
        finish(done, {false, QStringLiteral("a power-off request is already pending")});
        return;
    }
    QDBusConnection bus = busAddress_.isEmpty()
                              ? QDBusConnection::systemBus()
                              : QDBusConnection::connectToBus(busAddress_, connectionName_);
    if (!bus.isConnected()) {
        QString why = bus.lastError().message();
        // A failed private connection is dropped so that a later request may try again.
        if (!busAddress_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
        finish(done, {false, QStringLiteral("no system bus: ") +
                                 (why.isEmpty() ? QStringLiteral("not connected") : why)});
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("PowerOff"));
    // Interactive: polkit may ask the user for a password (an administrator's
    // consent, or leave to override another session or an inhibitor).
    call << true;
    pending_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, done](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                pending_ = false;
                QDBusPendingReply<> reply = *w;
                PowerOffOutcome outcome;
                if (reply.isError()) {
                    outcome.error =
                        reply.error().name() + QStringLiteral(": ") + reply.error().message();
                } else {
                    outcome.accepted = true;
                }
                if (done) done(outcome);
            });
}

}  // namespace quorvi
