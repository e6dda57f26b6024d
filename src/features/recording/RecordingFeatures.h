#pragma once
#include <QObject>
#include <QString>
#include <memory>

#include "features/library/LibraryUnits.h"
#include "library/LibraryStore.h"
#include "recording/StreamRecorder.h"

namespace quorvi {

class Clock;
class Dialogs;
class Favourites;
class FeatureHost;
class Playback;
class RecordingLabel;
class RecordingPlans;
class RecordingScheduler;
class StripNotice;
class Tray;
struct RecordingPlan;

// Recording in the main window: "录制节目" in the context menu and Ctrl+R
// record what the engine in the video area plays (FLV, media player, P2P
// film) into the user's videos folder, with "● 录制 MM:SS" in the control
// strip; a new programme ends the recording first. Recordings set for later:
// "预约录制" on a channel's row (a start time and a length in a small dialog)
// or on a programme of the schedule, recorded in a hidden player of their own
// and listed in "录制计划" at the end of the context and tray menus.
class RecordingFeatures : public QObject {
    Q_OBJECT
  public:
    // `notice`: the strip's notice the library shows; `favourites`: what a
    // row of the programme lists holds. `options.folder` empty: the user's
    // recording folder, made at the first recording.
    RecordingFeatures(FeatureHost& host, const LibraryUnits& units, StripNotice& notice,
                      Favourites& favourites, StreamRecorder::Options options = {},
                      QObject* parent = nullptr);
    ~RecordingFeatures() override;

    // Start-up: recordings a crash left unfinished get their final names, and
    // the user is told once; the plans kept from before are armed.
    void startUp();
    // "录制节目" and Ctrl+R: starts recording what plays, or ends the recording.
    void toggle();

    // "预约录制" on a channel: asks for the start and the length, then keeps
    // the plan with the channel's options and list.
    void schedule(int section, const LibraryEntry& channel);
    // "预约录制" on a programme of the schedule: from its start to its end,
    // its channel loaded with `loadOptions`.
    void scheduleProgramme(const QString& name, const QString& link, const QDateTime& start,
                           const QDateTime& end, const QVariantMap& loadOptions = {});
    // "录制计划": the plans, each cancelled there.
    void showPlans();

    StreamRecorder& recorder() { return *recorder_; }
    RecordingScheduler& scheduler() { return *scheduler_; }
    RecordingLabel& label() { return *label_; }
    QString folder() const { return folder_; }

  private:
    QObject* playingSurface() const;
    QString playingName() const;
    void tell(const QString& text);
    void keep(const RecordingPlan& plan);

    LibraryUnits ui_;
    Playback& playback_;
    StripNotice& notice_;
    Dialogs& dialogs_;
    Clock& clock_;
    Tray* tray_;
    QString folder_;
    std::unique_ptr<StreamRecorder> recorder_;
    std::unique_ptr<RecordingPlans> plans_;
    std::unique_ptr<RecordingScheduler> scheduler_;
    RecordingLabel* label_;
    // The channel that plays (section and name, from its activation) and the
    // one being recorded: a live channel opened again (its next source, a
    // reconnect) is recorded on in a new file.
    int playingSection_ = -1;
    QString playingChannel_;
    int recordedSection_ = -1;
    QString recordedChannel_;
};

}  // namespace quorvi
