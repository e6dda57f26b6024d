#pragma once
// Window tests of playback: MainWindow's design with the three engines over
// recording components. The FLV and P2P players are the real FlvPlayer and
// QvodControl over components registered for their CLSIDs; the media player
// is a recording control whose events the test raises. Every engine call
// lands in one log, in order: "flv call setVariable(flvurl,http://a)",
// "p2p put URL=x", "wmp call controls.stop()" and so on (reads are answered
// from `answers`, not logged).

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>

#include "app/MainUi.h"
#include "controls/ComponentRegistry.h"
#include "hosting/QvodControl.h"
#include "platform/CommonDialog.h"
#include "playback/FlvPlayer.h"
#include "playback/Playback.h"
#include "playback/PlaybackUnits.h"
#include "support/TestServices.h"

namespace quorvi::test {

struct EngineLog {
    QStringList calls;
    // Answers to reads: "p2p PlayState", "wmp playState",
    // "wmp controls.currentPositionString", "flv qbfzt" (a movie function) ...
    QVariantMap answers;
};

class RecordingControl : public Dispatch {
  public:
    RecordingControl(std::shared_ptr<EngineLog> log, QString name, QString prefix = {})
        : log_(std::move(log)), name_(std::move(name)), prefix_(std::move(prefix)) {}
    QVariant get(const QString& member) override;
    void put(const QString& member, const QVariant& value) override;
    QVariant call(const QString& member, const QVariantList& args) override;

  private:
    std::shared_ptr<EngineLog> log_;
    QString name_;
    QString prefix_;
};

// Registers recording controls for the FLV ("flv") and P2P ("p2p") players'
// CLSIDs, each hosted in a plain widget and logging into `log`.
void registerRecordingEngines(ComponentRegistry& components, const std::shared_ptr<EngineLog>& log);

// The media-player control's stand-in: raises the control's two events.
class RecordingPlayerWidget : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
  signals:
    void openStateChange(int newState);
    void playStateChange(int newState);
};

// The Flash control's stand-in window: raises the control's state event.
class RecordingFlashWidget : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
  signals:
    void stateChange();
};

class PlaybackTest : public ::testing::Test {
  protected:
    PlaybackTest();
    ~PlaybackTest() override;

    // Raises the media player's events as the control would.
    void raiseOpenState(int state);
    void raisePlayState(int state);
    // Raises the Flash control's state event.
    void raiseFlvStateChange();
    // Fills a programme list with (name, link) rows.
    void fillList(QTreeView* list, const QList<QPair<QString, QString>>& rows);
    void setCurrentRow(QTreeView* list, int row);
    // The calls logged since the last clear.
    QStringList calls() const { return log->calls; }
    void clearCalls() { log->calls.clear(); }
    void answer(const QString& key, const QVariant& value) { log->answers[key] = value; }

    std::shared_ptr<EngineLog> log = std::make_shared<EngineLog>();
    TestServices ts;
    std::shared_ptr<ComponentRegistry> components = std::make_shared<ComponentRegistry>();
    QWidget window;
    MainUi ui;
    PlaybackUnits units;
    std::unique_ptr<FlvPlayer> flv;
    std::unique_ptr<QvodControl> qvod;
    std::unique_ptr<CommonDialog> commonDialog;
    std::unique_ptr<Playback> playback;
    QPointer<RecordingPlayerWidget> mediaWidget;
};

}  // namespace quorvi::test
