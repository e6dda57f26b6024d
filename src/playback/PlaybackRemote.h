#pragma once
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

#include "platform/bus/MprisService.h"
#include "playback/EngineStarts.h"
#include "playback/PlaybackUnits.h"
#include "playback/ProgrammeActivation.h"

namespace quorvi {

class LocalFiles;
class PlayerWindow;
class Transport;

// The player as the desktop sees it (media keys, media widget, screen
// saver): the player started last, that is MainWindow's engines after a
// programme or a local file started, or PlayerWindow after it was given an
// address. Requests go through the same engine calls as the transport
// buttons; the engine that toggles (the FLV movie's "play") is sent its
// call only when the player is not already where the request wants it.
// The state is worked out again whenever the players report a change (never
// on a timer) and announced when it differs.
class PlaybackRemote : public QObject, public MprisTarget {
    Q_OBJECT
  public:
    struct Hooks {
        std::function<void()> raise;
        std::function<void()> quit;
        // The programme guide's current title for a programme name, if any
        // (call refresh() when it changes).
        std::function<QString(const QString& programme)> guideTitle;
    };

    PlaybackRemote(const PlaybackUnits& units, PlaybackEngines engines, Transport& transport,
                   ProgrammeActivation& activation, LocalFiles& localFiles, Hooks hooks,
                   QObject* parent = nullptr);

    // The video-site viewer's window was given an address: it is followed now.
    void followPlayerWindow(PlayerWindow* window);

    MprisState state() const { return state_; }
    bool pictureShown() const { return picture_; }
    // Works the state out now (otherwise it is done once events are handled).
    void refresh();

    void raise() override;
    void quit() override;
    void play() override;
    void pause() override;
    void playPause() override;
    void stop() override;
    void next() override;
    void previous() override;
    void seek(qint64 offsetUs) override;
    void setPosition(const QString& trackId, qint64 positionUs) override;
    void setVolume(double volume) override;
    qint64 positionUs() const override;

  signals:
    void stateChanged(const quorvi::MprisState& state);
    // A picture plays (or no longer does).
    void pictureChanged(bool playing);
    void seeked(qint64 positionUs);

  private slots:
    void schedule();

  private:
    enum class Source { None, Main, Window };
    enum class Engine { None, Flv, P2p, Media };

    Engine mainEngine() const;
    QString status() const;
    double seconds(bool length) const;
    bool picture() const;
    QString title() const;
    QTreeView* playingList() const;
    int neighbourRow(int step) const;
    void step(int step);
    void seekTo(double seconds);
    void watchPlayers(QWidget* host);
    void watchList();
    void started(Source source);

    PlaybackUnits units_;
    PlaybackEngines engines_;
    Transport& transport_;
    ProgrammeActivation& activation_;
    Hooks hooks_;
    Source source_ = Source::None;
    bool mainStarted_ = false;
    bool localFile_ = false;
    bool fromList_ = false;
    ProgrammeActivation::Section section_ = ProgrammeActivation::HdTv;
    QPointer<PlayerWindow> window_;
    int track_ = 0;
    bool scheduled_ = false;
    MprisState state_;
    bool picture_ = false;
    QSet<QObject*> watched_;
    QList<QMetaObject::Connection> listWatch_;
};

}  // namespace quorvi
