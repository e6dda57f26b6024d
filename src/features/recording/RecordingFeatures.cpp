/*
 * Wires recording into the main window. A StreamRecorder records the surface of the engine picked
 * by the checked engine box, and a RecordingScheduler arms the plans kept in RecordingPlans. The
 * constructor builds the recorder, the plans and the scheduler, adds the row entry, the menu
 * entries and Ctrl+R, and follows programme activations and opened local files so that the
 * recorder stops when what plays changes. startUp must run once after construction to tidy
 * leftover part files and arm the kept plans. Messages from the recorder, the scheduler and the
 * plan checks all reach the user through tell.
 */
#include "features/recording/RecordingFeatures.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

#include "controls/MediaLinks.h"
#include "features/host/FeatureHost.h"
#include "hosting/QvodControl.h"
#include "library/Favourites.h"
#include "library/StripNotice.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Tray.h"
#include "playback/FlvPlayer.h"
#include "playback/LocalFiles.h"
#include "playback/MediaPlayer.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingLabel.h"
#include "recording/RecordingPlanDialog.h"
#include "recording/RecordingPlans.h"
#include "recording/RecordingPlansWindow.h"
#include "recording/RecordingScheduler.h"

namespace quorvi {

namespace {

// Channels are recorded from the HD net TV and the stream TV sections.
bool hasChannels(int section) {
    return section == 0 || section == 1;
}

}  // namespace

RecordingFeatures::RecordingFeatures(FeatureHost& host, const LibraryUnits& units,
                                     StripNotice& notice, Favourites& favourites,
                                     StreamRecorder::Options options, QObject* parent)
    : QObject(parent),
      ui_(units),
      playback_(host.playback()),
      notice_(notice),
      dialogs_(host.dialogs()),
      clock_(host.clock()),
      tray_(host.tray()),
      folder_(options.folder) {
    // The scheduler gets its own copy of the options before they are moved into the live recorder
    // below; swapping these steps would hand it moved-from options. Time is read through the
    // host's Clock, captured by reference.
    RecordingScheduler::Options later;
    later.recorder = options;
    later.now = [&clock = clock_] { return clock.now(); };
    recorder_ = std::make_unique<StreamRecorder>(std::move(options));
    plans_ = std::make_unique<RecordingPlans>();
    scheduler_ = std::make_unique<RecordingScheduler>(*plans_, std::move(later));
    // The first argument is ignored, and an empty message shows nothing.
    connect(scheduler_.get(), &RecordingScheduler::recordingEnded, this,
            [this](qint64, const QString& message) {
                if (!message.isEmpty()) tell(message);
            });
    // Only rows of sections 0 and 1 whose link is a network media link get the entry. The entry
    // read when the menu is built is the one copied into the action, so that copy is what schedule
    // receives.
    host.addRowEntries([this, &favourites](int section, int row) -> QList<FeatureAction> {
        const LibraryEntry entry = favourites.entryAt(section, row);
        if (!hasChannels(section) || !isNetworkMediaLink(entry.link)) return {};
        return {{QStringLiteral("预约录制"), [this, section, entry] { schedule(section, entry); }}};
    });
    // The label is placed in the control group box and follows *recorder_, so the recorder must
    // already exist here.
    label_ = new RecordingLabel(ui_.控制_分组框, *recorder_, this);
    connect(recorder_.get(), &StreamRecorder::stopped, this, [this](const QString& message) {
        if (!message.isEmpty()) tell(message);
    });
    // A new programme or file ends the recording of the one before; the
    // live channel being recorded, opened on another of its sources, is
    // recorded on (the recorder goes on in a new file).
    connect(&playback_.activation(), &ProgrammeActivation::activated, this,
            [this](int section, const QString& name) {
                // Example: channel A is recorded in section 1 and is activated again in section 1
                // under the same name, so recording goes on. The same name in section 0, another
                // name, or an empty name stops the recording.
                const bool same = section == 1 && section == recordedSection_ &&
                                  name == recordedChannel_ && !name.isEmpty();
                if (!same) recorder_->stop();
                // The playing channel is noted in every case, so a recording that toggle starts
                // later knows which channel it records.
                playingSection_ = section;
                playingChannel_ = name;
            });
    connect(&playback_.localFiles(), &LocalFiles::opened, this, [this] {
        // A local file is not a channel, so recording stops. Section -1 then never equals section
        // 1, so the carry-on case cannot match it.
        recorder_->stop();
        playingSection_ = -1;
        playingChannel_.clear();
    });

    host.addMenuEntries(HostMenu::Context, {{QStringLiteral("录制节目"), [this] { toggle(); }}});
    auto* ctrlR = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), ui_.window);
    // The shortcut fires wherever focus is inside the main window, not only on the video area.
    ctrlR->setContext(Qt::WindowShortcut);
    connect(ctrlR, &QShortcut::activated, this, &RecordingFeatures::toggle);

    // "录制计划" at the end of both menus.
    for (HostMenu m : {HostMenu::Context, HostMenu::Tray})
        host.addMenuEntries(m, {{QStringLiteral("录制计划"), [this] { showPlans(); }}});
}

