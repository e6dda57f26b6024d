#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "controls/mpv/MpvOptions.h"
#include "controls/mpv/PlayerChoices.h"

struct mpv_handle;
class QNetworkAccessManager;
class QNetworkReply;

namespace quorvi {

// One libmpv player. The handle is owned here and used only from the UI
// thread: libmpv's wakeup callback just queues a drain of its event queue
// onto this object's thread, and the drain turns libmpv's events and
// observed properties into the typed signals below. Nothing else in the
// program sees libmpv's names.
//
// Deleting a core never waits for libmpv: the handle is brought down on a
// worker (see MpvTeardown.h), after its wakeups are cut off. Never delete a
// core from inside one of its own signals; use deleteLater().
class MpvCore : public QObject {
    Q_OBJECT
  public:
    enum class EndReason { Eof, Stop, Quit, Error, Redirect };
    Q_ENUM(EndReason)
    // Why the file a stream recording was writing has been closed.
    enum class RecordBreak {
        Seek = 0,    // the medium jumps: what follows belongs in a new file
        Reload = 1,  // the medium is loaded again (a reconnect or another medium)
        Stop = 2,    // the medium was stopped
        End = 3,     // the medium played to its end
        Lost = 4,    // the medium broke off with an error, or a live stream stopped
    };
    Q_ENUM(RecordBreak)

    explicit MpvCore(const MpvOptions& options = MpvOptions::forThisProcess(),
                     QObject* parent = nullptr);
    ~MpvCore() override;

    bool isValid() const { return handle_ != nullptr; }
    const MpvOptions& options() const { return options_; }
    // For the render context of the video widget only.
    mpv_handle* handle() const { return handle_; }
    // Keeps `resource` until the handle is gone: what libmpv may call into
    // until then (a stream protocol's callbacks), released on the worker
    // that destroys the handle.
    void keepUntilDestroyed(std::shared_ptr<void> resource);

    // Opens an address (replacing the current one). The caller has already
    // decided that the address may be played (see MediaLinks.h). A link that
    // answers with a playlist plays the playlist's first entry, an ASX one
    // (which libmpv does not read) too: its start is read (AsxPlaylist.h).
    void load(const QString& address);
    // Loads with options that hold for this file only ("referrer",
    // "user-agent", "http-header-fields"; see MpvLoadCommand.h): libmpv's
    // per-file options of loadfile, never global ones.
    void load(const QString& address, const QVariantMap& fileOptions);
    // Unloads the current medium.
    void stop();
    void setPaused(bool paused);
    void seek(double seconds);
    // 0-100.
    void setVolume(int volume);
    // false keeps the picture's aspect ratio inside the widget.
    void setStretch(bool stretch);
    // Seconds of a network stream fetched before playback starts, and again
    // after the stream ran dry.
    void setBufferTime(double seconds);
    // Smoothing on: a scaled picture is filtered (bilinear); off: its pixels
    // are repeated (nearest).
    void setSmoothing(bool on);

    // The viewer's choices, each taking effect in the medium that plays
    // (never a new load). A track of `kind` by its id; 0 switches the kind
    // off (subtitles).
    void selectTrack(MediaTrack::Kind kind, int id);
    // A subtitle file beside the medium, chosen at once; false for a path
    // that is not a readable local file.
    bool addSubtitleFile(const QString& path);
    // libmpv's audio filter chain ("af"); empty: none. The same chain again
    // changes nothing.
    void setAudioFilter(const QString& chain);
    QString audioFilter() const { return audioFilter_; }
    // The picture's shape; Auto gives the stretch of setStretch back.
    void setPictureShape(PictureShape shape);
    PictureShape pictureShape() const { return shape_; }

    // Stream recording: the demuxed stream of what plays is written to
    // `path` (remuxed, never decoded again; the container follows the
    // extension), without a second connection. Empty ends it. A stream still
    // being fetched is written as it is read; a medium fetched whole already
    // (nothing more will be read) has its part from the recording's start to
    // its end written from the player's cache when the file closes. Before a
    // seek, a load or a stop, and at the medium's end, the file is closed (a
    // load never writes over it) and streamRecordBroken() tells why; the
    // recording stays wanted until an empty path is set, so the owner may go
    // on in a new file.
    Q_INVOKABLE void setStreamRecord(const QString& path);
    QString streamRecord() const { return recordPath_; }
    bool streamRecordWanted() const { return recordWanted_; }
    // Whether a medium is open (as isLoaded(); reached by name by recorders).
    Q_INVOKABLE bool mediumLoaded() const { return loaded_; }

