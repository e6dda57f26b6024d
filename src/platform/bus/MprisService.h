#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace quorvi {

class MprisObject;

// What the desktop's media keys and media widget may ask of the player.
class MprisTarget {
  public:
    virtual ~MprisTarget() = default;
    virtual void raise() = 0;
    virtual void quit() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playPause() = 0;
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    // Relative to the current position, microseconds.
    virtual void seek(qint64 offsetUs) = 0;
    virtual void setPosition(const QString& trackId, qint64 positionUs) = 0;
    // 0.0 - 1.0.
    virtual void setVolume(double volume) = 0;
    // Read when a client asks (the position is never announced).
    virtual qint64 positionUs() const = 0;
};

// The player as the media interface shows it.
struct MprisState {
    QString status = QStringLiteral("Stopped");  // "Playing", "Paused", "Stopped"
    QString trackId = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
    QString title;
    QStringList artist;
    QString album;
    qint64 lengthUs = 0;  // 0: unknown
    double volume = 1.0;
    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;
    bool canGoNext = false;
    bool canGoPrevious = false;

    bool operator==(const MprisState&) const = default;
};

// org.mpris.MediaPlayer2.quorvi on a session bus: the root and player
// interfaces of MPRIS 2 at /org/mpris/MediaPlayer2. Calls go to the target;
// setState() announces what changed with PropertiesChanged.
class MprisService : public QObject {
    Q_OBJECT
  public:
    static inline const QString kServiceName = QStringLiteral("org.mpris.MediaPlayer2.quorvi");
    static inline const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
    static inline const QString kIdentity = QStringLiteral("QUORVI网络电影电视");

    MprisService(MprisTarget& target, QObject* parent = nullptr);
    ~MprisService() override;

    // Registers the object and takes the service name; false (and nothing
    // registered) when the bus refuses either.
    bool registerOn(QDBusConnection bus);

    void setState(const MprisState& state);
    const MprisState& state() const { return state_; }
    // Tells clients that the position jumped.
    void seeked(qint64 positionUs);

    MprisTarget& target() const { return target_; }

  private:
    MprisTarget& target_;
    MprisState state_;
    std::unique_ptr<QDBusConnection> bus_;
    MprisObject* object_ = nullptr;
};

}  // namespace quorvi
