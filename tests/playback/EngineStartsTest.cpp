// The three engine starts: which player goes into the video area, which are
// parked, and the exact order of stops, closes and hand-overs.

#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include "PlaybackFixture.h"
#include "playback/EngineStarts.h"
#include "playback/MediaPlayer.h"
#include "playback/VideoArea.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// Geometry of a parked host: an empty rectangle at the origin, so the engine stays created but
// takes no space.
const QRect kParked(0, 0, 0, 0);
// Video area of the design window (928×510 outer size), matching the first DesignExamples row:
// panel shown, splitter 200, strip 60.
const QRect kVideoArea(207, 0, 709, 390);

// The rows agree with x = splitter + 7 when the panel shows and 5 when it does not, width = width
// − splitter − 19, and height = height − strip − 60. For example, 928 − 200 − 19 = 709 and 510 −
// 60 − 60 = 390. In the last row, 210 − 200 − 19 = −9 and 100 − 120 = −20, and both become 0.
TEST(VideoAreaTest, DesignExamples) {
    struct Case {
        bool panel;
        int width, height, splitter, strip;
        QRect expected;
    };
    const Case cases[] = {
        {true, 928, 510, 200, 60, QRect(207, 0, 709, 390)},
        {false, 928, 510, 200, 60, QRect(5, 0, 709, 390)},  // width still uses the splitter
        {false, 928, 510, 0, 60, QRect(5, 0, 909, 390)},
        {true, 210, 100, 200, 60, QRect(207, 0, 0, 0)},  // negative sizes count as 0
    };
    // Each row streams its window size, so a failing row can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(ComputeVideoArea(c.panel, c.width, c.height, c.splitter, c.strip), c.expected)
            << c.width << "x" << c.height;
}

// Reads each engine's host geometry, so a test can see which one holds the video area and which
// are parked.
class EngineStartsTest : public PlaybackTest {
  protected:
    QRect flvHost() const { return flv->flashControl().GetHostWindow()->geometry(); }
    QRect p2pHost() const { return qvod->GetHostWindow()->geometry(); }
    QRect mediaHost() const { return ui.播放器1->geometry(); }
    EngineStarts& starts() { return playback->engineStarts(); }
};

// Hiding 菜单_分组框 is the panel-off case: x drops to 5, but the width stays 709 because the splitter
// still counts.
TEST_F(EngineStartsTest, VideoAreaOfTheWindowDesign) {
    EXPECT_EQ(starts().ComputeVideoArea(), kVideoArea);
    ui.菜单_分组框->hide();
    EXPECT_EQ(starts().ComputeVideoArea(), QRect(5, 0, 709, 390));
}

TEST_F(EngineStartsTest, FlvStartParksAndStopsTheOthersBeforeTheLink) {
    ui.地址编辑框->setText(" http://a/x.flv ");
    starts().StartFlvEngine();
    // The other engines are silenced first, and the address text reaches flvurl untrimmed, spaces
    // included. The FLV start sends no playkz=stop to its own engine, and it leaves 快播时钟 idle.
    EXPECT_EQ(calls(), (QStringList{"p2p call Stop()", "wmp call close()",
                                    "flv call setVariable(flvurl, http://a/x.flv )"}));
    EXPECT_EQ(flvHost(), kVideoArea);
    EXPECT_EQ(p2pHost(), kParked);
    EXPECT_EQ(mediaHost(), kParked);
    EXPECT_FALSE(ui.快播时钟->isActive());
}

TEST_F(EngineStartsTest, P2pStartStopsThePreviousFilmBeforeTheNewUrl) {
    ui.地址编辑框->setText("http://films/1.mkv");
    starts().StartP2pEngine();
    // Each other engine is silenced before URL is put, and play() follows the URL. The P2P start
    // is the only one that starts 快播时钟, here at 100 ms.
    EXPECT_EQ(calls(), (QStringList{"p2p call Stop()", "flv call setVariable(playkz,stop)",
                                    "wmp call close()", "p2p put URL=http://films/1.mkv",
                                    "p2p call play()"}));
    EXPECT_EQ(p2pHost(), kVideoArea);
    EXPECT_EQ(flvHost(), kParked);
    EXPECT_EQ(mediaHost(), kParked);
    EXPECT_TRUE(ui.快播时钟->isActive());
    EXPECT_EQ(ui.快播时钟->interval(), 100);
}

TEST_F(EngineStartsTest, MediaPlayerStartTwiceReplacesTheUrlWithoutClose) {
    ui.地址编辑框->setText("mms://tv/1");
    starts().StartMediaPlayerEngine();
    ui.地址编辑框->setText("mms://tv/2");
    starts().StartMediaPlayerEngine();
    // The prefix that each media-player start writes. The media player itself is never closed, so
    // the second URL put simply replaces the first.
    const QStringList once{"p2p call Stop()", "flv call setVariable(playkz,stop)"};
    EXPECT_EQ(calls(), once + QStringList{"wmp put URL=mms://tv/1"} + once +
                           QStringList{"wmp put URL=mms://tv/2"});
    EXPECT_EQ(mediaHost(), kVideoArea);
    EXPECT_EQ(flvHost(), kParked);
    EXPECT_EQ(p2pHost(), kParked);
}

TEST_F(EngineStartsTest, EmptyLinkIsHandedOnUnchanged) {
    ui.地址编辑框->clear();
    starts().StartFlvEngine();
    starts().StartP2pEngine();
    starts().StartMediaPlayerEngine();
    // An empty address is still handed to each engine as an empty value rather than being skipped.
    EXPECT_TRUE(calls().contains("flv call setVariable(flvurl,)"));
    EXPECT_TRUE(calls().contains("p2p put URL="));
    EXPECT_TRUE(calls().contains("wmp put URL="));
}

TEST_F(EngineStartsTest, SeekBarDisabledByAStreamIsEnabledAgainForFlvAndP2p) {
    // Play state 3 disables 快进滑块条. The FLV and P2P starts enable it again, but the media-player
    // start leaves it disabled.
    raisePlayState(3);
    EXPECT_FALSE(ui.快进滑块条->isEnabled());
    starts().StartFlvEngine();
    EXPECT_TRUE(ui.快进滑块条->isEnabled());
    raisePlayState(3);
    starts().StartP2pEngine();
    EXPECT_TRUE(ui.快进滑块条->isEnabled());
    raisePlayState(3);
    starts().StartMediaPlayerEngine();
    EXPECT_FALSE(ui.快进滑块条->isEnabled());
}

}  // namespace
