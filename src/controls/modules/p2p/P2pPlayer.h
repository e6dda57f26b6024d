#pragma once
#include <QString>
#include <QTimer>
#include <memory>

#include "controls/modules/p2p/P2pSettings.h"
#include "controls/mpv/MpvOptions.h"
#include "controls/mpv/PlayerSurface.h"

namespace quorvi {

class CurlHttp;

namespace p2p {
class StreamTable;
class TorrentFilm;
class TorrentSession;
}  // namespace p2p

// Our P2P film player on libmpv, with the members of the published control.
// It plays network links (see MediaLinks.h) given as `URL`, and local files
// only when given through `LocalFile` (the program's local-file command,
// whose path comes from the open-file dialog): a local path put into `URL`
// (a link from a page) stays unplayable.
// It also plays films over BitTorrent: magnet links and .torrent addresses
// (http/https) as `URL`, local .torrent files through `LocalFile`. A
// torrent's largest video file (or the one a magnet's so= names) is fetched
// in play order and read by libmpv as it arrives.
//
// PlayState: 0 stopped, nothing loaded, the film ended or could not be
// opened; 1 opening (connecting, reading the headers); 2 paused; 3 playing;
// 4 buffering (waiting for data; a torrent until enough of it is there).
// No other values are used.
class P2pPlayer : public PlayerSurface {
    Q_OBJECT
  public:
    P2pPlayer(QWidget* host, const MpvOptions& options, const P2pSettings& settings);
    ~P2pPlayer() override;

    void play();
    void pauseFilm();
    void stopFilm();
    int playState() const;
    QString url() const { return url_; }
    void setUrl(const QString& url) {
        url_ = url;
        localFile_ = false;
    }
    // An absolute path of an existing file, chosen by the user.
    void setLocalFile(const QString& path) {
        url_ = path;
        localFile_ = true;
    }
    int currentPos() const;
    void setCurrentPos(int seconds);
    int duration() const;
    int volume() const { return volume_; }
    void setVolume(int volume);
    // Share of the medium fetched so far, percent (100 for a local file; of
    // the chosen file for a torrent).
    int downPercent() const;
    int bufferPercent() const;
    // Fetch speed in KiB/s.
    int rate() const;
    // A torrent's name; else "title|width×height|duration seconds" of the
    // medium; empty when none.
    QString mainInfo() const;

    // Kept and answered back; they change nothing in this player.
    int showControl = 0;
    int adjustVideo = 0;
    int viewFrame = 0;
    int full = 0;
    QString nextDown;

  private:
    bool isLocal() const;
    bool startTorrent();
    void startTorrentFile(const QByteArray& bytes);
    void filmChanged(quint64 generation);
    void failTorrent();
    void endTorrent();
    p2p::TorrentSession& session();

    void setMediaOption(const char* name, const char* value);

    P2pSettings settings_;
    QString url_;
    bool localFile_ = false;
    QString openedUrl_;
    bool openedLocal_ = false;
    bool active_ = false;
    bool restarted_ = false;
    bool userPaused_ = false;
    int volume_ = 100;
    int downSeen_ = 0;

    // The film over BitTorrent, when one is on.
    bool torrent_ = false;
    quint64 generation_ = 0;
    std::shared_ptr<p2p::TorrentFilm> film_;
    QString streamAddress_;
    QTimer metadataTimer_;
    std::shared_ptr<p2p::StreamTable> streams_;
    std::unique_ptr<CurlHttp> http_;
    std::unique_ptr<p2p::TorrentSession> session_;
};

}  // namespace quorvi
