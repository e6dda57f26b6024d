#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <cmath>
#include <functional>

namespace quorvi {

// What the FLV player movie needs from a stream player: progressive playback
// of one link with pause, seek and volume. Implementations report back
// through the movie's on…() functions.
class FlvMovie;

class FlvStreamBackend {
  public:
    virtual ~FlvStreamBackend() = default;
    // The movie that hears the stream's events (null: nobody listens).
    virtual void setListener(FlvMovie* movie) { (void)movie; }
    virtual void open(const QString& link) = 0;  // replaces any current stream
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void close() = 0;
    virtual void seek(double seconds) = 0;
    virtual void setVolume(int volume) = 0;  // 0-100
    // The movie's settings: the stream's buffer and the picture's smoothing.
    virtual void setBufferTime(double seconds) { (void)seconds; }
    virtual void setSmoothing(bool on) { (void)on; }
};

// The FLV player movie: the small program that the Flash replacement runs.
// It is driven by four movie variables and answers seven external-call
// functions, exactly as the program's FLV engine expects.
class FlvMovie : public QObject {
    Q_OBJECT
  public:
    // A missing stream is requested again with "?start=" at most this many
    // times in a row, this far apart (a stream that stays missing is not
    // hammered in a tight loop).
    static constexpr int kMaxStreamRetries = 5;
    static constexpr int kStreamRetryDelayMs = 1000;

    explicit FlvMovie(FlvStreamBackend& backend, QObject* parent = nullptr);

    // A movie variable written by the host ("flvurl", "playkz", "playvolume", "playkj").
    void setVariable(const QString& name, const QString& value);
    // An external call "<invoke name='NAME' returntype='xml'></invoke>";
    // the reply is "<string>VALUE</string>", empty for an unknown function.
    QString callFunction(const QString& request) const;

    // Events of the stream.
    void onStatus(const QString& code);
    void onTime(double seconds);
    void onDuration(double seconds);
    void onBytes(qint64 loaded, qint64 total);

    // Movie-side values.
    QString state() const { return state_; }
    QString lastStatus() const { return lastStatus_; }
    QString currentLink() const { return link_; }
    QString playTimeText() const { return playTimeText_; }
    QString totalTimeText() const { return totalTimeText_; }
    QString timeDisplayText() const;
    int bufferPercent() const { return bufferPercent_; }

    // minutes ":" seconds, each with a leading "0" below 10; "NaN:NaN" for no number.
    static QString clockText(double seconds);
    // A number as the movie writes it: whole numbers without a fraction.
    static QString numberText(double value);

  signals:
    // The answer to qbfzt (the play state) or flvbfzt (the stream's last
    // status code) has changed: a host that shows them need not ask again
    // until this comes.
    void stateChanged();

  private:
    void setVariableQuietly(const QString& name, const QString& value);
    void applyStatus(const QString& code);
    void requestFromPlayTime();
    // Emits stateChanged when the state or status differ from `state`, `status`.
    void tellIfChanged(const QString& state, const QString& status);

    FlvStreamBackend& backend_;
    QString state_ = QStringLiteral("0");
    QString lastStatus_;
    QString link_;
    double playTime_ = 0;
    QString playTimeText_ = clockText(0);
    QString totalTimeText_;  // not set until the stream's metadata arrives
    int bufferPercent_ = 0;
    int retries_ = 0;
    QTimer retryTimer_;
};

}  // namespace quorvi
