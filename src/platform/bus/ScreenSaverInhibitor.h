#pragma once
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace quorvi {

// Keeps the screen on through org.freedesktop.ScreenSaver on a session bus:
// Inhibit while wanted, UnInhibit with the cookie it gave when no longer
// wanted and when this object goes. Calls never wait on the window's thread
// except the last release (bounded); a program that dies is released by the
// bus when its connection closes.
class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
  public:
    static inline const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

    explicit ScreenSaverInhibitor(QDBusConnection bus, QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void setInhibited(bool on);
    bool wanted() const { return wanted_; }
    // Whether the screen saver has given a cookie that is still held.
    bool held() const { return held_; }

  signals:
    // After each answer of the screen saver (tests wait on it).
    void settled();

  private:
    void request();
    void release();

    std::unique_ptr<QDBusConnection> bus_;
    bool wanted_ = false;
    bool pending_ = false;
    std::optional<QDBusPendingCall> inhibitCall_;
    bool held_ = false;
    uint cookie_ = 0;
};

}  // namespace quorvi
