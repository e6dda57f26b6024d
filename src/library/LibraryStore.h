#pragma once
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "platform/SqliteFile.h"

namespace quorvi {

// One programme the user keeps or has watched: its name and its play link,
// and for a channel of the user's lists the player options of its load (its
// headers: "referrer", "user-agent", "http-header-fields") and the address
// of the list it is from. A link is kept once per section: the same link
// again renews the rest.
struct LibraryEntry {
    QString name;
    QString link;
    QVariantMap loadOptions{};
    QString channelList{};
    bool operator==(const LibraryEntry&) const = default;
};

// The user's library in one SQLite file ($XDG_DATA_HOME/quorvi/library.db):
// favourites and recently watched programmes per section (0 HD net TV,
// 1 stream TV, 2 online films), and the positions where films and local
// files were left. WAL journal, every write its own transaction, so a
// process killed at any moment keeps everything written before.
//
// A file that is not a database, fails its check, or carries a newer schema
// is renamed aside (with its journal files) and a fresh one is started; the
// notice says where it went. When no file can be used at all the library
// lives in memory for this run, and the notice says so.
class LibraryStore {
  public:
    // 2: favourites and history keep a channel's options and list.
    static constexpr int kSchemaVersion = 2;
    static constexpr int kHistoryLength = 50;

    // Opens (or creates) the library at `path`; empty: defaultPath().
    explicit LibraryStore(const QString& path = {});
    ~LibraryStore();
    LibraryStore(const LibraryStore&) = delete;
    LibraryStore& operator=(const LibraryStore&) = delete;

    static QString defaultPath();
    QString path() const { return path_; }
    // A text for the user when the file had to be set aside or could not be
    // used; empty when all went well.
    QString notice() const { return notice_; }
    // Where a damaged or newer file was moved; empty when none was.
    QString setAsidePath() const { return setAside_; }

    // Favourites of a section in the order they were added.
    std::vector<LibraryEntry> favourites(int section) const;
    bool isFavourite(int section, const QString& link) const;
    // Adds (or renames) a favourite; false when the write failed.
    bool addFavourite(int section, const LibraryEntry& entry);
    // Adds many in one write (all or none).
    bool addFavourites(int section, const std::vector<LibraryEntry>& entries);
    bool removeFavourite(int section, const QString& link);

    // The last kHistoryLength programmes played in a section, newest first,
    // each link once.
    std::vector<LibraryEntry> history(int section) const;
    bool recordPlayed(int section, const LibraryEntry& entry);
    // Takes a programme out of the recently watched.
    bool forgetPlayed(int section, const QString& link);

    // Seconds into a film or local file where it was left.
    std::optional<int> position(const QString& link) const;
    bool savePosition(const QString& link, int seconds);
    bool clearPosition(const QString& link);

  private:
    QString path_;
    SqliteFile file_;
    QString notice_;
    QString setAside_;
};

}  // namespace quorvi
