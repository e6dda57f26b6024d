#pragma once
// A private session bus for one test program (dbus-daemon --session), a
// stand-in screen saver on it that records Inhibit and UnInhibit, and a
// client connection that calls, reads and records PropertiesChanged.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

namespace quorvi::test {

class SessionBus {
  public:
    SessionBus();
    ~SessionBus();
    bool isRunning() const { return !address_.isEmpty(); }
    QString address() const { return address_; }
    QString error() const { return error_; }
    // A connection of its own on this bus.
    QDBusConnection connect(const QString& name) const;

  private:
    QProcess daemon_;
    QString address_;
    QString error_;
};

// org.freedesktop.ScreenSaver as a desktop would offer it; every call is logged
// as "Inhibit quorvi 1" or "UnInhibit 1".
class StandInScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
  public:
    explicit StandInScreenSaver(QDBusConnection bus);
    QStringList calls;
    int held() const { return held_.size(); }

  public slots:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);

  private:
    QList<uint> held_;
    uint next_ = 1;
};

// A client of the media interface.
class MprisClient : public QObject {
    Q_OBJECT
  public:
    explicit MprisClient(QDBusConnection bus);
    // Calls and waits (processing events) for the reply; the reply message.
    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& args = {});
    QDBusMessage player(const QString& method, const QVariantList& args = {}) {
        return call(QStringLiteral("org.mpris.MediaPlayer2.Player"), method, args);
    }
    QVariant get(const QString& interface, const QString& property);
    QVariant prop(const char* property) {
        return get(QStringLiteral("org.mpris.MediaPlayer2.Player"), QString::fromLatin1(property));
    }
    QVariantMap getAll(const QString& interface);
    QDBusMessage set(const QString& property, const QVariant& value);
    // Metadata read over the bus.
    QVariantMap metadata();

    // Every PropertiesChanged seen: the changed values.
    QList<QVariantMap> changes;
    QList<qlonglong> seeks;
    // Whether a PropertiesChanged has carried `property` = `value`, waiting up to `ms`.
    bool announced(const QString& property, const QVariant& value, int ms = 20000);

  private slots:
    void onChanged(const QString& interface, const QVariantMap& changed, const QStringList&);
    void onSeeked(qlonglong position);

  private:
    QDBusConnection bus_;
};

}  // namespace quorvi::test
