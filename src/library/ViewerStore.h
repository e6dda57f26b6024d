#pragma once
#include <QString>

#include "controls/mpv/PlayerChoices.h"
#include "platform/SqliteFile.h"

namespace quorvi {

// What the viewer chose for one channel: the language of its sound and of
// its subtitles (empty: none chosen, the stream's own default plays),
// subtitles switched off, and the picture's shape.
struct ChannelChoice {
    QString audioLanguage{};
    QString subtitleLanguage{};
    bool subtitlesOff = false;
    PictureShape shape = PictureShape::Auto;
    bool operator==(const ChannelChoice&) const = default;
};

// The viewer's choices in one SQLite file beside the library
// ($XDG_DATA_HOME/quorvi/viewer.db): per channel (known by the key its
// owner gives, e.g. the list and the channel's id) and the program-wide
// switches (loudness). WAL journal, every write its own transaction. A file
// that is not a database, fails its check, or carries a newer schema is
// set aside and a fresh one started; when no file can be used at all the
// choices live in memory for this run.
class ViewerStore {
  public:
    static constexpr int kSchemaVersion = 1;
    // Channels kept at most: the least recently chosen go first.
    static constexpr int kChannelsKept = 2000;

    // `path` empty: defaultPath().
    explicit ViewerStore(const QString& path = {});
    ~ViewerStore();
    ViewerStore(const ViewerStore&) = delete;
    ViewerStore& operator=(const ViewerStore&) = delete;

    static QString defaultPath();
    QString path() const { return path_; }
    // Where a damaged or newer file was moved; empty when none was.
    QString setAsidePath() const { return setAside_; }
    // Whether the choices are kept in a file (false: this run only).
    bool persistent() const { return persistent_; }

    // Nothing chosen: a default ChannelChoice.
    ChannelChoice choice(const QString& channel) const;
    // Keeps `choice` for `channel`; false when the write failed or the key is empty.
    bool setChoice(const QString& channel, const ChannelChoice& choice);

    // A program-wide switch; `fallback` when it was never set.
    bool flag(const QString& name, bool fallback = false) const;
    bool setFlag(const QString& name, bool on);

  private:
    QString path_;
    SqliteFile file_;
    QString setAside_;
    bool persistent_ = false;
};

}  // namespace quorvi
