#pragma once
#include <QString>

#include "platform/SqliteFile.h"

namespace quorvi {

// The source that last played well for each channel of several sources,
// kept across starts, so that the channel starts with it next time. A
// channel is known by channelSourceKey; a file that cannot be used leaves
// the memory to this run.
class SourceMemory {
  public:
    // `path` empty: $XDG_DATA_HOME/quorvi/sources.db.
    explicit SourceMemory(const QString& path = {});
    ~SourceMemory();

    // The link kept for `channel`; empty when none.
    QString link(const QString& channel) const;
    void remember(const QString& channel, const QString& link);

  private:
    SqliteFile file_;
};

}  // namespace quorvi
