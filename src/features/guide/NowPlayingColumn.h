#pragma once
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <vector>

#include "sources/Channel.h"

namespace quorvi {

class Clock;
class ProgrammeList;

// The column "正在播出" of a programme list showing a channel list: each
// channel's current programme from the guide, and the status name of its
// row (channel + " · " + title, see kStatusNameRole). The guide is read off
// the window's thread. One single-shot timer waits for the next programme
// boundary among the shown channels; it runs only while channels are shown
// and a boundary is known.
class NowPlayingColumn : public QObject {
    Q_OBJECT
  public:
    static constexpr int kWidth = 150;
    // `guidePath`: the guide's file (empty: GuideStore::defaultPath()).
    NowPlayingColumn(ProgrammeList& list, Clock& clock, const QString& guidePath = {},
                     QObject* parent = nullptr);
    ~NowPlayingColumn() override;

    // The channels the list now shows, by row (after its fill).
    void show(const std::vector<Channel>& channels);

    // The timer of the next programme boundary; its handler, `read`, reads
    // the guide again.
    QTimer& boundaryTimer() { return boundary_; }
    void read();

  public slots:
    // The guide has new programmes: the column is read again.
    void guideChanged();

  signals:
    // The column was written from the guide.
    void updated();

  private:
    ProgrammeList& list_;
    Clock& clock_;
    QString guidePath_;
    std::vector<QString> keys_;  // guide keys by row; empty: no channel list shown
    QThreadPool reader_;
    QTimer boundary_;
    quint64 reads_ = 0;
};

}  // namespace quorvi