RecordingFeatures::~RecordingFeatures() {
    // The hidden players go before the plans' file.
    scheduler_.reset();
}

void RecordingFeatures::startUp() {
    // Only a folder that is there can hold leftovers: none is made here.
    const QString folder = folder_.isEmpty() ? recordingFolderPath() : folder_;
    const QStringList recovered = recoverPartFiles(folder);
    if (!recovered.isEmpty())
        tell(QStringLiteral("已整理%1个上次未完成的录制文件").arg(recovered.size()));
    if (!plans_->notice().isEmpty()) tell(plans_->notice());
    // The kept plans are armed only after the leftovers are tidied and the plans' notice is shown.
    scheduler_->reschedule();
}

void RecordingFeatures::schedule(int section, const LibraryEntry& channel) {
    std::optional<RecordingPlan> plan = RecordingPlanDialog::ask(
        dialogs_, ui_.window, channel.name, channel.link, section, clock_.now());
    // A cancelled dialog gives no plan, and nothing is kept.
    if (!plan) return;
    // The plan takes the row's load options and channel list, so the channel is opened the way the
    // row opens it.
    plan->loadOptions = channel.loadOptions;
    plan->channelList = channel.channelList;
    keep(*plan);
}

void RecordingFeatures::scheduleProgramme(const QString& name, const QString& link,
                                          const QDateTime& start, const QDateTime& end,
                                          const QVariantMap& loadOptions) {
    RecordingPlan plan;
    plan.name = name;
    plan.link = link;
    plan.loadOptions = loadOptions;
    plan.start = start;
    // An end that is not after the start gives zero or less (start 20:00, end 19:30 gives -1800),
    // and keep refuses that.
    plan.seconds = int(start.secsTo(end));
    keep(plan);
}

void RecordingFeatures::keep(const RecordingPlan& plan) {
    // The plan is refused when its link is not a network media link or its length is not positive.
    if (!isNetworkMediaLink(plan.link) || plan.seconds <= 0) {
        tell(QStringLiteral("这个节目不能预约录制"));
        return;
    }
    for (const RecordingPlan& kept : scheduler_->plans()) {
        // A duplicate is a plan with the same link and start, whatever its name or length.
        if (kept.link == plan.link && kept.start == plan.start) {
            tell(QStringLiteral("已经预约过：") + plan.name);
            return;
        }
    }
    // A false result from add means the plan was not saved.
    tell(scheduler_->add(plan) ? QStringLiteral("已预约录制：") + plan.name
                               : QStringLiteral("预约没有保存，请重试"));
}

void RecordingFeatures::showPlans() {
    RecordingPlansWindow window(*scheduler_, ui_.window);
    dialogs_.runWindow(window);
}

QObject* RecordingFeatures::playingSurface() const {
    QWidget* host = nullptr;
    // The boxes are checked in order 1, 2, 3 and the first checked one decides; with none checked,
    // host stays null.
    if (ui_.选择框1->isChecked())
        host = ui_.flvPlayer->flashControl().GetHostWindow();
    else if (ui_.选择框2->isChecked())
        host = ui_.qvodControl->GetHostWindow();
    else if (ui_.选择框3->isChecked())
        host = playback_.mediaPlayer().host();
    return recordableSurface(host);
}

QString RecordingFeatures::playingName() const {
    const QString title = ui_.window->windowTitle();
    // Only a title that begins with kPlayingCaption yields a name, the rest after it; any other
    // title gives an empty name.
    return title.startsWith(kPlayingCaption) ? title.mid(kPlayingCaption.size()) : QString();
}

void RecordingFeatures::toggle() {
    if (recorder_->isRecording()) {
        recorder_->stop();
        return;
    }
    // The first recording resolves the folder once and gives it to the recorder; later calls reuse
    // folder_.
    if (folder_.isEmpty()) {
        folder_ = recordingFolder();
        recorder_->setFolder(folder_);
    }
    // On failure the recorded channel is left as it was and the recorder's error is shown.
    if (!recorder_->start(playingSurface(), playingName())) {
        tell(recorder_->error());
        return;
    }
    // Set only after a successful start, these hold the channel playing at that moment, for the
    // activation handler's comparison.
    recordedSection_ = playingSection_;
    recordedChannel_ = playingChannel_;
}

void RecordingFeatures::tell(const QString& text) {
    notice_.show(text);
    // The balloon is added only when a tray exists and the main window is hidden; the strip notice
    // is always set.
    if (tray_ && !ui_.window->isVisible()) tray_->showBalloon(QStringLiteral("QUORVI录制"), text);
}

}  // namespace quorvi
