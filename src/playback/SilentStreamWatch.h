#pragma once
#include <QObject>
#include <QString>
#include <QTimer>

class QLineEdit;

namespace quorvi {

class MediaPlayer;

// A udp or rtp channel (multicast television) has no server that could say
// it is gone: when it receives nothing, the player would wait for ever. A
// stream-section channel of such a link that has not started playing after a
// set time, or that waits that long for its stream again while playing, is
// stopped, and the status label says so.
class SilentStreamWatch : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDefaultLimitMs = 10000;

    SilentStreamWatch(MediaPlayer& media, QLineEdit* statusLabel, QObject* parent = nullptr);

    // A programme was started (ProgrammeActivation::activated): a udp or rtp
    // link of the stream section is watched, anything else ends the watch.
    void activated(int section, const QString& name, const QString& link, int row);

    void setLimitMs(int ms) { timer_.setInterval(ms); }
    int limitMs() const { return timer_.interval(); }

  private:
    void playStateChanged(int state);
    void silent();

    MediaPlayer& media_;
    QLineEdit* statusLabel_;
    QString link_;  // the udp or rtp link watched; empty when none
    QTimer timer_;
};

}  // namespace quorvi
