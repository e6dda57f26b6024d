#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSystemTrayIcon>

#include "platform/Tray.h"
#include "platform/ui/PlainText.h"

namespace quorvi {

namespace {

// Qt hands balloons to the desktop's notification server when a status
// notifier host runs; that server reads the body as markup. Qt's own balloon
// (no host) shows it as written.
bool balloonsReadMarkup() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

}  // namespace

SystemTray::SystemTray(QObject* parent) : Tray(parent) {}
SystemTray::~SystemTray() {
    remove();
}

void SystemTray::add(const QIcon& icon, const QString& toolTip) {
    if (!icon_) {
        icon_ = new QSystemTrayIcon(this);
        connect(icon_, &QSystemTrayIcon::activated, this, [this] { emit activated(); });
        connect(icon_, &QSystemTrayIcon::messageClicked, this, &Tray::balloonClicked);
    }
    icon_->setIcon(icon);
    icon_->setToolTip(toolTip);
    icon_->show();
}

QString SystemTray::toolTip() const {
    return icon_ ? icon_->toolTip() : QString();
}

void SystemTray::setToolTip(const QString& toolTip) {
    if (icon_) icon_->setToolTip(toolTip);
}

void SystemTray::showBalloon(const QString& title, const QString& text) {
    if (icon_)
        icon_->showMessage(title, balloonsReadMarkup() ? plain::escaped(text) : text,
                           QSystemTrayIcon::NoIcon);
}

bool SystemTray::showsBalloons() const {
    return icon_ && icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable() &&
           QSystemTrayIcon::supportsMessages();
}

void SystemTray::remove() {
    if (!icon_) return;
    icon_->hide();
    delete icon_;
    icon_ = nullptr;
}

}  // namespace quorvi
