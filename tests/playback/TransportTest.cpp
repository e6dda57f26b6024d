// Play, pause, stop, volume and seeking addressed through the engine indicator.

#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "PlaybackFixture.h"
#include "playback/Transport.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// Adds engine choice and slider moves to the Playback fixture.
class TransportTest : public PlaybackTest {
  protected:
    Transport& transport() { return playback->transport(); }
    // Checks exactly the given box and unchecks the other two.
    void activate(QCheckBox* box) {
        for (QCheckBox* b : {ui.选择框1, ui.选择框2, ui.选择框3}) b->setChecked(b == box);
    }
    // The user moving a slider to `position` (a move action, as a drag gives).
    static void userMoves(QAbstractSlider* slider, int position) {
        // setSliderPosition with tracking triggers a SliderMove action, which setValue does not.
        slider->setSliderPosition(position);
    }
};

// With no box checked, Play reaches no engine but still swaps the buttons. Stop reaches all three
// engines in the order wmp, flv, p2p and stops 流媒体实时时钟.
TEST_F(TransportTest, NoEngineActive) {
    ui.暂停按钮->hide();
    ui.播放按钮->show();
    transport().Play();
    EXPECT_EQ(calls(), QStringList());
    EXPECT_TRUE(ui.播放按钮->isHidden());
    EXPECT_FALSE(ui.暂停按钮->isHidden());
    ui.流媒体实时时钟->start(1000);
    transport().Stop();
    EXPECT_EQ(calls(), (QStringList{"wmp call controls.stop()", "flv call setVariable(playkz,stop)",
                                    "p2p call Stop()"}));
    EXPECT_FALSE(ui.流媒体实时时钟->isActive());
}

// Each case checks one engine and the calls expected for play, pause, volume 37 and seek 125. With
// the media player active, a slider move alone logs no seek.
TEST_F(TransportTest, EachActionReachesOnlyTheActiveEngine) {
    struct Case {
        QCheckBox* box;
        QStringList play, pause, volume37, seek125;
    };
    const Case cases[] = {
        {ui.选择框1,
         {"flv call setVariable(playkz,play)"},
         {"flv call setVariable(playkz,play)"},
         {"flv call setVariable(playvolume,37)"},
         {"flv call setVariable(playkj,125)"}},
        {ui.选择框2,
         {"p2p call play()"},
         {"p2p call Pause()"},
         {"p2p put Volume=37"},
         {"p2p put Currentpos=125"}},
        {ui.选择框3,
         {"wmp call controls.play()"},
         {"wmp call controls.pause()"},
         {"wmp put settings.volume=37"},
         {}},
    };
    for (const Case& c : cases) {
        activate(c.box);
        // After the choice: the FLV engine's time shows at once (a stopped
        // stream of length 0 here), as its timer showed it within a second.
        ui.快进滑块条->setRange(0, 1000);
        // Starting values are set with setValue, which logs nothing, so the moves to 37 and 125
        // below are real changes.
        ui.音量滑块条->setValue(50);
        ui.快进滑块条->setValue(0);
        clearCalls();
        ui.播放按钮->click();
        EXPECT_EQ(calls(), c.play) << c.box->objectName().toStdString();
        clearCalls();
        ui.暂停按钮->click();
        EXPECT_EQ(calls(), c.pause);
        EXPECT_TRUE(ui.暂停按钮->isHidden());
        EXPECT_FALSE(ui.播放按钮->isHidden());
        clearCalls();
        userMoves(ui.音量滑块条, 37);
        EXPECT_EQ(calls(), c.volume37) << calls().join(" | ").toStdString();
        clearCalls();
        userMoves(ui.快进滑块条, 125);
        EXPECT_EQ(calls(), c.seek125) << calls().join(" | ").toStdString();
        clearCalls();
        ui.停止按钮->click();  // every engine, whatever is active
        // Only the count is checked, since every engine is stopped whatever box is active.
        EXPECT_EQ(calls().size(), 3);
    }
}

// Positions written with setValue, as the timers write them, must log nothing. Only a move action
// such as userMoves seeks.
TEST_F(TransportTest, PositionsSetByTimersDoNotSeek) {
    activate(ui.选择框2);
    ui.快进滑块条->setRange(0, 1000);
    ui.快进滑块条->setValue(600);
    ui.音量滑块条->setValue(20);
    EXPECT_EQ(calls(), QStringList());
    userMoves(ui.快进滑块条, 601);
    EXPECT_EQ(calls(), QStringList{"p2p put Currentpos=601"});
}

// The window is shown so the slider receives the mouse event. Releasing over it with 选择框3 checked
// puts the slider value 40 as currentPosition, then plays.
TEST_F(TransportTest, ReleasingTheMouseOverTheSeekBarPositionsTheMediaPlayer) {
    activate(ui.选择框3);
    window.show();
    ui.快进滑块条->setRange(0, 100);
    ui.快进滑块条->setValue(40);
    QTest::mouseRelease(ui.快进滑块条, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(calls(),
              (QStringList{"wmp put controls.currentPosition=40", "wmp call controls.play()"}));
}

}  // namespace
