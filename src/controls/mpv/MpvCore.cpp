#include "controls/mpv/MpvCore.h"

#include <algorithm>

#include <mpv/client.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <clocale>
#include <memory>
#include <utility>
#include <vector>

#include "controls/mpv/AsxPlaylist.h"
#include "controls/mpv/MpvLoadCommand.h"
#include "controls/mpv/MpvTeardown.h"
#include "controls/mpv/StreamNumbers.h"

namespace quorvi {

namespace {
bool plainHwdec(const QString& value) {
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9][a-z0-9,-]*$"));
    return plain.match(value).hasMatch();
}

bool hasDevice(const QString& folder, const QString& pattern) {
    return !QDir(folder).entryList({pattern}, QDir::System | QDir::Files).isEmpty();
}
}  // namespace

// Each interop libmpv probes for a card this machine does not have prints its
// complaint straight to the terminal (a missing CUDA driver): only the
// interops of the cards present are probed, none without a card.
QString MpvOptions::hwdecInterop(const QString& hwdec) {
    if (hwdec == QLatin1String("no")) return QStringLiteral("no");
    if (hasDevice(QStringLiteral("/dev"), QStringLiteral("nvidia[0-9]*")))
        return QStringLiteral("auto");
    if (hasDevice(QStringLiteral("/dev/dri"), QStringLiteral("renderD*")))
        return QStringLiteral("vaapi");
    return QStringLiteral("no");
}

// Kept in the environment: the separately loaded modules carry their own
// copy of this code and read the same choice there.
bool MpvOptions::setDefaultHwdec(const QString& value) {
    if (!plainHwdec(value)) return false;
    qputenv("QUORVI_MPV_HWDEC", value.toUtf8());
    return true;
}

QString MpvOptions::defaultHwdec() {
    const QString value = qEnvironmentVariable("QUORVI_MPV_HWDEC");
    return plainHwdec(value) ? value : QStringLiteral("auto-safe");
}

MpvOptions MpvOptions::forThisProcess() {
    MpvOptions o;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) o.video = false;
    if (qgetenv("QUORVI_MPV_VO") == "null") o.video = false;
    if (qgetenv("QUORVI_MPV_AO") == "null") o.audio = false;
    return o;
}

