// Start-up steps 3, 5, 6 and 9 as MainWindow runs them.

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "PlaybackFixture.h"
#include "app/GlobalState.h"
#include "app/MainWindow.h"
#include "app/WindowShell.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// The QvodReminderWindow dialog must run before anything is downloaded or any engine is called.
// The dialog callback records whether state.version was already set or the log already held calls
// at that moment.
TEST(PlaybackStartupTest, ReminderFirstThenHostsAndMediaPlayerPrepared) {
    TestServices ts;  // its registry knows no P2P player
    auto log = std::make_shared<EngineLog>();
    auto components = std::make_shared<ComponentRegistry>();
    registerRecordingEngines(*components, log);
    GlobalState state(components);
    MainWindow w(ts.services, state);
    bool downloadedBeforeReminder = false;
    // Runs while the reminder is up, so it sees the state exactly as it was before start-up went
    // on.
    ts.dialogs->answerWindow([&](QDialog&) {
        downloadedBeforeReminder = !state.version.isEmpty() || !log->calls.isEmpty();
    });
    w.show();
    w.startUp();
    EXPECT_EQ(ts.dialogs->windowsRun(), QStringList{"QvodReminderWindow"});
    EXPECT_FALSE(downloadedBeforeReminder);
    EXPECT_TRUE(log->calls.contains("flv call setVariable(playvolume,100)"));
    // Showcontrol=0 must be put first and put_ViewFrame=0 directly after it. value(showControl +
    // 1) returns an empty string when nothing follows.
    const int showControl = log->calls.indexOf("p2p put Showcontrol=0");
    EXPECT_GE(showControl, 0);
    EXPECT_EQ(log->calls.value(showControl + 1), QStringLiteral("p2p put put_ViewFrame=0"));
    EXPECT_EQ(state.qvodControl.GetHostWindow()->geometry(), QRect(0, 0, 0, 0));
    EXPECT_EQ(w.ui().音量滑块条->value(), 100);
    EXPECT_EQ(w.ui().时间标签->text(), QString());
    EXPECT_EQ(w.ui().状态标签->text(), QString());
}

// Menu commands reach the same transport as the buttons, and the open-file command reaches the
// dialogs.
TEST(PlaybackStartupTest, MenuItemsCallTheTransportAndLocalFiles) {
    TestServices ts;
    GlobalState state;
    MainWindow w(ts.services, state);
    const MainUi& ui = w.ui();
    MenuCommands& menu = w.shell().commands();
    menu.run(MenuCommand::Play);  // "播放": the buttons swap as on a click
    EXPECT_TRUE(ui.播放按钮->isHidden());
    EXPECT_FALSE(ui.暂停按钮->isHidden());
    menu.run(MenuCommand::Pause);
    EXPECT_FALSE(ui.播放按钮->isHidden());
    EXPECT_TRUE(ui.暂停按钮->isHidden());
    // Started here so that Stop can be seen stopping it.
    ui.流媒体实时时钟->start(1000);
    menu.run(MenuCommand::Stop);
    EXPECT_FALSE(ui.流媒体实时时钟->isActive());
    // The file question is answered with no file, so the command ends after asking; only the
    // question itself is checked.
    ts.dialogs->answerFile(std::nullopt);
    menu.run(MenuCommand::OpenLocalFile);  // asks for a file through 通用对话框1
    ASSERT_EQ(ts.dialogs->asked().size(), 1);
    EXPECT_EQ(ts.dialogs->asked()[0].kind, DialogsDouble::Asked::OpenFile);
}

}  // namespace
