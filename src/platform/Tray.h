#pragma once
#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;

namespace quorvi {

// The program's notification-area icon: one icon, a tooltip, a menu shown on
// request, and balloon tips. The tooltip is what other windows change (the
// timed shutdown writes its countdown there).
class Tray : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    virtual void add(const QIcon& icon, const QString& toolTip) = 0;
    virtual QString toolTip() const = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    virtual void showBalloon(const QString& title, const QString& text) = 0;
    virtual void remove() = 0;
    // Whether balloon tips can be seen (an icon shown where a tray host lives).
    virtual bool showsBalloons() const { return true; }

  signals:
    // Any mouse event on the icon (press, double click, context request).
    void activated();
    // The user clicked the last balloon tip.
    void balloonClicked();
};

class SystemTray : public Tray {
    Q_OBJECT
  public:
    explicit SystemTray(QObject* parent = nullptr);
    ~SystemTray() override;
    void add(const QIcon& icon, const QString& toolTip) override;
    QString toolTip() const override;
    void setToolTip(const QString& toolTip) override;
    void showBalloon(const QString& title, const QString& text) override;
    void remove() override;
    bool showsBalloons() const override;

  private:
    QSystemTrayIcon* icon_ = nullptr;
};

}  // namespace quorvi
