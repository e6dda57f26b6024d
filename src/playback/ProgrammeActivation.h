#pragma once
#include <QObject>
#include <QString>

#include "playback/PlaybackUnits.h"

class QTreeView;

namespace quorvi {

class EngineStarts;

// The caption of MainWindow while a programme plays: this text and its name.
inline const QString kPlayingCaption = QStringLiteral("QUORVI网络电影电视 V1.7  正在播放：");

// Column 1 (name) and column 2 (play link) of a programme list's current row;
// empty texts when the list has no current row.
QString currentProgrammeText(const QTreeView* list, int column);
inline QString currentProgrammeName(const QTreeView* list) {
    return currentProgrammeText(list, 1);
}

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

    static QString notice(Section section);
    // The list of a section.
    QTreeView* list(Section section) const;

  signals:
    // A section's engine was started on its list's current programme.
    void activated(quorvi::ProgrammeActivation::Section section);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PlaybackUnits units_;
    EngineStarts& starts_;
};

}  // namespace quorvi
