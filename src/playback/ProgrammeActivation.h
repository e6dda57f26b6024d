#pragma once
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "playback/PlaybackUnits.h"

class QTreeView;

namespace quorvi {

class EngineStarts;

// The caption of MainWindow while a programme plays: this text and its name.
inline const QString kPlayingCaption = QStringLiteral("QUORVI网络电影电视 V1.7  正在播放：");
// The same while a programme plays from a channel's archive.
inline const QString kArchiveCaption = QStringLiteral("QUORVI网络电影电视 V1.7  正在回看：");

// Column 1 (name) and column 2 (play link) of a programme list's current row;
// empty texts when the list has no current row.
QString currentProgrammeText(const QTreeView* list, int column);
// Characters of a name (a programme's, a page's title) that captions and
// status texts show.
constexpr qsizetype kShownNameLength = 256;
// The current programme's name as captions and status texts show it.
inline QString currentProgrammeName(const QTreeView* list) {
    return currentProgrammeText(list, 1).left(kShownNameLength);
}
// The current row's link to play (kPlayLinkRole of column 2, else its text).
QString currentProgrammeLink(const QTreeView* list);
// The name the media player's status texts show for the current row: the
// list's status name (kStatusNameRole), else its name.
QString currentStatusName(const QTreeView* list);
// The player options of the current row's load (kLoadOptionsRole); empty
// when none.
QVariantMap currentLoadOptions(const QTreeView* list);
// The channel list the current row is from (kChannelListRole); empty when
// none.
QString currentChannelList(const QTreeView* list);

// Double-clicking a programme in one of the three programme lists makes it
// the current programme: the section's box of the engine indicator, the link
// in `地址编辑框`, the section's notice, the caption, then the section's
// engine start. The list decides the engine, never the link.
class ProgrammeActivation : public QObject {
    Q_OBJECT
  public:
    enum Section { HdTv, StreamTv, Films };

    ProgrammeActivation(const PlaybackUnits& units, EngineStarts& starts,
                        QObject* parent = nullptr);

    // What a double-click in the section's list does.
    void activate(Section section);
    // The same for a programme given by name and link (one played before and
    // no longer in the list, an address given on the command line), with its
    // load's player options and its channel list: the list's current row is
    // left as it is.
    void activate(Section section, const QString& name, const QString& link,
                  const QVariantMap& loadOptions = {}, const QString& channelList = {});

    static QString notice(Section section);
    // The list of a section.
    QTreeView* list(Section section) const;

  signals:
    // A programme has been started: its section (a Section), name, link,
    // row in the section's list (-1: not from the list), its load's player
    // options and the channel list it is from (empty: none).
    void activated(int section, const QString& name, const QString& link, int row,
                   const QVariantMap& loadOptions, const QString& channelList);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void start(Section section, const QString& name, const QString& link, int row,
               const QVariantMap& loadOptions, const QString& channelList);

    PlaybackUnits units_;
    EngineStarts& starts_;
};

}  // namespace quorvi
