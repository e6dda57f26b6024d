/*
 * Keeps the user's channel lists. An index of addresses, names, groups and guide settings is
 * stored as JSON in the data folder. Each list's parsed playlist is held in memory, and a copy of
 * its body is saved under the SHA-1 of its address. Reads run on a two-thread pool and copy writes
 * on a one-thread pool, with results returned to this object's thread through runInBackground.
 * lists_ and playlists_ are parallel arrays, so every insert and removal touches both, and a
 * shared cancel flag stops reads on destruction.
 */
#include "sources/ChannelLists.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/BackgroundWork.h"
#include "sources/AddressProbe.h"
#include "sources/M3uParser.h"
#include "sources/PlaylistFetch.h"

namespace quorvi {

namespace {

const QString kIndexFile = QStringLiteral("channel-lists.json");
const QString kCopyFolder = QStringLiteral("channel-lists");

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
// leaves the old file in place.
bool writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    return file.commit();
}

// A list from the network names only network logos.
std::shared_ptr<Playlist> withOwnLogos(std::shared_ptr<Playlist> playlist, const QString& address) {
    // For a network list, a logo that is not a network address is cleared; a local list keeps all
    // its logos.
    if (isNetworkAddress(address))
        for (Channel& c : playlist->channels)
            if (!c.tvgLogo.isEmpty() && !isNetworkAddress(c.tvgLogo)) c.tvgLogo.clear();
    return playlist;
}

// A fetched body that parses as a list or a stream wins, and its body is kept for saving.
// Otherwise the problem is recorded and, when a saved copy is given and readable, that copy is
// parsed against the same URL instead. In that case fromSavedCopy is set, body stays empty and
// problem keeps the fetch's text.
ListLoad readList(const QString& address, const QString& savedCopy,
                  const std::shared_ptr<const std::atomic<bool>>& cancel) {
    ListLoad out;
    out.address = address;
    const QUrl url(address);
    FetchedPlaylist fetched = fetchPlaylist(url, kMaxPlaylistBytes, cancel);
    if (fetched.ok()) {
        auto parsed =
            withOwnLogos(std::make_shared<Playlist>(parseM3u(fetched.body, url)), address);
        if (parsed->kind != PlaylistKind::NotPlaylist) {
            out.playlist = std::move(parsed);
            out.body = std::move(fetched.body);
            return out;
        }
        out.problem = parsed->problem;
    } else {
        out.problem = fetched.problem;
    }
    if (savedCopy.isEmpty()) return out;
    QFile copy(savedCopy);
    if (!copy.open(QIODevice::ReadOnly)) return out;
    auto saved = withOwnLogos(std::make_shared<Playlist>(parseM3u(copy.readAll(), url)), address);
    if (saved->kind == PlaylistKind::NotPlaylist) return out;
    out.playlist = std::move(saved);
    out.fromSavedCopy = true;
    return out;
}

}  // namespace

ChannelLists::ChannelLists(const QString& folder, QObject* parent)
    : QObject(parent), folder_(folder) {
    readers_.setMaxThreadCount(2);
    writer_.setMaxThreadCount(1);  // copies are written one after another
    loadIndex();
}

ChannelLists::~ChannelLists() {
    // The flag is set before waiting, so running reads see it through their shared pointer;
    // draining both pools means no task outlives this object.
    cancel_->store(true);
    readers_.waitForDone();
    writer_.waitForDone();
}

QString ChannelLists::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quorvi");
}

int ChannelLists::indexOf(const QString& address) const {
    for (int i = 0; i < lists_.size(); ++i)
        if (lists_[i].address == address) return i;
    return -1;
}

QString ChannelLists::savedCopyPath(int index) const {
    return index >= 0 && index < lists_.size() ? copyPath(lists_[index].address) : QString();
}

QString ChannelLists::copyPath(const QString& address) const {
    // Hashing the address gives a file name free of URL characters, and the same address always
    // maps to the same copy: 40 hex digits plus .m3u.
    const QByteArray hash =
        QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex();
    return folder_ + QLatin1Char('/') + kCopyFolder + QLatin1Char('/') + QString::fromLatin1(hash) +
           QStringLiteral(".m3u");
}

// Nothing is stored here; the result only becomes a kept list when it is passed to add.
void ChannelLists::fetch(const QUrl& address, Done done) {
    runInBackground(
        readers_, this,
        [address = address.toString(), cancel = cancel_] { return readList(address, {}, cancel); },
        std::move(done));
}