namespace {

// What a network stream names inside itself (HLS and DASH segments, keys,
// variant playlists, RTSP transports) is opened through these protocols
// only: never a local file, descriptor or pipe, nor a protocol that wraps
// other addresses (subfile, concat, cache, ...).
constexpr const char* kStreamProtocols =
    "http,https,tcp,tls,crypto,httpproxy,data,udp,rtp,srtp,rtsp,rtsps,rtmp,rtmpe,rtmps,rtmpt,"
    "rtmpte,rtmpts,ffrtmpcrypt,ffrtmphttp,mmsh,mmst";

// Reply id of the load commands: this bit and the load's serial number.
constexpr uint64_t kLoadReply = uint64_t(1) << 62;
// Reply id of the cache writes of recordings: this bit and a serial number.
constexpr uint64_t kDumpReply = uint64_t(1) << 61;

// Reply ids of the observed properties.
enum Observed : uint64_t {
    kTimePos = 1,
    kDuration,
    kPause,
    kPausedForCache,
    kBuffering,
    kCacheState,
    kTitle,
    kWidth,
    kHeight,
    kTracks,
};

struct ObservedProperty {
    Observed id;
    const char* name;
    mpv_format format;
};

constexpr ObservedProperty kObserved[] = {
    {kTimePos, "time-pos", MPV_FORMAT_DOUBLE},
    {kDuration, "duration", MPV_FORMAT_DOUBLE},
    {kPause, "pause", MPV_FORMAT_FLAG},
    {kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG},
    {kBuffering, "cache-buffering-state", MPV_FORMAT_INT64},
    {kCacheState, "demuxer-cache-state", MPV_FORMAT_NODE},
    {kTitle, "media-title", MPV_FORMAT_STRING},
    {kWidth, "width", MPV_FORMAT_INT64},
    {kHeight, "height", MPV_FORMAT_INT64},
    {kTracks, "track-list", MPV_FORMAT_NODE},
};

const mpv_node* mapValue(const mpv_node& map, const char* key) {
    if (map.format != MPV_FORMAT_NODE_MAP || !map.u.list) return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (qstrcmp(map.u.list->keys[i], key) == 0) return &map.u.list->values[i];
    return nullptr;
}

double nodeDouble(const mpv_node* n) {
    if (!n) return 0;
    if (n->format == MPV_FORMAT_DOUBLE) return n->u.double_;
    if (n->format == MPV_FORMAT_INT64) return static_cast<double>(n->u.int64);
    return 0;
}

QString nodeText(const mpv_node* n) {
    return n && n->format == MPV_FORMAT_STRING ? QString::fromUtf8(n->u.string) : QString();
}

bool nodeFlag(const mpv_node* n) {
    return n && n->format == MPV_FORMAT_FLAG && n->u.flag;
}

// `track-list`: an array of maps, one per track. Ids are small numbers; a
// language and a title come from the stream and are kept as plain text.
std::vector<MediaTrack> tracksOf(const mpv_node& list) {
    std::vector<MediaTrack> tracks;
    if (list.format != MPV_FORMAT_NODE_ARRAY || !list.u.list) return tracks;
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node& t = list.u.list->values[i];
        MediaTrack track;
        if (!trackKindFromName(nodeText(mapValue(t, "type")), track.kind)) continue;
        const mpv_node* id = mapValue(t, "id");
        if (!id || id->format != MPV_FORMAT_INT64 || id->u.int64 <= 0 || id->u.int64 > 1 << 20)
            continue;
        track.id = int(id->u.int64);
        track.language = nodeText(mapValue(t, "lang")).left(64);
        track.title = nodeText(mapValue(t, "title")).left(256);
        track.codec = nodeText(mapValue(t, "codec")).left(64);
        track.selected = nodeFlag(mapValue(t, "selected"));
        track.external = nodeFlag(mapValue(t, "external"));
        tracks.push_back(track);
    }
    return tracks;
}

}  // namespace

// An event copied out of libmpv's buffer: the buffer is only valid until the
// next mpv_wait_event, and a signal handler may run a nested drain.
struct MpvCore::Event {
    mpv_event_id id = MPV_EVENT_NONE;
    uint64_t reply = 0;
    bool hasValue = false;
    double number = 0;
    bool flag = false;
    QString text;
    double cacheEnd = 0;
    bool cacheEof = false;
    double inputRate = 0;
    int endReason = 0;
    int endError = 0;
    int64_t entry = 0;
    // A playlist expanded in place of the entry: the first new entry.
    int64_t insertedEntry = 0;
    int error = 0;
    std::vector<MediaTrack> tracks;
};

