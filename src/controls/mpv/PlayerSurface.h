#pragma once
#include <QPointer>
#include <QVariantList>
#include <QWidget>
#include <memory>

namespace quorvi {

class MpvCore;

// Where a player's picture is shown: a black widget that fills the host it
// is created in and follows the host's size at once (a host moved into place
// has its picture before the next medium opens; one parked at 0 x 0 keeps
// its player running). It holds the render widget when the core makes
// pictures.
//
// Its playerChanged() signal and hasPicture property are found by name, so
// that owners above the control's interface (which knows nothing of Qt
// objects) can follow the player's state without asking it on a timer.
class PlayerSurface : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool hasPicture READ hasPicture)
  public:
    PlayerSurface(QWidget* host, std::shared_ptr<MpvCore> core);
    ~PlayerSurface() override;

    MpvCore& core() const { return *core_; }
    // The widget showing the picture (null without a picture output).
    QWidget* videoWidget() const { return video_; }
    // Whether the current medium has a picture (known once it is loaded).
    bool hasPicture() const;

    // Stream recording of what plays (see MpvCore::setStreamRecord), reached
    // by name from above the control's interface; empty ends it.
    Q_INVOKABLE void setStreamRecord(const QString& path);
    Q_INVOKABLE QString streamRecord() const;
    // Whether a medium is open (a recording has something to write).
    Q_INVOKABLE bool mediumLoaded() const;

    // The viewer's choices, reached by name like the recording (see
    // hosting/EngineChoices.h): the medium's tracks (tracksToVariant), a
    // track chosen by its kind's name ("audio", "sub") and id (0: off), a
    // subtitle file added, the audio filter chain and the picture's shape
    // (a PictureShape number).
    Q_INVOKABLE QVariantList trackList() const;
    Q_INVOKABLE bool selectTrack(const QString& kind, int id);
    Q_INVOKABLE bool addSubtitleFile(const QString& path);
    Q_INVOKABLE void setAudioFilter(const QString& chain);
    Q_INVOKABLE QString audioFilter() const;
    Q_INVOKABLE void setPictureShape(int shape);
    Q_INVOKABLE int pictureShape() const;

  signals:
    // The medium started, loaded, ended, paused, resumed, stalled or got its
    // duration: whatever the owner shows of the player may have changed.
    void playerChanged();
    // A recording's file was closed (MpvCore::RecordBreak as a number).
    void streamRecordBroken(int why);
    // Nothing more will be written to a recording's file.
    void streamRecordClosed(const QString& path, bool written);
    // The medium's tracks or the choice among them changed.
    void tracksChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    std::shared_ptr<MpvCore> core_;

  private:
    QPointer<QWidget> video_;
};

}  // namespace quorvi
