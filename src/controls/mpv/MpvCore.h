#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <vector>

#include "controls/mpv/MpvOptions.h"

struct mpv_handle;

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
    // decided that the address may be played (see MediaLinks.h).
    void load(const QString& address);
    // Loads with options that hold for this file only ("referrer",
    // "user-agent"; other names and values with control characters are left
    // out): libmpv's per-file options of loadfile, never global ones.
    void load(const QString& address, const QVariantMap& fileOptions);
    // The loadfile option text for `fileOptions`; empty when none apply.
    static QString fileOptionsText(const QVariantMap& fileOptions);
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

  private:
    struct Event;
    static void wakeup(void* self);
    void drain();
    void handle(const Event& e);
    void command(const QStringList& args, uint64_t reply = 0);
    void setOption(const char* name, const QString& value);
    void setPropertyString(const char* name, const QString& value);
    void resetValues();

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

    bool loaded_ = false;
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
};

}  // namespace quorvi
