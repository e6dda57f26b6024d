#pragma once
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <memory>

#include "sources/Channel.h"

class QWidget;

namespace quorvi {

class ChannelListRows;
class ChannelLists;
class GuideRefresher;
class FeatureHost;
class NowPlayingColumn;
class ProgrammeList;
class ProgrammeSearchWindow;
class Reminders;
class ScheduleWindow;
struct Programme;
struct Reminder;

// The programme guide in the main window: the lists' guides read into the
// guide's file, the column "正在播出" of a channel list's programmes, "节目单"
// (a channel row's menu entry and Ctrl+G on the stream section's list) and
// the reminders it sets, which switch to their channel through `play`.
class GuideFeatures : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        FeatureHost& host;
        ProgrammeList& streamList;
        ChannelLists& lists;
        ChannelListRows& listRows;
        std::function<void(const Reminder&)> play;
        // "预约录制" on a programme of the schedule.
        std::function<void(const Channel&, const Programme&)> record;
    };
    // `folder`: where the guide's and the reminders' files are (empty: the
    // user's data folder).
    explicit GuideFeatures(Parts parts, const QString& folder = {}, QObject* parent = nullptr);
    ~GuideFeatures() override;

    NowPlayingColumn& nowPlaying() { return *nowPlaying_; }
    // Reads the lists' guides into the guide's file; problem() says what failed.
    GuideRefresher& refresher() { return *refresher_; }
    Reminders& reminders() { return *reminders_; }
    // The schedule window (none until the first "节目单").
    ScheduleWindow* scheduleWindow() const;
    // "节目单" of the stream list's row; false when the row is no channel.
    bool openSchedule(int row);
    // "匹配节目指南…" of the stream list's row: the guide channel the user
    // chooses is kept with the list, whose guides are read again. The
    // guides' channel names are read off the window's thread first; false
    // when the row is no channel.
    bool chooseGuideChannel(int row);
    // "搜索节目" (Ctrl+F in 节目单): the window is made at its first use.
    ProgrammeSearchWindow& openSearch();
    ProgrammeSearchWindow* searchWindow() const;
    // Plays a past programme of `channel` from its archive; the caption
    // says "正在回看：" with the channel and the programme. When it has played
    // to its end, the channel's next programme follows: from the archive when
    // it is over too, live when it is on air.
    void playArchive(const Channel& channel, const Programme& programme);
    // The title on air of the shown channel named `channel`; empty when the
    // guide knows none.
    QString titleOnAir(const QString& channel) const;

  public slots:
    // The guide has new programmes: what shows them is read again.
    void guideChanged();

  private:
    const Channel* channelAt(int row) const;
    // The archived programme `played` of `channel` ended: its successor plays.
    void followArchive(const Channel& channel, const Programme& played);

    Parts parts_;
    // Watches the player while an archived programme opens, and for its end.
    QMetaObject::Connection archiveWatch_;
    QMetaObject::Connection archiveEnd_;
    // Reads the programme after an archived one; a newer programme played
    // makes an older read's answer void.
    QThreadPool archiveReader_;
    quint64 archiveReads_ = 0;
    // The guide's file: the refresher writes it, the column and 节目单 read it.
    QString guidePath_;
    std::unique_ptr<GuideRefresher> refresher_;
    std::unique_ptr<NowPlayingColumn> nowPlaying_;
    std::unique_ptr<Reminders> reminders_;
    QPointer<ScheduleWindow> schedule_;
    QPointer<ProgrammeSearchWindow> search_;
    QThreadPool reader_;  // reads the guides' channel names
};

}  // namespace quorvi
