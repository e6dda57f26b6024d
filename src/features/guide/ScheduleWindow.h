#pragma once
#include <QThreadPool>
#include <QWidget>
#include <vector>

#include "guide/GuideStore.h"
#include "sources/Channel.h"

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace quorvi {

class Clock;
class Reminders;

// "节目单": one channel's programmes from the start of today (of the first
// day its archive holds, for a channel with one) to the end of tomorrow
// (local time), with their times and titles, the current one marked and
// chosen, and the description of the chosen one below. A past programme in
// the archive shows "回看" and is played from it on Enter or a double-click;
// past ones of a channel without an archive are greyed. "提醒我" on a programme still to come
// sets a reminder ("取消提醒" removes it); "预约录制" in its menu asks for its
// recording. Ctrl+F asks for "搜索节目". A tool window of the main window,
// not modal; showing another channel re-uses it. The guide is read off the
// window's thread.
class ScheduleWindow : public QWidget {
    Q_OBJECT
  public:
    enum Column { MarkColumn, TimeColumn, TitleColumn, ReminderColumn };

    ScheduleWindow(Clock& clock, Reminders& reminders, const QString& guidePath,
                   QWidget* parent = nullptr);
    ~ScheduleWindow() override;

    // Shows the window with `channel`'s programmes (read again).
    void showChannel(const Channel& channel);
    // Reads the shown channel's programmes again (new guide data).
    void reload();

    const Channel& channel() const { return channel_; }
    const std::vector<Programme>& programmes() const { return programmes_; }
    QTreeWidget* rows() const { return rows_; }
    QLabel* notice() const { return notice_; }
    QLabel* description() const { return description_; }
    QPushButton* remindButton() const { return remind_; }
    // "提醒我" / "取消提醒" on the programme of `row`.
    void toggleReminder(int row);
    // The menu of the programme of `row` (null for one under way or past);
    // the caller owns it.
    QMenu* menuFor(int row);

  signals:
    // The rows were written from the guide.
    void loaded();
    // "预约录制" on a programme still to come.
    void recordAsked(const Channel& channel, const Programme& programme);
    // A past programme of the archive chosen to watch.
    void archiveAsked(const Channel& channel, const Programme& programme);
    // Ctrl+F: "搜索节目".
    void searchAsked();

  private:
    void showRows();
    void selectionChanged();
    void updateReminderMarks();
    void contextMenu(const QPoint& pos);
    bool isFuture(int row) const;
    bool isPast(int row) const;
    // Whether the programme of `row` can be watched from the archive.
    bool inArchive(int row) const;
    void activated(int row);

    Clock& clock_;
    Reminders& reminders_;
    QString guidePath_;
    Channel channel_;
    std::vector<Programme> programmes_;
    QLabel* notice_;
    QTreeWidget* rows_;
    QLabel* description_;
    QPushButton* remind_;
    QThreadPool reader_;
    quint64 reads_ = 0;
};

}  // namespace quorvi