MpvCore::MpvCore(const MpvOptions& options, QObject* parent) : QObject(parent), options_(options) {
    // libmpv refuses to start under a locale whose decimal point is not '.'.
    std::setlocale(LC_NUMERIC, "C");
    handle_ = mpv_create();
    if (!handle_) return;
    // Nothing of the user's own mpv set-up is read, nothing is printed, and
    // nothing is fetched or run beyond the stream itself.
    setOption("config", QStringLiteral("no"));
    setOption("load-scripts", QStringLiteral("no"));
    setOption("ytdl", QStringLiteral("no"));
    setOption("terminal", QStringLiteral("no"));
    setOption("input-default-bindings", QStringLiteral("no"));
    setOption("input-vo-keyboard", QStringLiteral("no"));
    setOption("osc", QStringLiteral("no"));
    setOption("load-stats-overlay", QStringLiteral("no"));
    setOption("load-osd-console", QStringLiteral("no"));
    setOption("load-unsafe-playlists", QStringLiteral("no"));
    setOption("demuxer-lavf-o",
              QStringLiteral("protocol_whitelist=[%1]").arg(QLatin1String(kStreamProtocols)));
    setOption("sub-auto", QStringLiteral("no"));
    // A track chosen in one medium is not looked for in the next: each new
    // medium starts with its own default tracks.
    setOption("reset-on-next-file", QStringLiteral("aid,sid"));
    setOption("audio-display", QStringLiteral("no"));
    setOption("hwdec", options_.hwdec);
    const QString interop = MpvOptions::hwdecInterop(options_.hwdec);
    setOption("gpu-hwdec-interop", interop);
    // Without a card no codec is decoded on one, so no decoder device is
    // probed either (a missing VDPAU backend prints as well).
    if (interop == QLatin1String("no") && options_.hwdec != QLatin1String("no"))
        setOption("hwdec-codecs", QString());
    setOption("idle", QStringLiteral("yes"));
    setOption("keep-open", QStringLiteral("no"));
    // A network stream starts only once a little of it is fetched, and its
    // progress is reported as buffering.
    setOption("cache-pause-initial", QStringLiteral("yes"));
    setOption("network-timeout", QString::number(options_.networkTimeoutSeconds));
    setOption("vo", options_.video ? QStringLiteral("libmpv") : QStringLiteral("null"));
    if (!options_.audio) setOption("ao", QStringLiteral("null"));
    // Diagnostics: libmpv's own log, only when asked for.
    const QString log = qEnvironmentVariable("QUORVI_MPV_LOG");
    if (!log.isEmpty()) setOption("log-file", log);
    if (mpv_initialize(handle_) < 0) {
        mpv_terminate_destroy(handle_);
        handle_ = nullptr;
        return;
    }
    for (const ObservedProperty& p : kObserved)
        mpv_observe_property(handle_, p.id, p.name, p.format);
    mpv_set_wakeup_callback(handle_, &MpvCore::wakeup, this);
}

MpvCore::~MpvCore() {
    if (!handle_) return;
    // After this returns libmpv calls no more wakeups; a drain already queued
    // is dropped with this object.
    mpv_set_wakeup_callback(handle_, nullptr, nullptr);
    // A stuck stream holds libmpv's teardown up (0.1 s and more): the window
    // does not wait for it.
    destroyMpvHandle(std::exchange(handle_, nullptr), std::move(kept_));
}

void MpvCore::keepUntilDestroyed(std::shared_ptr<void> resource) {
    kept_.push_back(std::move(resource));
}

void MpvCore::wakeup(void* self) {
    auto* core = static_cast<MpvCore*>(self);
    if (core->drainQueued_.exchange(true)) return;
    QMetaObject::invokeMethod(
        core, [core] { core->drain(); }, Qt::QueuedConnection);
}

void MpvCore::drain() {
    drainQueued_ = false;
    QPointer<MpvCore> alive(this);
    while (alive && handle_) {
        mpv_event* raw = mpv_wait_event(handle_, 0);
        if (!raw || raw->event_id == MPV_EVENT_NONE) break;
        Event e;
        e.id = raw->event_id;
        e.reply = raw->reply_userdata;
        e.error = raw->error;
        if (e.id == MPV_EVENT_PROPERTY_CHANGE) {
            const auto* p = static_cast<mpv_event_property*>(raw->data);
            e.hasValue = p->format != MPV_FORMAT_NONE && p->data;
            if (e.hasValue) {
                switch (p->format) {
                    case MPV_FORMAT_DOUBLE:
                        e.number = *static_cast<double*>(p->data);
                        break;
                    case MPV_FORMAT_INT64:
                        e.number = static_cast<double>(*static_cast<int64_t*>(p->data));
                        break;
                    case MPV_FORMAT_FLAG:
                        e.flag = *static_cast<int*>(p->data) != 0;
                        break;
                    case MPV_FORMAT_STRING:
                        e.text = QString::fromUtf8(*static_cast<char**>(p->data));
                        break;
                    case MPV_FORMAT_NODE: {
                        const auto* n = static_cast<mpv_node*>(p->data);
                        if (e.reply == kTracks) {
                            e.tracks = tracksOf(*n);
                            break;
                        }
                        e.cacheEnd = nodeDouble(mapValue(*n, "cache-end"));
                        const mpv_node* eof = mapValue(*n, "eof");
                        e.cacheEof = eof && eof->format == MPV_FORMAT_FLAG && eof->u.flag;
                        e.inputRate = nodeDouble(mapValue(*n, "raw-input-rate"));
                        break;
                    }
                    default:
                        break;
                }
            }
        } else if (e.id == MPV_EVENT_END_FILE) {
            const auto* end = static_cast<mpv_event_end_file*>(raw->data);
            e.endReason = end->reason;
            e.endError = end->error;
            e.entry = end->playlist_entry_id;
            if (end->reason == MPV_END_FILE_REASON_REDIRECT && end->playlist_insert_num_entries > 0)
                e.insertedEntry = end->playlist_insert_id;
        } else if (e.id == MPV_EVENT_START_FILE) {
            e.entry = static_cast<mpv_event_start_file*>(raw->data)->playlist_entry_id;
        } else if (e.id == MPV_EVENT_COMMAND_REPLY && raw->data) {
            const auto* reply = static_cast<mpv_event_command*>(raw->data);
            const mpv_node* id = mapValue(reply->result, "playlist_entry_id");
            if (id && id->format == MPV_FORMAT_INT64) e.entry = id->u.int64;
        }
        handle(e);
    }
}

