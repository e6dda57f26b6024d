#pragma once
#include <QObject>
#include <QString>
#include <optional>

class QTimer;

namespace quorvi {

class LibraryStore;
class QvodControl;
class StripNotice;

// "H:MM:SS" of a number of seconds (hours without leading zeros).
QString resumeTimeText(int seconds);

// Films and local files (the P2P engine) continue where they were left.
//
// It follows the P2P player on every tick of the P2P monitor's timer: the
// medium playing, its position and duration. When the player leaves a
// medium (another link or file, stopped, ended) its last position is kept
// if it lies at least 30 s in and before the last 5 %, and forgotten
// otherwise; while it plays, the position is kept every 10 s as well, so an
// abrupt end of the program loses little. A medium started again continues
// at its kept position once its duration is known, and the strip's notice
// shows "从 H:MM:SS 继续播放".
class ResumePoints : public QObject {
    Q_OBJECT
  public:
    static constexpr int kLeastSeconds = 30;
    static constexpr int kKeepEverySeconds = 10;

    ResumePoints(LibraryStore& store, QvodControl& qvod, QTimer* monitorTimer, StripNotice& notice,
                 QObject* parent = nullptr);
    // Keeps the position of the medium playing.
    ~ResumePoints() override;

    // One look at the player (the monitor timer's tick).
    void tick();
    // A medium has just been handed to the player and started, perhaps the
    // same one again: the one followed until now is left at its last
    // position, and the next tick follows the new one from its start.
    void started();
    // Home: the medium playing starts again from its beginning.
    void fromStart();
    // Keeps the position of the medium playing now (the program is ending).
    void keepNow();

    // Whether the kept position of `seconds` into a medium of `duration`
    // seconds is worth continuing from.
    static bool worthKeeping(int seconds, int duration);

  private:
    void leave();

    LibraryStore& store_;
    QvodControl& qvod_;
    StripNotice& notice_;
    QString link_;             // the medium followed
    int position_ = 0;         // its last position read
    int duration_ = 0;         // its duration (0: not known yet)
    std::optional<int> kept_;  // where it continues, until done
    int lastKept_ = -1;        // the position last written
};

}  // namespace quorvi
