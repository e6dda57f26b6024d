// "打开本地文件" and PlayerWindow.

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

#include "PlaybackFixture.h"
#include "platform/ui/PartsStatusBar.h"
#include "platform/ui/SizeLimiter.h"
#include "playback/LocalFiles.h"
#include "playback/MediaPlayer.h"
#include "playback/PlayerWindow.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// Answers the file dialog with path, then runs the open as the menu would.
class LocalFilesTest : public PlaybackTest {
  protected:
    void open(const QString& path) {
        ts.dialogs->answerFile(path);
        playback->localFiles().OpenLocalFile();
    }
};

TEST_F(LocalFilesTest, ChosenFilePlaysInTheP2pEngine) {
    ui.地址编辑框->setText("http://kept");
    ui.状态条1->setPartText(3, "notice");
    window.setWindowTitle("QUORVI网络电影电视 V1.7  正在播放：X");
    ui.选择框1->setChecked(true);
    // State 3 means a film is playing, so the sequence starts with a Stop.
    answer("p2p PlayState", 3);  // a film plays: it is stopped first
    open("/films/my film.mkv");
    // The LocalFile put comes before the other engines are silenced, unlike the P2P start, which
    // puts URL after them. play() comes last.
    EXPECT_EQ(calls(), (QStringList{"p2p call Stop()", "p2p put LocalFile=/films/my film.mkv",
                                    "flv call setVariable(playkz,stop)", "wmp call close()",
                                    "p2p call play()"}));
    // Only 选择框2 stays checked.
    EXPECT_TRUE(ui.选择框2->isChecked());
    EXPECT_FALSE(ui.选择框1->isChecked());
    EXPECT_FALSE(ui.选择框3->isChecked());
    EXPECT_EQ(qvod->GetHostWindow()->geometry(), QRect(207, 0, 709, 390));
    EXPECT_EQ(flv->flashControl().GetHostWindow()->geometry(), QRect(0, 0, 0, 0));
    EXPECT_EQ(ui.播放器1->geometry(), QRect(0, 0, 0, 0));
    // The title loses its playing suffix and keeps only the product name and version.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("QUORVI网络电影电视 V1.7"));
    EXPECT_TRUE(ui.快播时钟->isActive());
    // The timer runs at 50 ms here, against 100 ms for the P2P engine start.
    EXPECT_EQ(ui.快播时钟->interval(), 50);
    // Unlike an activation: backdrop, notice and address box stay.
    EXPECT_FALSE(ui.画板2->isHidden());
    EXPECT_EQ(ui.状态条1->partText(3), QStringLiteral("notice"));
    EXPECT_EQ(ui.地址编辑框->text(), QStringLiteral("http://kept"));
}

TEST_F(LocalFilesTest, StopOnlyForStatesTwoToEleven) {
    // States 2 to 11 stop the player first; 0, 1 and 12 do not.
    for (int state : {0, 1, 2, 11, 12}) {
        clearCalls();
        answer("p2p PlayState", state);
        // An empty URL keeps the chosen file different from the current one, so each round opens
        // it.
        answer("p2p URL", "");
        open("/f.avi");
        EXPECT_EQ(calls().contains("p2p call Stop()"), state >= 2 && state <= 11) << state;
    }
}

TEST_F(LocalFilesTest, SameFileAgainChangesNothingAndCancelNeither) {
    // The player already holds this file, so opening it again sends nothing.
    answer("p2p URL", "/f.avi");
    open("/f.avi");
    // nullopt stands for a cancelled dialog, which also sends nothing.
    ts.dialogs->answerFile(std::nullopt);
    playback->localFiles().OpenLocalFile();
    EXPECT_EQ(calls(), QStringList());
    EXPECT_FALSE(ui.选择框2->isChecked());
    EXPECT_FALSE(ui.快播时钟->isActive());
    // Once the player holds a different link, the same file is loaded again.
    answer("p2p URL", "http://films/other");  // after another film it plays again
    open("/f.avi");
    EXPECT_TRUE(calls().contains("p2p put LocalFile=/f.avi"));
}

TEST(PlayerWindowTest, DesignSettingsResizeAndLimits) {
    auto log = std::make_shared<EngineLog>();
    auto factory = [log](QWidget* host) {
        return ComponentInstance{new RecordingPlayerWidget(host),
                                 std::make_shared<RecordingControl>(log, "wmp")};
    };
    // Allocated on the heap because closing the window deletes it, as the guard shows below.
    auto* w = new PlayerWindow(factory, "http://127.0.0.1:8066");
    // The three player settings are written on creation, in this order.
    EXPECT_EQ(log->calls, (QStringList{"wmp put uiMode=none", "wmp put windowlessVideo=true",
                                       "wmp put stretchToFit=true"}));
    ASSERT_NE(SizeLimiter::of(w), nullptr);
    EXPECT_EQ(SizeLimiter::of(w)->minWidth(), 350);
    EXPECT_EQ(SizeLimiter::of(w)->minHeight(), 300);
    w->show();
    // The client area is 681×525 less the 10×40 frame. The player takes the outer width and the
    // outer height less 60: 525 − 60 = 465, and after the resize 600 − 60 = 540.
    EXPECT_EQ(w->size(), QSize(681 - 10, 525 - 40));
    EXPECT_EQ(w->播放器1->geometry(), QRect(0, 0, 681, 465));
    w->resize(800 - 10, 600 - 40);
    EXPECT_EQ(w->播放器1->geometry(), QRect(0, 0, 800, 540));
    EXPECT_EQ(w->状态条1->partText(0), QStringLiteral("http://127.0.0.1:8066"));
    EXPECT_EQ(w->状态条1->partText(1), kPlayerWindowSlogan);

    w->play("http://v/1.flv");
    EXPECT_EQ(log->calls.last(), QStringLiteral("wmp put URL=http://v/1.flv"));
    QPointer<PlayerWindow> guard(w);
    w->close();  // closing ends its playback: the window and its player go
    // Deferred deletes are processed so the deleteLater from closing takes effect before the guard
    // is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

}  // namespace