void MpvCore::handle(const Event& e) {
    switch (e.id) {
        case MPV_EVENT_COMMAND_REPLY:
            if (e.reply & kDumpReply) {
                const auto it = dumps_.find(e.reply);
                if (it == dumps_.end()) break;
                const QString path = it->second;
                dumps_.erase(it);
                emit streamRecordClosed(path, e.error >= 0);
                break;
            }
            // The entry of the latest load; older loads' answers are stale.
            if (e.reply == (kLoadReply | uint64_t(loads_)) && e.error >= 0) entry_ = e.entry;
            break;
        case MPV_EVENT_START_FILE:
            currentFile_ = entry_ != 0 && e.entry == entry_;
            if (!currentFile_) break;
            if (expanded_) {
                // Only the playlist's first entry plays: the rest go.
                expanded_ = false;
                command({QStringLiteral("playlist-clear")});
            }
            resetValues();
            emit fileStarted();
            break;
        case MPV_EVENT_FILE_LOADED:
            if (!currentFile_) break;
            loaded_ = true;
            sizeKnown_ = !propertyText("file-size").isEmpty();
            emit fileLoaded();
            break;
        case MPV_EVENT_END_FILE: {
            if (entry_ == 0 || e.entry != entry_) break;
            currentFile_ = false;
            if (e.insertedEntry > 0) {
                // The link answered with a playlist, which libmpv put in its
                // place: its first entry is now the medium of this load.
                entry_ = e.insertedEntry;
                expanded_ = true;
                entryIsLoad_ = false;
                break;
            }
            loaded_ = false;
            EndReason reason = EndReason::Error;
            switch (e.endReason) {
                case MPV_END_FILE_REASON_EOF:
                    reason = EndReason::Eof;
                    break;
                case MPV_END_FILE_REASON_STOP:
                    reason = EndReason::Stop;
                    break;
                case MPV_END_FILE_REASON_QUIT:
                    reason = EndReason::Quit;
                    break;
                case MPV_END_FILE_REASON_REDIRECT:
                    reason = EndReason::Redirect;
                    break;
                default:
                    reason = EndReason::Error;
                    break;
            }
            // Not a medium: the link may have answered with an ASX playlist.
            if (reason == EndReason::Error && e.endError == MPV_ERROR_UNKNOWN_FORMAT &&
                readAsxPlaylist())
                break;
            // A stream of unknown size (live television) has no end of its
            // own: when it stops, it broke off.
            if (reason == EndReason::Eof)
                breakRecord(sizeKnown_ ? RecordBreak::End : RecordBreak::Lost);
            else if (reason == EndReason::Error)
                breakRecord(RecordBreak::Lost);
            emit fileEnded(reason, e.endError);
            break;
        }
        case MPV_EVENT_PLAYBACK_RESTART:
            seekTarget_ = -1;
            if (currentFile_) emit playbackRestarted();
            break;
        case MPV_EVENT_SEEK:
            emit seekStarted();
            break;
        case MPV_EVENT_PROPERTY_CHANGE:
            switch (static_cast<Observed>(e.reply)) {
                case kTimePos:
                    timePos_ = e.hasValue ? streamSeconds(e.number) : 0;
                    // The cache goes with the medium: a recording taken from
                    // it is written just before the end.
                    if (recordFrom_ >= 0 && duration_ > 0 && timePos_ >= duration_ - 0.5)
                        breakRecord(RecordBreak::End);
                    emit timePosChanged(timePos_);
                    break;
                case kDuration:
                    duration_ = e.hasValue ? streamSeconds(e.number) : 0;
                    emit durationChanged(duration_);
                    break;
                case kPause:
                    paused_ = e.flag;
                    emit pauseChanged(paused_);
                    break;
                case kPausedForCache:
                    pausedForCache_ = e.hasValue && e.flag;
                    emit pausedForCacheChanged(pausedForCache_);
                    break;
                case kBuffering:
                    buffering_ =
                        e.hasValue ? saturatingCast<int>(clampStreamNumber(e.number, 100)) : 0;
                    emit bufferingChanged(buffering_);
                    break;
                case kCacheState:
                    cacheEnd_ = e.hasValue ? streamSeconds(e.cacheEnd) : 0;
                    demuxerEof_ = e.hasValue && e.cacheEof;
                    inputRate_ = e.hasValue ? clampStreamNumber(e.inputRate, kMaxStreamRate) : 0;
                    emit cacheChanged();
                    break;
                case kTitle:
                    mediaTitle_ = e.text;
                    break;
                case kWidth:
                    videoWidth_ =
                        e.hasValue
                            ? saturatingCast<int>(clampStreamNumber(e.number, kMaxPictureSide))
                            : 0;
                    break;
                case kHeight:
                    videoHeight_ =
                        e.hasValue
                            ? saturatingCast<int>(clampStreamNumber(e.number, kMaxPictureSide))
                            : 0;
                    break;
                case kTracks:
                    if (e.tracks == tracks_) break;
                    tracks_ = e.tracks;
                    emit tracksChanged();
                    break;
            }
            break;
        default:
            break;
    }
}

