#pragma once
#include <QObject>
#include <QPointer>
#include <memory>

#include "controls/flash/FlvMovie.h"

namespace quorvi {

class MpvCore;

// The FLV player movie's stream on libmpv: progressive download of the link,
// with libmpv's events told to the movie as the stream's status codes.
class MpvFlvBackend : public QObject, public FlvStreamBackend {
    Q_OBJECT
  public:
    explicit MpvFlvBackend(std::shared_ptr<MpvCore> core, QObject* parent = nullptr);

    void setListener(FlvMovie* movie) override { movie_ = movie; }
    void open(const QString& link) override;
    void pause() override;
    void resume() override;
    void close() override;
    void seek(double seconds) override;
    void setVolume(int volume) override;
    void setBufferTime(double seconds) override;
    void setSmoothing(bool on) override;

  private:
    void status(const char* code);
    void reportBytes();

    std::shared_ptr<MpvCore> core_;
    QPointer<FlvMovie> movie_;
    // Between close() and the next open() the stopped stream reports nothing:
    // libmpv may still deliver its last cache or restart events.
    bool streamOpen_ = false;
    // From the end of a stream to the next open(): libmpv tells the cache's
    // state once more as it lets the ended file go, which is no news of a
    // stream that plays.
    bool streamEnded_ = false;
};

// The stage of a movie: its picture surface and its stream, on one libmpv core.
struct FlvStage;
FlvStage makeMpvFlvStage(QWidget* stage);

}  // namespace quorvi