void ChannelLists::probe(const QUrl& address, std::function<void(const AddressAnswer&)> done) {
    runInBackground(
        readers_, this, [address, cancel = cancel_] { return probeAddress(address, cancel); },
        std::move(done));
}

void ChannelLists::load(int index, Done done) {
    if (index < 0 || index >= lists_.size()) return;
    const QString address = lists_[index].address;
    // Only the address is captured, not the index, because the list may move or be removed before
    // the read ends.
    runInBackground(
        readers_, this,
        [address, copy = copyPath(address), cancel = cancel_] {
            return readList(address, copy, cancel);
        },
        [this, done = std::move(done)](const ListLoad& load) {
            // The index is looked up again by address. A removed list gives -1 and is not updated,
            // though done still runs.
            const int i = indexOf(load.address);
            // Only a fresh read is kept and copied; a fallback to the saved copy leaves the name,
            // the groups and the copy file as they were.
            if (i >= 0 && load.playlist && !load.fromSavedCopy && keep(i, load)) {
                saveIndex();
                emit listsChanged();
            }
            // This covers loads from the saved copy, which skip keep.
            if (i >= 0 && load.playlist) playlists_[i] = load.playlist;
            done(load);
            // The address is checked again after done, which may have removed the list.
            if (indexOf(load.address) >= 0 && load.playlist) emit listLoaded(load.address);
        });
}

bool ChannelLists::keep(int index, const ListLoad& load) {
    // Updates name and groups, stores the playlist and queues the body as the saved copy. It
    // returns whether the name or groups changed, so that callers know to save the index. A list
    // with no title is named from its address.
    ChannelListInfo& info = lists_[index];
    const QStringList groups = load.playlist->groups;
    const QString name =
        load.playlist->title.isEmpty() ? playlistNameFor(QUrl(info.address)) : load.playlist->title;
    const bool changed = groups != info.groups || name != info.name;
    info.groups = groups;
    info.name = name;
    playlists_[index] = load.playlist;
    // The folder must exist before the writer task runs. Writes queue in order on the single
    // writer thread, so the last load's body is the last one written.
    QDir().mkpath(folder_ + QLatin1Char('/') + kCopyFolder);
    writer_.start(
        [path = copyPath(info.address), body = load.body] { writeAtomically(path, body); });
    return changed;
}

int ChannelLists::add(const ListLoad& load) {
    // A load without a playlist is refused with -1.
    if (!load.playlist) return -1;
    int i = indexOf(load.address);
    const bool isNew = i < 0;
    // A new address gets a slot in both parallel arrays before keep fills it.
    if (isNew) {
        ChannelListInfo info;
        info.address = load.address;
        lists_.append(info);
        playlists_.append(nullptr);
        i = static_cast<int>(lists_.size()) - 1;
    }
    // isNew forces a save and signal even when keep reports no change.
    if (keep(i, load) || isNew) {
        saveIndex();
        emit listsChanged();
    }
    // Emitted on every add, whether anything changed or not.
    emit listLoaded(load.address);
    return i;
}

void ChannelLists::remove(int index) {
    if (index < 0 || index >= lists_.size()) return;
    // The path is taken before removeAt, while the address is still reachable.
    const QString copy = copyPath(lists_[index].address);
    lists_.removeAt(index);
    playlists_.removeAt(index);
    saveIndex();
    // The copy is deleted on the writer thread, so the removal follows any write of the same copy
    // still queued.
    writer_.start([copy] { QFile::remove(copy); });
    emit listsChanged();
}

void ChannelLists::setGuide(int index, const QStringList& addresses, double offsetHours) {
    if (index < 0 || index >= lists_.size()) return;
    ChannelListInfo& info = lists_[index];
    // Compared exactly; an unchanged setting neither saves nor signals.
    if (info.guideAddresses == addresses && info.guideOffsetHours == offsetHours) return;
    info.guideAddresses = addresses;
    info.guideOffsetHours = offsetHours;
    info.guideUpdated = 0;  // read again with the new setting
    saveIndex();
    emit guideSettingChanged(info.address);
}

