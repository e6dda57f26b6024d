/*
 * Wires stream recording into the main window. The constructor makes the StreamRecorder and its
 * RecordingLabel in 控制_分组框, stops the recorder whenever a programme is activated or a local file
 * opened, and adds a context-menu entry and Ctrl+R that both call toggle. toggle records the
 * surface of the engine whose box is ticked, under a name taken from the window title. Messages go
 * to the strip notice, and also to a tray balloon while the window is hidden.
 */
#include "app/RecordingFeatures.h"

#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>

#include "app/MainMenus.h"
#include "library/StripNotice.h"
#include "platform/Tray.h"
#include "playback/LocalFiles.h"
#include "playback/MediaPlayer.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingLabel.h"

namespace quorvi {

RecordingFeatures::RecordingFeatures(Parts parts, StreamRecorder::Options options, QObject* parent)
    : QObject(parent),
      ui_(parts.ui),
      state_(parts.state),
      playback_(parts.playback),
      notice_(parts.notice),
      tray_(parts.tray),
      folder_(options.folder) {
    // folder_ was already copied from options in the initializer list, so moving options into the
    // recorder here loses nothing.
    recorder_ = std::make_unique<StreamRecorder>(std::move(options));
    label_ = new RecordingLabel(ui_.控制_分组框, *recorder_, this);
    connect(recorder_.get(), &StreamRecorder::stopped, this, [this](const QString& message) {
        // An empty message from stopped means there is nothing to tell.
        if (!message.isEmpty()) tell(message);
    });
    // A new programme or file ends the recording of the one before.
    connect(&playback_.activation(), &ProgrammeActivation::activated, recorder_.get(),
            &StreamRecorder::stop);
    connect(&playback_.localFiles(), &LocalFiles::opened, recorder_.get(), &StreamRecorder::stop);

    QMenu* menu = parts.menus.contextMenu();
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("录制节目")), &QAction::triggered, this,
            &RecordingFeatures::toggle);
    auto* ctrlR = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), ui_.window);
    // With WindowShortcut, Ctrl+R fires only while the main window is the active window.
    ctrlR->setContext(Qt::WindowShortcut);
    connect(ctrlR, &QShortcut::activated, this, &RecordingFeatures::toggle);
}

RecordingFeatures::~RecordingFeatures() = default;

void RecordingFeatures::startUp() {
    // Only a folder that is there can hold leftovers: none is made here.
    const QString folder = folder_.isEmpty() ? recordingFolderPath() : folder_;
    const QStringList recovered = recoverPartFiles(folder);
    if (!recovered.isEmpty())
        tell(QStringLiteral("已整理%1个上次未完成的录制文件").arg(recovered.size()));
}

QObject* RecordingFeatures::playingSurface() const {
    QWidget* host = nullptr;
    if (ui_.选择框1->isChecked())
        host = state_.flvPlayer.flashControl().GetHostWindow();
    else if (ui_.选择框2->isChecked())
        host = state_.qvodControl.GetHostWindow();
    else if (ui_.选择框3->isChecked())
        host = playback_.mediaPlayer().host();
    // With no box ticked, host stays null and is handed to recordableSurface as it is.
    return recordableSurface(host);
}

QString RecordingFeatures::playingName() const {
    const QString title = ui_.window->windowTitle();
    // A title that does not start with kPlayingCaption gives an empty name.
    return title.startsWith(kPlayingCaption) ? title.mid(kPlayingCaption.size()) : QString();
}

void RecordingFeatures::toggle() {
    if (recorder_->isRecording()) {
        recorder_->stop();
        return;
    }
    // The folder is chosen on the first start only and is then kept for every later recording.
    if (folder_.isEmpty()) {
        folder_ = recordingFolder();
        recorder_->setFolder(folder_);
    }
    if (!recorder_->start(playingSurface(), playingName())) tell(recorder_->error());
}

void RecordingFeatures::tell(const QString& text) {
    notice_.show(text);
    if (tray_ && !ui_.window->isVisible()) tray_->showBalloon(QStringLiteral("QUORVI录制"), text);
}

}  // namespace quorvi
