/*
 * Runs a small state machine over three flags: wanted_ is what the caller asked for, pending_
 * marks an Inhibit call in flight, and held_ says a cookie is held. setInhibited records the wish
 * and starts Inhibit or UnInhibit only when no Inhibit is pending. When the answer arrives, the
 * handler compares it with the current wish and releases the cookie at once if the wish has turned
 * off.
 */
#include "platform/bus/ScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quorvi {

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// The first value limits each asynchronous call; the second bounds the blocking UnInhibit in the
// destructor.
constexpr int kCallTimeoutMs = 3000;
constexpr int kLastReleaseTimeoutMs = 500;
}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::make_unique<QDBusConnection>(bus)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    wanted_ = false;
    // An Inhibit still under way is answered first (within its time-out), so
    // that its cookie is not left held.
    if (pending_ && inhibitCall_) {
        // This blocks for up to the call's time-out, so that a cookie granted during destruction
        // can still be released below.
        inhibitCall_->waitForFinished();
        QDBusPendingReply<uint> reply = *inhibitCall_;
        if (!reply.isError()) {
            cookie_ = reply.value();
            held_ = true;
        }
    }
    if (!held_ || !bus_->isConnected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << cookie_;
    bus_->call(call, QDBus::Block, kLastReleaseTimeoutMs);
    held_ = false;
}

void ScreenSaverInhibitor::setInhibited(bool on) {
    if (on == wanted_) return;
    wanted_ = on;
    // While an Inhibit is under way its answer decides what follows.
    if (pending_) return;
    if (on)
        request();
    else
        release();
}

void ScreenSaverInhibitor::request() {
    if (!bus_->isConnected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("quorvi") << QStringLiteral("正在播放");
    // pending_ is set before the call, so any setInhibited calls during the wait only update
    // wanted_.
    pending_ = true;
    inhibitCall_ = bus_->asyncCall(call, kCallTimeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(*inhibitCall_, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        pending_ = false;
        inhibitCall_.reset();
        QDBusPendingReply<uint> reply = *w;
        // No screen saver on the bus: nothing to hold, nothing to release.
        if (!reply.isError()) {
            cookie_ = reply.value();
            held_ = true;
        }
        // After on, off, on during one wait, wanted_ is true again and the granted cookie is
        // simply kept.
        if (!wanted_) release();
        emit settled();
    });
}

void ScreenSaverInhibitor::release() {
    if (!held_) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << cookie_;
    // held_ is cleared without waiting for the answer, so a new request can start at once; the
    // UnInhibit reply is never checked.
    held_ = false;
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        emit settled();
    });
}

}  // namespace quorvi