void MpvCore::resetValues() {
    loaded_ = false;
    timePos_ = 0;
    duration_ = 0;
    pausedForCache_ = false;
    buffering_ = 0;
    cacheEnd_ = 0;
    demuxerEof_ = false;
    inputRate_ = 0;
    mediaTitle_.clear();
    videoWidth_ = 0;
    videoHeight_ = 0;
    if (!tracks_.empty()) {
        tracks_.clear();
        emit tracksChanged();
    }
}

void MpvCore::command(const QStringList& args, uint64_t reply) {
    if (!handle_) return;
    std::vector<QByteArray> bytes;
    bytes.reserve(args.size());
    for (const QString& a : args) bytes.push_back(a.toUtf8());
    std::vector<const char*> argv;
    for (const QByteArray& b : bytes) argv.push_back(b.constData());
    argv.push_back(nullptr);
    // Asynchronous: the UI thread never waits for the player core.
    mpv_command_async(handle_, reply, argv.data());
}

void MpvCore::setOption(const char* name, const QString& value) {
    mpv_set_option_string(handle_, name, value.toUtf8().constData());
}

void MpvCore::setPropertyString(const char* name, const QString& value) {
    if (!handle_) return;
    const QByteArray v = value.toUtf8();
    const char* data = v.constData();
    mpv_set_property_async(handle_, 0, name, MPV_FORMAT_STRING, &data);
}

void MpvCore::setStreamRecord(const QString& path) {
    recordWanted_ = !path.isEmpty();
    if (path == recordPath_) return;
    closeRecord();
    recordPath_ = path;
    if (path.isEmpty()) return;
    if (demuxerEof_ && duration_ > 0) {
        // Nothing more is read of this medium: what plays from now on is in
        // the cache already.
        recordFrom_ = seekTarget_ >= 0 ? seekTarget_ : timePos_;
        return;
    }
    setPropertyString("stream-record", path);
}

