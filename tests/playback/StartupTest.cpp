// Start-up steps 3, 5, 6 and 9 as MainWindow runs them.

#include <QLineEdit>
#include <QSlider>

#include "PlaybackFixture.h"
#include "app/GlobalState.h"
#include "app/MainWindow.h"
#include "controls/Clsid.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

TEST(PlaybackStartupTest, ReminderFirstThenHostsAndMediaPlayerPrepared) {
    TestServices ts;  // its registry knows no P2P player
    auto log = std::make_shared<EngineLog>();
    auto components = std::make_shared<ComponentRegistry>();
    for (const auto& [clsid, name] :
         {std::pair{kShockwaveFlashClsid, "flv"}, std::pair{kQvodPlayerClsid, "p2p"}})
        components->registerComponent(clsid, [log, name](QWidget* host) {
            return ComponentInstance{new QWidget(host),
                                     std::make_shared<RecordingControl>(log, name)};
        });
    GlobalState state(components);
    MainWindow w(ts.services, state);
    bool downloadedBeforeReminder = false;
    ts.dialogs->answerWindow([&](QDialog&) {
        downloadedBeforeReminder = !state.version.isEmpty() || !log->calls.isEmpty();
    });
    w.show();
    w.startUp();
    EXPECT_EQ(ts.dialogs->windowsRun(), QStringList{"QvodReminderWindow"});
    EXPECT_FALSE(downloadedBeforeReminder);
    EXPECT_TRUE(log->calls.contains("flv call setVariable(playvolume,100)"));
    const int showControl = log->calls.indexOf("p2p put Showcontrol=0");
    EXPECT_GE(showControl, 0);
    EXPECT_EQ(log->calls.value(showControl + 1), QStringLiteral("p2p put put_ViewFrame=0"));
    EXPECT_EQ(state.qvodControl.GetHostWindow()->geometry(), QRect(0, 0, 0, 0));
    EXPECT_EQ(w.ui().音量滑块条->value(), 100);
    EXPECT_EQ(w.ui().时间标签->text(), QString());
    EXPECT_EQ(w.ui().状态标签->text(), QString());
}

}  // namespace
