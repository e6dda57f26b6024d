#pragma once
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

namespace quorvi {

// The three players that share the video area, as the layout and the window
// modes move them. A player is shown by moving it into the video area and
// parked by moving it to 0, 0, 0, 0; it is never hidden or destroyed.
// The FLV player and the P2P control are reached through placement callbacks
// wired by MainWindow (they do nothing until wired); the media player is the
// host widget `播放器1`.
class VideoEngines {
  public:
    using Place = std::function<void(const QRect&)>;

    explicit VideoEngines(QWidget* mediaPlayerHost = nullptr) : mediaPlayer_(mediaPlayerHost) {}

    void setFlvPlacement(Place place) { flv_ = std::move(place); }
    void setP2pPlacement(Place place) { p2p_ = std::move(place); }

    void placeFlv(const QRect& r) const {
        if (flv_) flv_(r);
    }
    void placeP2p(const QRect& r) const {
        if (p2p_) p2p_(r);
    }
    void placeMediaPlayer(const QRect& r) const {
        if (mediaPlayer_) mediaPlayer_->setGeometry(r);
    }

  private:
    Place flv_;
    Place p2p_;
    QPointer<QWidget> mediaPlayer_;
};

}  // namespace quorvi
