/*
 * Plays a film either straight through libmpv (a network stream, or a local file when LocalFile is
 * set) or through BitTorrent, for a magnet link, an http(s) address ending in .torrent, or a local
 * .torrent file. For a torrent, the TorrentSession is created on first use from the settings and
 * starts the download. filmChanged follows the film until it is ready, then registers it in the
 * stream table and hands that address to libmpv. generation_ is bumped at each new play task and
 * by endTorrent, and every deferred callback (metadata, HTTP body, local file, film notifications)
 * carries the generation it was made for and does nothing when it no longer matches. The numeric
 * getters read active_, userPaused_, torrent_, restarted_ and downSeen_ together with the core's
 * live properties.
 */
#include "controls/modules/p2p/P2pPlayer.h"

#include <mpv/client.h>

#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>
#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/magnet_uri.hpp>
#include <libtorrent/torrent_info.hpp>

#include "controls/MediaLinks.h"
#include "controls/modules/p2p/P2pStream.h"
#include "controls/modules/p2p/TorrentSession.h"
#include "controls/mpv/MpvCore.h"
#include "controls/mpv/StreamNumbers.h"
#include "platform/Http.h"

namespace quorvi {

namespace {

int truncated(double v) {
    return saturatingCast<int>(v);
}

// A .torrent is small; anything bigger is not one.
constexpr qint64 kMaxTorrentBytes = 16 << 20;
// How far ahead libmpv reads a torrent: the pieces it waits for stay near
// the play position, so a seek is not held up behind them.
constexpr const char* kTorrentReadAheadSeconds = "10";

bool endsWithTorrent(const QString& path) {
    return path.endsWith(QLatin1String(".torrent"), Qt::CaseInsensitive);
}

bool isTorrentAddress(const QString& url) {
    if (!isNetworkMediaLink(url)) return false;
    const QUrl u(url);
    const QString scheme = u.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           endsWithTorrent(u.path());
}

}  // namespace

// The stream table is installed on the core before any load, so torrent stream addresses can be
// opened later.
P2pPlayer::P2pPlayer(QWidget* host, const MpvOptions& options, const P2pSettings& settings)
    : PlayerSurface(host, std::make_shared<MpvCore>(options)), settings_(settings) {
    setObjectName(QStringLiteral("P2pPlayer"));
    core_->setVolume(volume_);
    core_->setStretch(false);
    streams_ = p2p::StreamTable::install(*core_);
    metadataTimer_.setSingleShot(true);
    connect(&metadataTimer_, &QTimer::timeout, this, [this] {
        // The timer can fire after the film became ready or after the torrent ended, so it acts
        // only while a torrent film still lacks its metadata.
        if (!torrent_ || !film_ || film_->isReady()) return;
        film_->fail(p2p::FilmFault::NoMetadata);
        failTorrent();
    });
    MpvCore* c = core_.get();
    // Each new file starts from zero, so the previous medium's restart flag and download
    // high-water mark do not carry over.
    connect(c, &MpvCore::fileStarted, this, [this] {
        restarted_ = false;
        downSeen_ = 0;
    });
    connect(c, &MpvCore::playbackRestarted, this, [this] { restarted_ = true; });
    connect(c, &MpvCore::cacheChanged, this, [this] {
        // downPercent never returns less than downSeen_, so this keeps a high-water mark that
        // cannot fall during one direct file.
        if (!torrent_) downSeen_ = downPercent();
    });
    // Only the end of the medium or an error makes the player inactive, and playState then reads
    // 0; other end reasons, such as the stop that comes before a new load, leave active_ as it is.
    connect(c, &MpvCore::fileEnded, this, [this](MpvCore::EndReason reason, int) {
        if (reason == MpvCore::EndReason::Eof || reason == MpvCore::EndReason::Error) {
            active_ = false;
        }
    });
}

P2pPlayer::~P2pPlayer() {
    // The film's reads end before libmpv goes; the session (and its
    // seeding) ends with this player, after saving what the film has.
    endTorrent();
}

// Created lazily on the first torrent. Each value is clamped before it is converted: a cache limit
// of 2048 MiB becomes 2048 << 20 = 2147483648 bytes, a negative one becomes 0, and a stall timeout
// of 0 s is raised to 1000 ms.
p2p::TorrentSession& P2pPlayer::session() {
    if (!session_) {
        p2p::SessionConfig c;
        c.folder = (QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                    QStringLiteral("/quorvi/p2p"))
                       .toStdString();
        c.capBytes = qMax<qint64>(0, settings_.cacheLimitMiB) << 20;
        c.uploadBytesPerSecond = qMax(0, settings_.uploadKiBps) * 1024;
        c.dht = settings_.dht;
        c.localDiscovery = settings_.localDiscovery;
        c.trackers = settings_.trackers;
        c.portMapping = settings_.portMapping;
        c.listen = settings_.listen.toStdString();
        c.stallTimeoutMs = qMax(1, settings_.stallTimeoutS) * 1000;
        session_ = std::make_unique<p2p::TorrentSession>(c);
    }
    return *session_;
}

bool P2pPlayer::isLocal() const {
    return openedLocal_;
}

void P2pPlayer::play() {
    // The same address in the same local mode while still active only resumes; anything else tears
    // down the old torrent and opens again from scratch.
    if (active_ && openedUrl_ == url_ && openedLocal_ == localFile_) {
        userPaused_ = false;
        core_->setPaused(false);
        return;
    }
    endTorrent();
    openedUrl_ = url_;
    openedLocal_ = localFile_ && isLocalMediaFile(url_);
    userPaused_ = false;
    restarted_ = false;
    downSeen_ = 0;
    // The core is stopped first, so the previous medium does not go on playing while the torrent
    // fetches metadata.
    if (isMagnetLink(url_) || isTorrentAddress(url_) || (openedLocal_ && endsWithTorrent(url_))) {
        core_->stop();
        active_ = startTorrent();
        return;
    }
    if (!isNetworkMediaLink(url_) && !openedLocal_) {
        // Nothing playable: stays stopped.
        core_->stop();
        active_ = false;
        return;
    }
    active_ = true;
    // These options are queued before load so they apply to this medium; torrents switch to a
    // short read-ahead later.
    setMediaOption("cache", "auto");
    setMediaOption("cache-secs", "1000");
    core_->setPaused(false);
    core_->load(url_);
}

bool P2pPlayer::startTorrent() {
    if (!streams_) return false;
    torrent_ = true;
    // The generation is bumped again here, so callbacks from any earlier attempt are ignored.
    const quint64 generation = ++generation_;
    if (isMagnetLink(url_)) {
        lt::error_code ec;
        lt::add_torrent_params params = lt::parse_magnet_uri(url_.toStdString(), ec);
        if (ec) return false;
        // so= names the files to choose from.
        std::vector<int> wanted;
        // Files whose priority is above dont_download are the ones so= selected; without so= the
        // list stays empty.
        for (std::size_t i = 0; i < params.file_priorities.size(); ++i)
            if (params.file_priorities[i] > lt::dont_download)
                wanted.push_back(static_cast<int>(i));
        film_ = session().start(std::move(params), std::move(wanted), [this, generation] {
            QMetaObject::invokeMethod(
                this, [this, generation] { filmChanged(generation); }, Qt::QueuedConnection);
        });
        metadataTimer_.start(qMax(1, settings_.metadataTimeoutS) * 1000);
        return true;
    }
    if (openedLocal_) {
        QFile f(url_);
        // A missing file reads as size 0 and then fails to open. Parsing is deferred: if it ran
        // here, failTorrent would set active_ to false, and play would then overwrite that with
        // this function's true.
        if (f.size() > kMaxTorrentBytes || !f.open(QIODevice::ReadOnly)) return false;
        const QByteArray bytes = f.readAll();
        // A bad file fails at once; the state reads 0 from here on.
        QMetaObject::invokeMethod(
            this,
            [this, generation, bytes] {
                if (generation == generation_) startTorrentFile(bytes);
            },
            Qt::QueuedConnection);
        return true;
    }
    // The HTTP client is made once with the settings' timeouts and reused for later .torrent
    // downloads.
    if (!http_) {
        HttpTimeouts t;
        t.connectMs = settings_.httpConnectTimeoutMs;
        t.totalMs = settings_.httpTotalTimeoutMs;
        http_ = std::make_unique<CurlHttp>(t);
    }
    http_->get(url_, this, [this, generation](const QByteArray& bytes) {
        if (generation == generation_) startTorrentFile(bytes);
    });
    return true;
}

void P2pPlayer::startTorrentFile(const QByteArray& bytes) {
    lt::error_code ec;
    std::shared_ptr<lt::torrent_info> info;
    // A downloaded body was never size-checked, so the limit is applied here as well; an empty or
    // oversized body is treated like a parse error.
    if (!bytes.isEmpty() && bytes.size() <= kMaxTorrentBytes) {
        info = std::make_shared<lt::torrent_info>(
            lt::span<char const>(bytes.constData(), bytes.size()), ec, lt::from_span);
    }
    if (!info || ec) {
        failTorrent();
        return;
    }
    lt::add_torrent_params params;
    params.ti = info;
    // The generation is read, not bumped: this is still the task that startTorrent began.
    const quint64 generation = generation_;
    film_ = session().start(std::move(params), {}, [this, generation] {
        QMetaObject::invokeMethod(
            this, [this, generation] { filmChanged(generation); }, Qt::QueuedConnection);
    });
}

void P2pPlayer::filmChanged(quint64 generation) {
    if (generation != generation_ || !film_) return;
    if (film_->fault() != p2p::FilmFault::None) {
        failTorrent();
        return;
    }
    // Notifications keep arriving as the download progresses; the empty streamAddress_ guard makes
    // the film registered and loaded only once. userPaused_ keeps a pause given while metadata was
    // still loading.
    if (film_->isReady() && streamAddress_.isEmpty()) {
        metadataTimer_.stop();
        streamAddress_ = streams_->add(film_);
        setMediaOption("cache", "yes");
        setMediaOption("cache-secs", kTorrentReadAheadSeconds);
        core_->setPaused(userPaused_);
        core_->load(streamAddress_);
    }
}

// For the media loaded after it, in order with the core's own commands.
void P2pPlayer::setMediaOption(const char* name, const char* value) {
    // Without a libmpv handle there is nothing to set, so the option is dropped.
    if (!core_->handle()) return;
    mpv_set_property_async(core_->handle(), 0, name, MPV_FORMAT_STRING, &value);
}

void P2pPlayer::failTorrent() {
    active_ = false;
    core_->stop();
    endTorrent();
}

// Bumping the generation first voids every queued callback. The stream address is removed before
// the session finishes the film, and session_ may still be null if no torrent was ever started.
void P2pPlayer::endTorrent() {
    ++generation_;
    metadataTimer_.stop();
    if (!streamAddress_.isEmpty() && streams_) streams_->remove(streamAddress_);
    streamAddress_.clear();
    if (film_ && session_) session_->finish(film_);
    film_.reset();
    torrent_ = false;
}

void P2pPlayer::pauseFilm() {
    if (!active_) return;
    userPaused_ = true;
    core_->setPaused(true);
}

void P2pPlayer::stopFilm() {
    active_ = false;
    userPaused_ = false;
    core_->stop();
    endTorrent();
}

// Inactive gives 0 and a user pause gives 2. A torrent gives 4 until it is loaded, has restarted
// playback and is not paused for cache, and 3 after that. A direct medium gives 1 before it loads
// or first restarts, 4 while paused for cache, and 3 otherwise.
int P2pPlayer::playState() const {
    if (!active_) return 0;
    if (userPaused_) return 2;
    if (torrent_) {
        if (!core_->isLoaded() || !restarted_ || core_->pausedForCache()) return 4;
        return 3;
    }
    if (!core_->isLoaded()) return 1;
    if (core_->pausedForCache()) return 4;
    if (!restarted_) return 1;
    return 3;
}

int P2pPlayer::currentPos() const {
    return active_ ? truncated(core_->timePos()) : 0;
}

// Seeks only once a medium is loaded; negative seconds become 0.
void P2pPlayer::setCurrentPos(int seconds) {
    if (active_ && core_->isLoaded()) core_->seek(qMax(0, seconds));
}

int P2pPlayer::duration() const {
    return active_ ? truncated(core_->duration()) : 0;
}

void P2pPlayer::setVolume(int volume) {
    // Out-of-range values are clamped, so 150 becomes 100 and -5 becomes 0.
    volume_ = qBound(0, volume, 100);
    core_->setVolume(volume_);
}

int P2pPlayer::downPercent() const {
    if (torrent_) return film_ ? film_->downPercent() : 0;
    if (!active_ || !core_->isLoaded()) return downSeen_;
    int now = 0;
    // For a direct stream the cached end is set against the duration: a cache end of 30 s in 120 s
    // gives 25. A local file, or a demuxer that has reached its end, counts as 100.
    if (isLocal() || core_->demuxerAtEof())
        now = 100;
    else if (core_->duration() > 0)
        now = qBound(0, truncated(core_->cacheEnd() * 100 / core_->duration()), 100);
    return qMax(now, downSeen_);
}

// Derived from playState: while the state is 4, the core's buffering percentage clamped to 0-100;
// while it is 2 or 3, 100; otherwise 0.
int P2pPlayer::bufferPercent() const {
    switch (playState()) {
        case 4:
            return qBound(0, core_->bufferingPercent(), 100);
        case 2:
        case 3:
            return 100;
        default:
            return 0;
    }
}

int P2pPlayer::rate() const {
    // Rates are divided by 1024 and truncated, so an input rate of 3000 gives 2.
    if (torrent_) return film_ ? film_->rate() / 1024 : 0;
    return active_ ? truncated(core_->inputRate() / 1024) : 0;
}

QString P2pPlayer::mainInfo() const {
    if (torrent_) return film_ ? QString::fromStdString(film_->name()) : QString();
    if (!active_ || !core_->isLoaded()) return {};
    // Joins title, size and whole-second duration with "|", for example "Clip|1280×720|95"; for a
    // torrent only the film's name is given.
    return QStringLiteral("%1|%2×%3|%4")
        .arg(core_->mediaTitle())
        .arg(core_->videoWidth())
        .arg(core_->videoHeight())
        .arg(duration());
}

}  // namespace quorvi
