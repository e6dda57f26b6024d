#pragma once
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "controls/Component.h"
#include "controls/mediaplayer/MediaPlayerStates.h"
#include "controls/mpv/MpvOptions.h"
#include "controls/mpv/PlayerSurface.h"

namespace quorvi {

class MpvCore;

// Our media-player control on libmpv: the members the program uses, with the
// published open-state (0-21) and play-state (0-11) numbering, raised as the
// openStateChange and playStateChange events. The picture fills the control,
// and the control fills the host widget it is created in, following its size;
// parked at 0 x 0 it goes on playing.
//
// Only network streams are played (see MediaLinks.h), and udp / rtp links of
// the user's own lists (loaded with kOwnListOption); any other address
// behaves as a medium that cannot be opened.
class MediaPlayerControl : public PlayerSurface {
    Q_OBJECT
  public:
    explicit MediaPlayerControl(QWidget* host,
                                const MpvOptions& options = MpvOptions::forThisProcess());

    // URL: put opens the address (and plays it at once with autoStart on);
    // get gives the current address. An empty address closes.
    QString url() const { return url_; }
    void setUrl(const QString& address);
    // Player options for the next URL put only (and its reconnects): a
    // channel's referrer or user agent. Every URL put uses them up.
    void setLoadOptions(const QVariantMap& options) { nextLoadOptions_ = options; }
    const QVariantMap& loadOptions() const { return loadOptions_; }
    void close();
    int playState() const { return playState_; }
    int openState() const { return openState_; }

    // controls
    void play();
    void pause();
    void stop();
    double currentPosition() const;
    void setCurrentPosition(double seconds);
    QString currentPositionString() const;
    // currentMedia: its length in seconds (0 for a live stream or nothing open).
    double duration() const;

    // settings
    bool autoStart() const { return autoStart_; }
    void setAutoStart(bool on) { autoStart_ = on; }
    int volume() const { return volume_; }
    void setVolume(int volume);

    // network (percent)
    int bufferingProgress() const;
    int downloadProgress() const;

    // "none" (picture only) is what this control always shows; the value is kept.
    QString uiMode() const { return uiMode_; }
    void setUiMode(const QString& mode) { uiMode_ = mode; }
    bool windowlessVideo() const { return windowlessVideo_; }
    void setWindowlessVideo(bool on) { windowlessVideo_ = on; }
    // true: the picture fills the control; false: its aspect ratio is kept.
    bool stretchToFit() const { return stretchToFit_; }
    void setStretchToFit(bool on);

  signals:
    void openStateChange(int newState);
    void playStateChange(int newState);

  private:
    void openCurrent();
    // Raises the happening's events; false when a handler meanwhile gave the
    // control something else to do (the rest of the sequence is then void).
    bool happen(PlayerHappening h);
    void refreshPlayingState();
    void onFileStarted();
    void onFileLoaded();
    void onFileEnded(int reason);
    void streamLost();
    void reconnect();
    bool isNetwork() const;

    QString url_;
    QVariantMap nextLoadOptions_;
    QVariantMap loadOptions_;
    int playState_ = PlayState::Undefined;
    int openState_ = OpenState::Undefined;
    bool autoStart_ = true;
    int volume_ = 100;
    QString uiMode_ = QStringLiteral("full");
    bool windowlessVideo_ = false;
    bool stretchToFit_ = false;

    // The medium's events belong to the control's task only while no stop,
    // close or other address came after the load (a handler may give one
    // while the load's texts are being shown).
    bool ownLoad() const { return loadEpoch_ == epoch_; }

    // Bumped by every call that gives the control a new task.
    quint64 epoch_ = 0;
    // The task that issued the medium's load.
    quint64 loadEpoch_ = ~quint64(0);
    bool restarted_ = false;
    bool userPaused_ = false;
    bool waitingForPlay_ = false;
    int downloadSeen_ = 0;
    int reconnects_ = 0;
    bool reconnecting_ = false;
    QTimer reconnectTimer_;
};

// "MM:SS", from one hour "H:MM:SS", of whole seconds (truncated).
QString formatPositionString(double seconds);

// The built-in media-player component: the control inside `host` and its
// by-name interface (members URL, close, playState, openState, uiMode,
// windowlessVideo, stretchToFit, and the objects controls, settings and
// network; "controls.play" and the like reach an object's member directly).
ComponentInstance createMediaPlayer(QWidget* host);
ComponentInstance createMediaPlayer(QWidget* host, const MpvOptions& options);

}  // namespace quorvi
