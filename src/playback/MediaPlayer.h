#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "controls/Component.h"
#include "controls/Dispatch.h"

namespace quorvi {

// The media-player control of a window (`播放器1`): created inside its host
// widget by a component factory, used by member name, its open-state and
// play-state events (the control's openStateChange(int) and
// playStateChange(int) signals) raised here again. Without a control every
// put and call does nothing and every read gives 0 or empty text.
//
// The control (a player core) is made on first use, not with this object:
// the window that holds it can be shown before any player exists.
class MediaPlayer : public QObject {
    Q_OBJECT
  public:
    MediaPlayer(QWidget* host, const ComponentFactory& factory, QObject* parent = nullptr);

    QWidget* host() const { return host_; }
    // The control, made now when it has not been yet.
    const DispatchPtr& control() const;

    // Moves the host (the control fills it); 0, 0, 0, 0 parks the player.
    void move(int left, int top, int width, int height);

    void setUrl(const QString& address);
    // The address with player options for this load only (see kLoadOptionsRole).
    void setUrl(const QString& address, const QVariantMap& loadOptions);
    QString url() const;
    void close();
    int playState() const;
    void put(const QString& member, const QVariant& value);

    // The control's sub-objects as the program keeps them.
    void fetchControls();
    void fetchSettings();
    void fetchNetwork();
    void releaseNetwork() { network_.reset(); }
    const DispatchPtr& controls() const { return controls_; }
    const DispatchPtr& settings() const { return settings_; }
    const DispatchPtr& network() const { return network_; }

  signals:
    void openStateChange(int newState);
    void playStateChange(int newState);

  private:
    DispatchPtr object(const QString& name) const;

    QPointer<QWidget> host_;
    ComponentFactory factory_;
    mutable bool created_ = false;
    mutable DispatchPtr control_;
    DispatchPtr controls_;
    DispatchPtr settings_;
    DispatchPtr network_;
};

}  // namespace quorvi
