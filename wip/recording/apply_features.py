def edit(p, pairs):
    s=open(p).read()
    for a,b in pairs:
        assert a in s, (p,a)
        s=s.replace(a,b,1)
    open(p,'w').write(s)

edit('src/recording/RecordingScheduler.cpp', [
("""#include "controls/mpv/MpvCore.h"
""","""#include "controls/mpv/MpvCore.h"
#include "recording/RecordingFiles.h"
"""),
("""void RecordingScheduler::begin(const RecordingPlan& plan) {
""","""void RecordingScheduler::begin(const RecordingPlan& plan) {
    if (options_.recorder.folder.isEmpty()) options_.recorder.folder = recordingFolder();
"""),
])
edit('src/app/RecordingFeatures.h', [
("""class MainMenus;
""","""class Dialogs;
class Favourites;
class MainMenus;
class RecordingPlans;
class RecordingScheduler;
"""),
("""        StripNotice& notice;
        Tray* tray = nullptr;
    };
    // `options.folder` empty: the user's recording folder, made at start-up.
    explicit RecordingFeatures(Parts parts, StreamRecorder::Options options = {},
                               QObject* parent = nullptr);""","""        StripNotice& notice;
        Dialogs& dialogs;
        Favourites& favourites;
        Tray* tray = nullptr;
    };
    // `options.folder` empty: the user's recording folder, made at the first
    // recording. `plansPath` empty: the user's file of recording plans.
    explicit RecordingFeatures(Parts parts, StreamRecorder::Options options = {},
                               const QString& plansPath = {}, QObject* parent = nullptr);"""),
("""    StreamRecorder& recorder() { return *recorder_; }""","""    // "预约录制" on a channel: asks for the start and the length, then keeps
    // the plan.
    void schedule(int section, const QString& name, const QString& link);
    // "录制计划": the plans, each with its cancel button.
    void showPlans();

    StreamRecorder& recorder() { return *recorder_; }
    RecordingScheduler& scheduler() { return *scheduler_; }"""),
("""    StripNotice& notice_;
    Tray* tray_;""","""    StripNotice& notice_;
    Dialogs& dialogs_;
    Tray* tray_;"""),
("""    std::unique_ptr<StreamRecorder> recorder_;""","""    std::unique_ptr<StreamRecorder> recorder_;
    std::unique_ptr<RecordingPlans> plans_;
    std::unique_ptr<RecordingScheduler> scheduler_;"""),
])
edit('src/app/RecordingFeatures.cpp', [
("""#include "library/StripNotice.h"
""","""#include "library/Favourites.h"
#include "library/StripNotice.h"
#include "platform/Dialogs.h"
"""),
("""#include "recording/RecordingLabel.h"
""","""#include "recording/RecordingLabel.h"
#include "recording/RecordingPlanDialog.h"
#include "recording/RecordingPlans.h"
#include "recording/RecordingPlansWindow.h"
#include "recording/RecordingScheduler.h"
"""),
("""RecordingFeatures::RecordingFeatures(Parts parts, StreamRecorder::Options options,
                                     QObject* parent)""","""RecordingFeatures::RecordingFeatures(Parts parts, StreamRecorder::Options options,
                                     const QString& plansPath, QObject* parent)"""),
("""      notice_(parts.notice),
      tray_(parts.tray),""","""      notice_(parts.notice),
      dialogs_(parts.dialogs),
      tray_(parts.tray),"""),
("""    recorder_ = std::make_unique<StreamRecorder>(std::move(options));""","""    RecordingScheduler::Options later;
    later.recorder = options;
    recorder_ = std::make_unique<StreamRecorder>(std::move(options));
    plans_ = std::make_unique<RecordingPlans>(plansPath);
    scheduler_ = std::make_unique<RecordingScheduler>(*plans_, later);
    connect(scheduler_.get(), &RecordingScheduler::recordingEnded, this,
            [this](qint64, const QString& message) {
                if (!message.isEmpty()) tell(message);
            });
    // "预约录制" on a channel's row (HD net TV and stream TV).
    parts.favourites.addRowItems([this](QMenu* menu, int section, const LibraryEntry& entry) {
        if (section != 0 && section != 1) return;
        connect(menu->addAction(QStringLiteral("预约录制")), &QAction::triggered, this,
                [this, section, entry] { schedule(section, entry.name, entry.link); });
    });"""),
("""    connect(ctrlR, &QShortcut::activated, this, &RecordingFeatures::toggle);
}""","""    connect(ctrlR, &QShortcut::activated, this, &RecordingFeatures::toggle);

    // "录制计划" at the end of both menus.
    for (QMenu* m : {menu, parts.menus.trayMenu()}) {
        m->addSeparator();
        connect(m->addAction(QStringLiteral("录制计划")), &QAction::triggered, this,
                &RecordingFeatures::showPlans);
    }
}"""),
("""RecordingFeatures::~RecordingFeatures() = default;

void RecordingFeatures::startUp() {
    // Only a folder that is there can hold leftovers: none is made here.
    const QString folder = folder_.isEmpty() ? recordingFolderPath() : folder_;
    const QStringList recovered = recoverPartFiles(folder);
    if (!recovered.isEmpty())
        tell(QStringLiteral("已整理%1个上次未完成的录制文件").arg(recovered.size()));
}""","""RecordingFeatures::~RecordingFeatures() {
    scheduler_.reset();
}

void RecordingFeatures::startUp() {
    // Only a folder that is there can hold leftovers: none is made here.
    const QString folder = folder_.isEmpty() ? recordingFolderPath() : folder_;
    const QStringList recovered = recoverPartFiles(folder);
    if (!recovered.isEmpty())
        tell(QStringLiteral("已整理%1个上次未完成的录制文件").arg(recovered.size()));
    if (!plans_->notice().isEmpty()) tell(plans_->notice());
    scheduler_->reschedule();
}

void RecordingFeatures::schedule(int section, const QString& name, const QString& link) {
    const std::optional<RecordingPlan> plan = RecordingPlanDialog::ask(
        dialogs_, ui_.window, name, link, section, QDateTime::currentDateTime());
    if (!plan) return;
    tell(scheduler_->add(*plan) ? QStringLiteral("已预约录制：") + name
                                : QStringLiteral("预约没有保存，请重试"));
}

void RecordingFeatures::showPlans() {
    RecordingPlansWindow window(*scheduler_, ui_.window);
    dialogs_.runWindow(window);
}"""),
])
edit('src/app/MainWindow.cpp', [
("""        RecordingFeatures::Parts{ui_, state_, *playback_, shell_->menus(), library_->notice(),
                                 services_.tray.get()});""","""        RecordingFeatures::Parts{ui_, state_, *playback_, shell_->menus(), library_->notice(),
                                 *services_.dialogs, library_->favourites(),
                                 services_.tray.get()});"""),
])
