#pragma once
#include <QObject>
#include <QString>
#include <functional>

namespace quorvi {

struct PowerOffOutcome {
    bool accepted = false;
    QString error;  // why the request failed; empty when accepted
};

// Powering the machine off.
class Power {
  public:
    using Done = std::function<void(const PowerOffOutcome&)>;
    virtual ~Power() = default;
    // Asks the system to power the machine off now, closing running programs
    // without asking them. Returns at once; `done` is called exactly once,
    // later, on the calling thread (not at all when the service is destroyed
    // first). While one request is pending a second one fails without being sent.
    virtual void powerOff(Done done) = 0;
};

// Power-off through systemd-logind: org.freedesktop.login1.Manager.PowerOff
// over the system D-Bus, interactive, so that polkit may ask the user to
// authenticate. The reply is awaited asynchronously and for at most
// `timeoutMs` (the program gives it two minutes, time to answer a prompt).
class LogindPower : public QObject, public Power {
    Q_OBJECT
  public:
    // An empty `busAddress` means the system bus (DBUS_SYSTEM_BUS_ADDRESS or
    // the standard socket); otherwise the bus at that D-Bus address.
    explicit LogindPower(QString busAddress = {}, int timeoutMs = 25000, QObject* parent = nullptr);
    ~LogindPower() override;
    void powerOff(Done done) override;

  private:
    void finish(const Done& done, const PowerOffOutcome& outcome);

    QString busAddress_;
    QString connectionName_;
    int timeoutMs_;
    bool pending_ = false;
};

}  // namespace quorvi
