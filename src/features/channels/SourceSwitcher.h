#pragma once
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

#include "sources/Channel.h"
#include "sources/SourceMemory.h"

class QLineEdit;

namespace quorvi {

class FeatureHost;
class Playback;

// Keeps a channel of several sources playing. While a channel of the shown
// list with more than one source plays in the media player, a source that
// cannot be opened, ends, or stalls (no picture for `stallMs` while not
// paused) is left for the next one: "线路 1 中断，已切换到线路 2". Once every
// source failed since the last one that played, the channel tries again
// after a pause, at most kRounds times, then says it cannot be played.
// "线路…" in the video area's menu lists the sources to choose from. The
// source that last played is kept per channel and plays first next time.
class SourceSwitcher : public QObject {
    Q_OBJECT
  public:
    static constexpr int kRounds = 3;
    static constexpr int kStallMs = 8000;
    static constexpr int kRetryMs = 5000;

    // The sources of the channel in a row of the stream section's list
    // (empty: fewer than two).
    using SourcesOfRow = std::function<std::vector<Channel>(int row)>;

    SourceSwitcher(FeatureHost& host, SourcesOfRow sourcesOf, QLineEdit* statusLabel,
                   QObject* parent = nullptr);

    // The source playing of the channel of several sources playing; -1
    // when none plays.
    int current() const { return current_; }
    // Plays source `index` of the playing channel now.
    void choose(int index);
    // How long a source may go without picture (tests shorten it).
    void setStallMs(int ms) { stall_.setInterval(ms); }
    void setRetryMs(int ms) { retry_.setInterval(ms); }

  private:
    void activated(int section, const QString& name, int row);
    void playState(int state);
    void failed();
    void play(int index);
    void showMenu();
    void setStatus(const QString& text);

    FeatureHost& host_;
    SourcesOfRow sourcesOf_;
    SourceMemory memory_;
    QString key_;         // the playing channel's, in memory_
    QString remembered_;  // its link kept there
    QLineEdit* statusLabel_;
    std::vector<Channel> sources_;
    QString name_;
    int current_ = -1;
    int failedInRound_ = 0;  // sources failed since one last played
    int rounds_ = 0;         // rounds in which every source failed
    bool switching_ = false;
    bool userStopped_ = false;
    bool failurePending_ = false;
    QTimer stall_;
    QTimer retry_;
};

}  // namespace quorvi