void ChannelLists::setGuideChoice(int index, const QString& channelKey,
                                  const QString& guideChannel) {
    if (index < 0 || index >= lists_.size() || channelKey.isEmpty()) return;
    ChannelListInfo& info = lists_[index];
    // value() gives an empty string for a missing key, so clearing a choice that is absent does
    // nothing.
    if (info.guideChoices.value(channelKey) == guideChannel) return;
    if (guideChannel.isEmpty())
        info.guideChoices.remove(channelKey);
    else
        info.guideChoices.insert(channelKey, guideChannel);
    info.guideUpdated = 0;  // read again with the choice
    saveIndex();
    emit guideSettingChanged(info.address);
}

void ChannelLists::setGuideUpdated(int index, qint64 secsSinceEpoch) {
    if (index < 0 || index >= lists_.size()) return;
    // No signal is emitted; only the time of the last guide read changes.
    lists_[index].guideUpdated = secsSinceEpoch;
    saveIndex();
}

std::shared_ptr<const Playlist> ChannelLists::playlist(int index) const {
    return index >= 0 && index < playlists_.size() ? playlists_[index] : nullptr;
}

void ChannelLists::saveIndex() const {
    QJsonArray array;
    for (const ChannelListInfo& info : lists_) {
        QJsonObject o;
        o[QStringLiteral("address")] = info.address;
        o[QStringLiteral("name")] = info.name;
        o[QStringLiteral("groups")] = QJsonArray::fromStringList(info.groups);
        // Optional fields are written only when set, and loadIndex reads absent ones as their
        // defaults.
        if (!info.guideAddresses.isEmpty())
            o[QStringLiteral("guides")] = QJsonArray::fromStringList(info.guideAddresses);
        if (info.guideOffsetHours != 0) o[QStringLiteral("guideOffset")] = info.guideOffsetHours;
        if (info.guideUpdated != 0) o[QStringLiteral("guideUpdated")] = info.guideUpdated;
        if (!info.guideChoices.isEmpty()) {
            QJsonObject choices;
            for (auto it = info.guideChoices.cbegin(); it != info.guideChoices.cend(); ++it)
                choices[it.key()] = it.value();
            o[QStringLiteral("guideChoices")] = choices;
        }
        array.append(o);
    }
    // The index is written on the calling thread, not on the writer pool.
    QDir().mkpath(folder_);
    writeAtomically(folder_ + QLatin1Char('/') + kIndexFile,
                    QJsonDocument(array).toJson(QJsonDocument::Indented));
}

void ChannelLists::loadIndex() {
    QFile file(folder_ + QLatin1Char('/') + kIndexFile);
    if (!file.open(QIODevice::ReadOnly)) return;
    // A broken file, or JSON that is not an array, yields an empty array, so no lists are loaded.
    const QJsonArray array = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue& v : array) {
        const QJsonObject o = v.toObject();
        ChannelListInfo info;
        info.address = o.value(QStringLiteral("address")).toString();
        info.name = o.value(QStringLiteral("name")).toString();
        for (const QJsonValue& g : o.value(QStringLiteral("groups")).toArray())
            info.groups << g.toString();
        // Lists kept before guides existed have none of these.
        for (const QJsonValue& g : o.value(QStringLiteral("guides")).toArray())
            if (!g.toString().isEmpty()) info.guideAddresses << g.toString();
        const double offset = o.value(QStringLiteral("guideOffset")).toDouble();
        // An offset outside -24 to 24 hours is ignored.
        if (offset >= -24 && offset <= 24) info.guideOffsetHours = offset;
        // A missing value reads as 0, the same value setGuide and setGuideChoice set to force a
        // new read.
        info.guideUpdated = o.value(QStringLiteral("guideUpdated")).toInteger();
        const QJsonObject choices = o.value(QStringLiteral("guideChoices")).toObject();
        for (auto it = choices.constBegin(); it != choices.constEnd(); ++it)
            if (!it.key().isEmpty() && !it.value().toString().isEmpty())
                info.guideChoices.insert(it.key(), it.value().toString());
        // Entries without an address, or repeating one already loaded, are skipped, so addresses
        // stay unique.
        if (info.address.isEmpty() || indexOf(info.address) >= 0) continue;
        if (info.name.isEmpty()) info.name = playlistNameFor(QUrl(info.address));
        lists_.append(info);
        // The playlist stays null until load or add fills it.
        playlists_.append(nullptr);
    }
}

}  // namespace quorvi
