#pragma once
#include <QPointer>
#include <QWidget>
#include <memory>

namespace quorvi {

class MpvCore;

// Where a player's picture is shown: a black widget that fills the host it
// is created in and follows the host's size at once (a host moved into place
// has its picture before the next medium opens; one parked at 0 x 0 keeps
// its player running). It holds the render widget when the core makes
// pictures.
class PlayerSurface : public QWidget {
    Q_OBJECT
  public:
    PlayerSurface(QWidget* host, std::shared_ptr<MpvCore> core);
    ~PlayerSurface() override;

    MpvCore& core() const { return *core_; }
    // The widget showing the picture (null without a picture output).
    QWidget* videoWidget() const { return video_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    std::shared_ptr<MpvCore> core_;

  private:
    QPointer<QWidget> video_;
};

}  // namespace quorvi
