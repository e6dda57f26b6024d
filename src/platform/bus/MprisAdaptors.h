/*
 * Declares the D-Bus side of the media player: MprisRootAdaptor answers org.mpris.MediaPlayer2 and
 * MprisPlayerAdaptor answers org.mpris.MediaPlayer2.Player. Both adaptors hang off one MprisObject
 * and hold a reference to the same MprisService. Most property reads come from the service's
 * stored state or from its target, and method calls are forwarded to the target. The service must
 * outlive the object, because each adaptor keeps only a reference to it.
 */
#pragma once
// The two MPRIS 2 interfaces as Qt D-Bus adaptors over one MprisService.

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace quorvi {

class MprisService;

class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool Fullscreen READ fullscreen)
    Q_PROPERTY(bool CanSetFullscreen READ canSetFullscreen)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
  public:
    MprisRootAdaptor(QObject* object, MprisService& service);

    // The root capabilities are constants, so they are never announced as changed; only the player
    // properties compared in setState take part in PropertiesChanged.
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool fullscreen() const { return false; }
    bool canSetFullscreen() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const { return QStringLiteral("quorvi"); }
    // Empty scheme and type lists tell clients that OpenUri accepts nothing, and that slot answers
    // with a NotSupported error.
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

  public slots:
    void Raise();
    void Quit();

  private:
    MprisService& service_;
};

class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
  public:
    MprisPlayerAdaptor(QObject* object, MprisService& service);

    QString playbackStatus() const;
    // This getter also serves MinimumRate and MaximumRate, so a client sees an allowed range of
    // exactly 1.0 to 1.0.
    double rate() const { return 1.0; }
    // The rate is fixed; a request for another one changes nothing.
    void setRate(double) {}
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    // Position is read live from the target, in microseconds, not from the stored state.
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canControl() const { return true; }

  public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // The offset is relative to the current position, in microseconds, and is passed to the target
    // unchanged.
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString& uri);

  signals:
    // Emitted only through MprisService::seeked, because the constructor turns off automatic
    // relaying.
    void Seeked(qlonglong position);

  private:
    MprisService& service_;
};

// The object registered on the bus: it carries both adaptors and lets a
// call answer with an error.
class MprisObject : public QObject, public QDBusContext {
    Q_OBJECT
  public:
    explicit MprisObject(MprisService& service);
    // Both adaptors are created with this object as their parent in the constructor, so the
    // pointers stay valid for the object's lifetime.
    MprisRootAdaptor* root;
    MprisPlayerAdaptor* player;
};

// The metadata map of a state, as the player interface gives it.
struct MprisState;
QVariantMap mprisMetadata(const MprisState& state);

}  // namespace quorvi