void MpvCore::closeRecord() {
    if (recordPath_.isEmpty()) return;
    if (recordFrom_ >= 0) {
        const double from = std::exchange(recordFrom_, -1.0);
        const double to = timePos_ >= duration_ - 0.5 ? duration_ + 1 : timePos_;
        if (to > from && handle_) {
            const uint64_t reply = kDumpReply | ++dumpSerial_;
            dumps_[reply] = recordPath_;
            command({QStringLiteral("dump-cache"), QString::number(from, 'f', 3),
                     QString::number(to, 'f', 3), recordPath_},
                    reply);
            recordPath_.clear();
            return;
        }
        emit streamRecordClosed(std::exchange(recordPath_, QString()), false);
        return;
    }
    setPropertyString("stream-record", QString());
    emit streamRecordClosed(std::exchange(recordPath_, QString()), true);
}

void MpvCore::breakRecord(RecordBreak why) {
    if (!recordWanted_) return;
    closeRecord();
    emit streamRecordBroken(int(why));
}

void MpvCore::load(const QString& address) {
    load(address, {});
}

void MpvCore::load(const QString& address, const QVariantMap& fileOptions) {
    if (!handle_) return;
    breakRecord(RecordBreak::Reload);
    loadAddress_ = address;
    loadOptions_ = fileOptions;
    asxTried_ = false;
    startLoad(address, fileOptions);
}

void MpvCore::startLoad(const QString& address, const QVariantMap& fileOptions) {
    dropAsxRead();
    ++loads_;
    // Known when libmpv answers the command (before the entry starts); with
    // options of its own or without, a load's entry is followed the same way.
    entry_ = 0;
    expanded_ = false;
    currentFile_ = false;
    entryIsLoad_ = true;
    // Nothing of the new medium has been read: a recording set before its
    // cache says otherwise is written as the stream is read.
    demuxerEof_ = false;
    sizeKnown_ = false;
    const MpvLoadCommand loadfile(address, fileOptions);
    // Asynchronous like every command; libmpv copies the node.
    mpv_command_node_async(handle_, kLoadReply | uint64_t(loads_),
                           const_cast<mpv_node*>(loadfile.node()));
}

bool MpvCore::readAsxPlaylist() {
    if (asxTried_ || !entryIsLoad_) return false;
    const QUrl address(loadAddress_);
    if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))
        return false;
    asxTried_ = true;
    if (!network_) network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    request.setTransferTimeout(options_.networkTimeoutSeconds * 1000);
    request.setMaximumRedirectsAllowed(5);
    const QString agent = loadOptions_.value(QStringLiteral("user-agent")).toString();
    const QString referrer = loadOptions_.value(QStringLiteral("referrer")).toString();
    auto plain = [](const QString& text) {
        return std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
    };
    if (!agent.isEmpty() && plain(agent))
        request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    if (!referrer.isEmpty() && plain(referrer)) request.setRawHeader("Referer", referrer.toUtf8());
    QNetworkReply* reply = network_->get(request);
    asxRead_ = reply;
    auto head = std::make_shared<QByteArray>();
    const int64_t load = loads_;
    // Read no further than needed: not a playlist, its first reference, or the bound.
    connect(reply, &QNetworkReply::readyRead, this, [reply, head] {
        head->append(reply->read(AsxPlaylist::kReadLimit - head->size()));
        const bool decided = head->size() >= AsxPlaylist::kReadLimit ||
                             (head->trimmed().size() >= 8 && !AsxPlaylist::matches(*head)) ||
                             !AsxPlaylist::firstEntry(*head, reply->url()).isEmpty();
        if (decided) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, head, load] {
        reply->deleteLater();
        // A newer load or a stop came meanwhile.
        if (load != loads_ || asxRead_ != reply) return;
        asxRead_ = nullptr;
        asxPlaylistRead(*head, reply->url());
    });
    return true;
}

