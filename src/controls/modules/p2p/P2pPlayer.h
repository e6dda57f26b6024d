#pragma once
#include <QString>

#include "controls/mpv/MpvOptions.h"
#include "controls/mpv/PlayerSurface.h"

namespace quorvi {

// Our P2P film player on libmpv, with the members of the published control.
// It plays network links (see MediaLinks.h) and local files given as an
// absolute path of an existing file (what the open-file dialog returns).
//
// PlayState: 0 stopped, nothing loaded, the film ended or could not be
// opened; 1 opening (connecting, reading the headers); 2 paused; 3 playing;
// 4 buffering (waiting for data). No other values are used.
class P2pPlayer : public PlayerSurface {
    Q_OBJECT
  public:
    P2pPlayer(QWidget* host, const MpvOptions& options);

    void play();
    void pauseFilm();
    void stopFilm();
    int playState() const;
    QString url() const { return url_; }
    void setUrl(const QString& url) { url_ = url; }
    int currentPos() const;
    void setCurrentPos(int seconds);
    int duration() const;
    int volume() const { return volume_; }
    void setVolume(int volume);
    // Share of the medium fetched so far, percent (100 for a local file).
    int downPercent() const;
    int bufferPercent() const;
    // Fetch speed in KiB/s.
    int rate() const;
    // "title|width×height|duration seconds" of the medium, empty when none.
    QString mainInfo() const;

    // Kept and answered back; they change nothing in this player.
    int showControl = 0;
    int adjustVideo = 0;
    int viewFrame = 0;
    int full = 0;
    QString nextDown;

  private:
    bool isLocal() const;

    QString url_;
    QString openedUrl_;
    bool active_ = false;
    bool restarted_ = false;
    bool userPaused_ = false;
    int volume_ = 100;
    int downSeen_ = 0;
};

}  // namespace quorvi
