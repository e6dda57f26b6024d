#pragma once
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "guide/GuideStore.h"
#include "sources/Channel.h"

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace quorvi {

class Clock;

// "搜索节目": programmes of all guides whose titles or descriptions have the
// words typed, as a list of channel, day, time and title (on air and to
// come first, the soonest first, then past ones, the latest first), the
// chosen one's description below. The guide is searched off the window's
// thread, when Enter is pressed or typing pauses. A tool window of the main
// window, not modal.
class ProgrammeSearchWindow : public QWidget {
    Q_OBJECT
  public:
    enum Column { ChannelColumn, DayColumn, TimeColumn, TitleColumn };
    // `lists` gives the user's lists read in this run, whose channels name
    // the results (a channel no list names shows its guide key).
    using Lists = std::function<std::vector<std::shared_ptr<const Playlist>>()>;
    ProgrammeSearchWindow(const Clock& clock, const QString& guidePath, Lists lists,
                          QWidget* parent = nullptr);
    ~ProgrammeSearchWindow() override;

    // Shows the window with its field ready for typing.
    void open();
    // Searches for `typed` now.
    void search(const QString& typed);

    QLineEdit* field() const { return field_; }
    QTreeWidget* results() const { return results_; }
    QLabel* notice() const { return notice_; }
    const std::vector<Programme>& found() const { return found_; }

  signals:
    // The results of a search were written.
    void searched();

  private:
    void showResults();

    const Clock& clock_;
    QString guidePath_;
    Lists lists_;
    QLineEdit* field_;
    QLabel* notice_;
    QTreeWidget* results_;
    QLabel* description_;
    QTimer pause_;  // runs only while the user types
    QThreadPool reader_;
    quint64 searches_ = 0;
    std::vector<Programme> found_;
    std::vector<QString> channels_;  // the channel's name of each one found
};

}  // namespace quorvi