void MpvCore::asxPlaylistRead(const QByteArray& head, const QUrl& address) {
    const QString entry = AsxPlaylist::firstEntry(head, address);
    if (entry.isEmpty()) {
        breakRecord(RecordBreak::Lost);
        emit fileEnded(EndReason::Error, MPV_ERROR_UNKNOWN_FORMAT);
        return;
    }
    // The playlist's first entry is the medium of this load.
    startLoad(entry, loadOptions_);
}

void MpvCore::dropAsxRead() {
    // Not read on: the newer load or the stop wins.
    if (QNetworkReply* reply = std::exchange(asxRead_, nullptr)) reply->abort();
}

void MpvCore::stop() {
    dropAsxRead();
    breakRecord(RecordBreak::Stop);
    command({QStringLiteral("stop")});
}

void MpvCore::setPaused(bool paused) {
    paused_ = paused;
    setPropertyString("pause", paused ? QStringLiteral("yes") : QStringLiteral("no"));
}

void MpvCore::seek(double seconds) {
    breakRecord(RecordBreak::Seek);
    seekTarget_ = seconds;
    command({QStringLiteral("seek"), QString::number(seconds, 'f', 3), QStringLiteral("absolute")});
}

void MpvCore::setVolume(int volume) {
    setPropertyString("volume", QString::number(qBound(0, volume, 100)));
}

void MpvCore::setStretch(bool stretch) {
    stretch_ = stretch;
    applyShape();
}

void MpvCore::setPictureShape(PictureShape shape) {
    shape_ = shape;
    applyShape();
}

// The shape's three properties, set together.
void MpvCore::applyShape() {
    const bool keep = shape_ == PictureShape::Auto ? !stretch_ : shape_ != PictureShape::Stretch;
    setPropertyString("keepaspect", keep ? QStringLiteral("yes") : QStringLiteral("no"));
    // -1: the medium's own ratio ("no" would be square pixels).
    QString ratio = QStringLiteral("-1");
    if (shape_ == PictureShape::Ratio4x3) ratio = QStringLiteral("4:3");
    if (shape_ == PictureShape::Ratio16x9) ratio = QStringLiteral("16:9");
    setPropertyString("video-aspect-override", ratio);
    setPropertyString("panscan",
                      shape_ == PictureShape::Fill ? QStringLiteral("1.0") : QStringLiteral("0.0"));
}

void MpvCore::selectTrack(MediaTrack::Kind kind, int id) {
    const char* property = kind == MediaTrack::Kind::Audio      ? "aid"
                           : kind == MediaTrack::Kind::Subtitle ? "sid"
                                                                : "vid";
    setPropertyString(property, id > 0 ? QString::number(id) : QStringLiteral("no"));
}

bool MpvCore::addSubtitleFile(const QString& path) {
    const QFileInfo file(path);
    if (!handle_ || path.isEmpty() || !file.isAbsolute() || !file.isFile() || !file.isReadable())
        return false;
    // The path goes to libmpv as one argument of its own, never as a
    // command line; an absolute path is never taken for an address.
    command({QStringLiteral("sub-add"), file.absoluteFilePath(), QStringLiteral("select")});
    return true;
}

void MpvCore::setAudioFilter(const QString& chain) {
    if (chain == audioFilter_) return;
    audioFilter_ = chain;
    setPropertyString("af", chain);
}

void MpvCore::setBufferTime(double seconds) {
    setPropertyString("cache-pause-wait", QString::number(std::max(0.0, seconds)));
}

void MpvCore::setSmoothing(bool on) {
    const QString filter = on ? QStringLiteral("bilinear") : QStringLiteral("nearest");
    setPropertyString("scale", filter);
    setPropertyString("dscale", filter);
}

QString MpvCore::propertyText(const char* name) const {
    if (!handle_) return {};
    char* value = mpv_get_property_string(handle_, name);
    if (!value) return {};
    const QString text = QString::fromUtf8(value);
    mpv_free(value);
    return text;
}

}  // namespace quorvi
