#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>

#include "sources/AddressAnswer.h"
#include "sources/Channel.h"

namespace quorvi {

// One of the user's channel lists as it is kept.
struct ChannelListInfo {
    QString address;     // http/https address or file:// URL
    QString name;        // shown name
    QStringList groups;  // as of its last good load; an empty name: no group
    // The user's own guides, after the list's url-tvg ones (whose programmes
    // win where both give one at the same time), and hours added to the guides'
    // times besides the list's tvg-shift (may be negative).
    QStringList guideAddresses;
    double guideOffsetHours = 0;
    // When the list's guides were last read, seconds since the epoch (0: never).
    qint64 guideUpdated = 0;
    // Guide channels the user chose for channels of the list ("匹配节目指南…"):
    // a channel's guide key to the guide's channel id.
    QHash<QString, QString> guideChoices;
};

// The outcome of reading a list.
struct ListLoad {
    QString address;
    // What can be shown; null when nothing can.
    std::shared_ptr<const Playlist> playlist;
    bool fromSavedCopy = false;
    // Why the address gave no list (also when the saved copy is shown).
    QString problem;
    QByteArray body;  // the bytes read, for the saved copy
};

// The user's channel lists, kept in `folder` (the user's data folder): an
// index file and the last good copy of every list. Reading and parsing run
// off the window's thread; results come back on it.
class ChannelLists : public QObject {
    Q_OBJECT
  public:
    explicit ChannelLists(const QString& folder, QObject* parent = nullptr);
    ~ChannelLists() override;

    // $XDG_DATA_HOME/quorvi
    static QString defaultFolder();

    const QList<ChannelListInfo>& lists() const { return lists_; }
    int indexOf(const QString& address) const;

    using Done = std::function<void(const ListLoad&)>;
    // Reads and parses `address`; no saved copy is used.
    void fetch(const QUrl& address, Done done);
    // Asks an http/https address what it is from its first bytes
    // (probeAddress), off the window's thread.
    void probe(const QUrl& address, std::function<void(const AddressAnswer&)> done);
    // Reads a kept list from its address; when that fails, its saved copy
    // (then `fromSavedCopy` is set and `problem` says why). A good load
    // renews the saved copy and the list's groups.
    void load(int index, Done done);

    // Keeps a list that `fetch` read well (its saved copy written off the
    // window's thread); returns its index. A known address is renewed.
    int add(const ListLoad& load);
    void remove(int index);

    // The user's guide setting of a kept list.
    void setGuide(int index, const QStringList& addresses, double offsetHours);
    void setGuideUpdated(int index, qint64 secsSinceEpoch);
    // The guide channel chosen for the channel of `channelKey` (empty: matched
    // as the guides say again); the list's guides are read again.
    void setGuideChoice(int index, const QString& channelKey, const QString& guideChannel);

    // The last playlist read for a kept list during this run (null when none).
    std::shared_ptr<const Playlist> playlist(int index) const;
    // The file of a kept list's last good copy (it may not exist yet).
    QString savedCopyPath(int index) const;

    // Waits for the saved copies being written (tests).
    void waitForWrites() { writer_.waitForDone(); }

  signals:
    // A list was added, removed, or its groups changed.
    void listsChanged();
    // A kept list was read well (from its address or its saved copy), or added.
    void listLoaded(const QString& address);
    // A list's guide setting changed.
    void guideSettingChanged(const QString& address);

  private:
    void saveIndex() const;
    void loadIndex();
    QString copyPath(const QString& address) const;
    // Renews a list's name, groups and saved copy; true when name or groups changed.
    bool keep(int index, const ListLoad& load);

    QString folder_;
    QList<ChannelListInfo> lists_;
    QList<std::shared_ptr<const Playlist>> playlists_;
    QThreadPool readers_;
    QThreadPool writer_;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace quorvi