    // The last values libmpv reported (0 / false when nothing is loaded).
    bool isLoaded() const { return loaded_; }
    double timePos() const { return timePos_; }
    double duration() const { return duration_; }
    bool paused() const { return paused_; }
    bool pausedForCache() const { return pausedForCache_; }
    int bufferingPercent() const { return buffering_; }
    // End of the read-ahead (seconds of the medium fetched) and whether the
    // whole medium has been fetched.
    double cacheEnd() const { return cacheEnd_; }
    bool demuxerAtEof() const { return demuxerEof_; }
    // Bytes per second the stream is fetched at.
    double inputRate() const { return inputRate_; }
    QString mediaTitle() const { return mediaTitle_; }
    int videoWidth() const { return videoWidth_; }
    // Any libmpv property as text, read now (empty when it has none); for
    // settings such as "hwdec" and "hwdec-current".
    QString propertyText(const char* name) const;
    int videoHeight() const { return videoHeight_; }
    // The medium's tracks as libmpv listed them last (empty when nothing is loaded).
    const std::vector<MediaTrack>& tracks() const { return tracks_; }

  signals:
    // Only the medium of the latest load() is reported: a medium that a
    // newer load() replaced raises nothing.
    void fileStarted();
    void fileLoaded();
    void fileEnded(quorvi::MpvCore::EndReason reason, int error);
    void playbackRestarted();
    void seekStarted();
    void timePosChanged(double seconds);
    void durationChanged(double seconds);
    void pauseChanged(bool paused);
    void pausedForCacheChanged(bool paused);
    void bufferingChanged(int percent);
    void cacheChanged();
    // The medium's tracks or the choice among them changed.
    void tracksChanged();
    // A recording's file was closed for `why` (a RecordBreak).
    void streamRecordBroken(int why);
    // Nothing more will be written to a recording's file (for a part taken
    // from the cache, once it has been written): it may be renamed.
    // `written` false: nothing was written to it at all.
    void streamRecordClosed(const QString& path, bool written);

  private:
    struct Event;
    static void wakeup(void* self);
    void drain();
    void handle(const Event& e);
    void command(const QStringList& args, uint64_t reply = 0);
    void setOption(const char* name, const QString& value);
    void setPropertyString(const char* name, const QString& value);
    void resetValues();
    void applyShape();
    void startLoad(const QString& address, const QVariantMap& fileOptions);
    // Reads the start of the latest load's link, which libmpv could not
    // play, for an ASX playlist; false when there is nothing to read.
    bool readAsxPlaylist();
    void asxPlaylistRead(const QByteArray& head, const QUrl& address);
    void dropAsxRead();
    // Closes the recording's file before `why` happens.
    void breakRecord(RecordBreak why);
    // Ends the writing of the current file (the cached part is written now).
    void closeRecord();

    MpvOptions options_;
    mpv_handle* handle_ = nullptr;
    std::vector<std::shared_ptr<void>> kept_;
    std::atomic<bool> drainQueued_{false};
    // Serial number of the latest load().
    int64_t loads_ = 0;
    // libmpv's playlist entry of the latest load (0 until libmpv has said),
    // or the first entry of the playlist the load's link answered with.
    int64_t entry_ = 0;
    bool expanded_ = false;
    bool currentFile_ = false;
    // The latest load's link and options; whether entry_ is that link (and
    // not an entry of the playlist it answered with); whether its start was
    // read for an ASX playlist already.
    QString loadAddress_;
    QVariantMap loadOptions_;
    bool entryIsLoad_ = false;
    bool asxTried_ = false;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> asxRead_;

    bool loaded_ = false;
    // Whether the loaded medium's size is known (a file, a download with a
    // length), as opposed to a stream that runs until it stops (live).
    bool sizeKnown_ = false;
    double timePos_ = 0;
    double duration_ = 0;
    bool paused_ = false;
    bool pausedForCache_ = false;
    int buffering_ = 0;
    double cacheEnd_ = 0;
    bool demuxerEof_ = false;
    double inputRate_ = 0;
    QString mediaTitle_;
    int videoWidth_ = 0;
    int videoHeight_ = 0;
    std::vector<MediaTrack> tracks_;
    QString audioFilter_;
    bool stretch_ = false;
    PictureShape shape_ = PictureShape::Auto;
    QString recordPath_;
    bool recordWanted_ = false;
    // The recording takes the cached part from this position on (-1: it is
    // written as the stream is read).
    double recordFrom_ = -1;
    // The cache parts being written, by their command's reply id.
    std::map<uint64_t, QString> dumps_;
    uint64_t dumpSerial_ = 0;
    // The position a seek asked for, until playback has restarted there (-1:
    // none); a recording from the cache starts there.
    double seekTarget_ = -1;
};

}  // namespace quorvi
