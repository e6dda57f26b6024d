#pragma once
#include <QObject>
#include <QString>
#include <memory>

#include "app/GlobalState.h"
#include "app/MainUi.h"
#include "recording/StreamRecorder.h"

namespace quorvi {

class MainMenus;
class Playback;
class RecordingLabel;
class StripNotice;
class Tray;

// Recording wired into MainWindow: "录制节目" in the context menu and Ctrl+R
// record what the engine in the video area plays (FLV, media player, P2P
// film) into the user's videos folder, with "● 录制 MM:SS" in the control
// strip; a new programme ends the recording first.
class RecordingFeatures : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        const MainUi& ui;
        GlobalState& state;
        Playback& playback;
        MainMenus& menus;
        StripNotice& notice;
        Tray* tray = nullptr;
    };
    // `options.folder` empty: the user's recording folder, made at start-up.
    explicit RecordingFeatures(Parts parts, StreamRecorder::Options options = {},
                               QObject* parent = nullptr);
    ~RecordingFeatures() override;

    // Start-up: recordings a crash left unfinished get their final names, and
    // the user is told once.
    void startUp();
    // "录制节目" and Ctrl+R: starts recording what plays, or ends the recording.
    void toggle();

    StreamRecorder& recorder() { return *recorder_; }
    RecordingLabel& label() { return *label_; }
    QString folder() const { return folder_; }

  private:
    QObject* playingSurface() const;
    QString playingName() const;
    void tell(const QString& text);

    MainUi ui_;
    GlobalState& state_;
    Playback& playback_;
    StripNotice& notice_;
    Tray* tray_;
    QString folder_;
    std::unique_ptr<StreamRecorder> recorder_;
    RecordingLabel* label_;
};

}  // namespace quorvi
