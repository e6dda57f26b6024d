// The media player's open-state and play-state texts and side effects, its
// three timers, and the FLV state and time timers.

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include "PlaybackFixture.h"
#include "playback/StatusDisplay.h"
#include "playback/StatusTexts.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

class StatusDisplayTest : public PlaybackTest {
  protected:
    StatusDisplayTest() {
        fillList(ui.节目列表框流媒体, {{"凤凰卫视", "mms://a"}, {"翡翠台", "mms://b"}});
        setCurrentRow(ui.节目列表框流媒体, 0);
        fillList(ui.节目列表框, {{"CCTV1", "http://a.flv"}, {"CCTV2", "http://b.flv"}});
        setCurrentRow(ui.节目列表框, 0);
    }
    StatusDisplay& status() { return playback->status(); }
    QString statusText() const { return ui.状态标签->text(); }
};

TEST(StatusTextsTest, TablesAndOutOfRange) {
    EXPECT_EQ(openStateText(0), QStringLiteral("不确定的状态"));
    EXPECT_EQ(openStateText(10), QStringLiteral("正在连接服务器上的媒体文件"));
    EXPECT_EQ(openStateText(21), QStringLiteral("正在打开一个未知类型的URL"));
    EXPECT_EQ(openStateText(22), QString());
    EXPECT_EQ(openStateText(-1), QString());
    EXPECT_EQ(playStateText(6), QStringLiteral("正在缓冲 "));
    EXPECT_EQ(playStateText(11), QStringLiteral("正在尝试重新连接流媒体数据"));
    EXPECT_EQ(playStateText(12), QString());
    EXPECT_EQ(flvStatePrefix(5), QStringLiteral("正在加载...请稍后："));
    EXPECT_EQ(flvStatePrefix(6), QString());
}

TEST_F(StatusDisplayTest, StartUpPreparationEmptiesLabelsAndSetsAutoStartAndStretch) {
    ui.状态标签->setText("x");
    ui.时间标签->setText("00:00/00:00");
    status().prepareMediaPlayer();
    EXPECT_EQ(statusText(), QString());
    EXPECT_EQ(ui.时间标签->text(), QString());
    EXPECT_EQ(calls(),
              (QStringList{"wmp put settings.autoStart=true", "wmp put stretchToFit=true"}));
}

TEST_F(StatusDisplayTest, OpenStateWritesBlankTextAndTheCurrentName) {
    raiseOpenState(10);
    EXPECT_EQ(statusText(), QStringLiteral(" 正在连接服务器上的媒体文件凤凰卫视"));
    setCurrentRow(ui.节目列表框流媒体, 1);  // the name is read at the moment of writing
    raiseOpenState(13);
    EXPECT_EQ(statusText(), QStringLiteral(" 媒体已被打开翡翠台"));
    raiseOpenState(99);
    EXPECT_EQ(statusText(), QStringLiteral(" 翡翠台"));
}

TEST_F(StatusDisplayTest, PlayStateTable) {
    struct Case {
        int state;
        QString text;
        bool position, buffering, fiveSeconds;  // timers running afterwards
        QStringList calls;
    };
    const Case cases[] = {
        {0, "未知状态", true, true, false, {}},
        {1, "播放结束", false, false, false, {"wmp call controls.stop()"}},
        {2, "播放暂停", false, true, false, {}},
        {3, "正在播放", true, true, true, {}},
        {6, "正在缓冲 ", true, true, false, {}},
        {8, "播放结束", false, false, false, {"wmp call controls.stop()"}},
        {11, "正在尝试重新连接流媒体数据", true, true, false, {}},
        {12, "", true, true, false, {}},
    };
    for (const Case& c : cases) {
        ui.流媒体实时时钟->start(1000);
        ui.流媒体缓冲时钟->start(600);
        ui.流媒体播放时钟->stop();
        clearCalls();
        raisePlayState(c.state);
        EXPECT_EQ(statusText(), " " + c.text + QStringLiteral("凤凰卫视")) << c.state;
        EXPECT_EQ(ui.流媒体实时时钟->isActive(), c.position) << c.state;
        EXPECT_EQ(ui.流媒体缓冲时钟->isActive(), c.buffering) << c.state;
        EXPECT_EQ(ui.流媒体播放时钟->isActive(), c.fiveSeconds) << c.state;
        EXPECT_EQ(calls(), c.calls) << c.state;
    }
}

TEST_F(StatusDisplayTest, PlayingFixesTheSeekBarAtTenAndDisablesIt) {
    ui.快进滑块条->setRange(0, 500);
    ui.快进滑块条->setValue(200);
    raisePlayState(3);
    EXPECT_EQ(ui.快进滑块条->maximum(), 10);
    EXPECT_EQ(ui.快进滑块条->value(), ui.快进滑块条->minimum());
    EXPECT_FALSE(ui.快进滑块条->isEnabled());
    EXPECT_EQ(ui.流媒体实时时钟->interval(), 1000);
    EXPECT_EQ(ui.流媒体播放时钟->interval(), 5000);

    raisePlayState(10);  // ready: maximum 100, position 0, still disabled
    EXPECT_EQ(ui.快进滑块条->maximum(), 100);
    EXPECT_FALSE(ui.快进滑块条->isEnabled());

    ui.时间标签->setText("01:02");
    raisePlayState(9);
    EXPECT_EQ(ui.时间标签->text(), QString());
}

TEST_F(StatusDisplayTest, BufferingKeepsWritingDuringPlaybackUntilTheEnd) {
    raisePlayState(6);
    EXPECT_TRUE(ui.流媒体缓冲时钟->isActive());
    EXPECT_EQ(ui.流媒体缓冲时钟->interval(), 600);
    raisePlayState(3);
    EXPECT_EQ(statusText(), QStringLiteral(" 正在播放凤凰卫视"));
    answer("wmp network.bufferingProgress", 35);
    answer("wmp network.downloadProgress", 80);
    status().bufferingTick();
    EXPECT_EQ(statusText(), QStringLiteral(" 正在缓冲 35%  已下载 80%"));
    EXPECT_TRUE(ui.流媒体缓冲时钟->isActive());

    status().fiveSecondTick();  // clears once and stops itself
    EXPECT_EQ(statusText(), QString());
    EXPECT_FALSE(ui.流媒体播放时钟->isActive());
    status().bufferingTick();
    EXPECT_EQ(statusText(), QStringLiteral(" 正在缓冲 35%  已下载 80%"));

    raisePlayState(8);
    EXPECT_FALSE(ui.流媒体缓冲时钟->isActive());
    EXPECT_FALSE(ui.流媒体实时时钟->isActive());
}

TEST_F(StatusDisplayTest, PositionTimerShowsTheControlsTextAndPauseFreezesIt) {
    raisePlayState(3);
    answer("wmp controls.currentPositionString", "01:05");
    status().positionTick();
    EXPECT_EQ(ui.时间标签->text(), QStringLiteral("01:05"));
    raisePlayState(2);
    EXPECT_FALSE(ui.流媒体实时时钟->isActive());
    EXPECT_EQ(ui.时间标签->text(), QStringLiteral("01:05"));
    raisePlayState(3);
    EXPECT_TRUE(ui.流媒体实时时钟->isActive());
}

TEST_F(StatusDisplayTest, FlvTimersActOnlyWhileTheFlvEngineIsActive) {
    answer("flv qbfzt", "1");
    answer("flv flvbfzt", "NetStream.Buffer.Full");
    answer("flv qbfzsj", "02:05");
    answer("flv qbfsj", "01:01");
    answer("flv qbfsjwb", "01:01/02:05");
    ui.状态标签->setText("unchanged");
    ui.时间标签->setText("unchanged");
    status().flvStateTick();
    status().flvTimeTick();
    EXPECT_EQ(statusText(), QStringLiteral("unchanged"));
    EXPECT_EQ(ui.时间标签->text(), QStringLiteral("unchanged"));

    ui.选择框1->setChecked(true);
    status().flvStateTick();
    EXPECT_EQ(statusText(), QStringLiteral("正在播放：CCTV1"));
    setCurrentRow(ui.节目列表框, 1);  // selecting another row changes the name at the next tick
    status().flvStateTick();
    EXPECT_EQ(statusText(), QStringLiteral("正在播放：CCTV2"));

    status().flvTimeTick();
    EXPECT_EQ(ui.快进滑块条->maximum(), 125);
    EXPECT_EQ(ui.快进滑块条->value(), 61);
    EXPECT_EQ(ui.时间标签->text(), QStringLiteral("01:01/02:05"));
}

// The FLV timers run only while a tick can change something, and every text
// still comes when it did: at once on the FLV control's state event, on the
// ticking of 选择框1 and on a change of 节目列表框's current row or rows (a
// running 10 ms poll would have shown each within 10 ms), and from the poll
// while the stream is live.
TEST_F(StatusDisplayTest, FlvTimersRunOnlyWhileTheirTicksCanChangeSomething) {
    QTimer* poll = ui.当前播放状态;
    QTimer* time = ui.实时时钟;
    const auto running = [&] { return std::pair{poll->isActive(), time->isActive()}; };
    using Running = std::pair<bool, bool>;
    EXPECT_EQ(running(), (Running{false, false}));  // no engine chosen
    answer("flv qbfzt", "0");
    answer("flv qbfsjwb", "00:00/00:00");

    ui.选择框1->setChecked(true);  // chosen, nothing loaded yet
    EXPECT_EQ(statusText(), QStringLiteral("停止播放：CCTV1"));
    EXPECT_EQ(ui.时间标签->text(), QStringLiteral("00:00/00:00"));
    EXPECT_EQ(running(), (Running{false, false}));
    setCurrentRow(ui.节目列表框, 1);
    EXPECT_EQ(statusText(), QStringLiteral("停止播放：CCTV2"));

    answer("flv qbfzt", "1");  // a link set: loading
    raiseFlvStateChange();
    EXPECT_EQ(statusText(), QStringLiteral("正在加载...请稍后：CCTV2"));
    EXPECT_EQ(running(), (Running{true, true}));
    EXPECT_EQ(poll->interval(), 10);
    EXPECT_EQ(time->interval(), 1000);
    answer("flv flvbfzt", "NetStream.Buffer.Full");  // seen by the next poll
    status().flvStateTick();
    EXPECT_EQ(statusText(), QStringLiteral("正在播放：CCTV2"));
    answer("flv qbfsjwb", "00:07/02:05");
    status().flvTimeTick();
    EXPECT_EQ(ui.时间标签->text(), QStringLiteral("00:07/02:05"));

    answer("flv qbfzt", "2");  // paused: a seek still moves the time
    raiseFlvStateChange();
    EXPECT_EQ(statusText(), QStringLiteral("暂停播放：CCTV2"));
    EXPECT_EQ(running(), (Running{false, true}));
    ui.状态标签->setText(" 播放结束");  // another engine's late event
    EXPECT_EQ(statusText(), QStringLiteral("暂停播放：CCTV2"));

    answer("flv qbfzt", "0");  // stopped: the last time is shown once more
    answer("flv qbfsjwb", "00:09/02:05");
    raiseFlvStateChange();
    EXPECT_EQ(statusText(), QStringLiteral("停止播放：CCTV2"));
    EXPECT_EQ(ui.时间标签->text(), QStringLiteral("00:09/02:05"));
    EXPECT_EQ(running(), (Running{false, false}));
    ui.时间标签->setText("00:00/00:00");
    EXPECT_EQ(ui.时间标签->text(), QStringLiteral("00:09/02:05"));

    // The list filled again: the name follows its rows and current row.
    fillList(ui.节目列表框, {{"凤凰资讯", "http://c.flv"}});
    EXPECT_EQ(statusText(), QStringLiteral("停止播放："));
    setCurrentRow(ui.节目列表框, 0);
    EXPECT_EQ(statusText(), QStringLiteral("停止播放：凤凰资讯"));
    // A list view given another model is followed from the next event on.
    ui.节目列表框->setModel(new QStandardItemModel(ui.节目列表框));
    raiseFlvStateChange();
    fillList(ui.节目列表框, {{"东方卫视", "http://d.flv"}});
    setCurrentRow(ui.节目列表框, 0);
    EXPECT_EQ(statusText(), QStringLiteral("停止播放：东方卫视"));

    answer("flv qbfzt", "1");
    raiseFlvStateChange();
    EXPECT_EQ(running(), (Running{true, true}));
    ui.选择框2->setChecked(true);
    ui.选择框1->setChecked(false);  // another engine chosen: the FLV texts rest
    EXPECT_EQ(running(), (Running{false, false}));
    ui.状态标签->setText("x");
    raiseFlvStateChange();
    setCurrentRow(ui.节目列表框, -1);
    EXPECT_EQ(statusText(), QStringLiteral("x"));
}

TEST_F(StatusDisplayTest, FlvStateTable) {
    ui.选择框1->setChecked(true);
    struct Case {
        QString qbfzt, flvbfzt, expected;
    };
    const Case cases[] = {
        {"0", "", "停止播放：CCTV1"}, {"1", "NetStream.Buffer.Full", "正在播放：CCTV1"},
        {"2", "", "暂停播放：CCTV1"}, {"1", "NetStream.Buffer.Empty", "缓冲：CCTV1"},
        {"4", "", "出现错误：CCTV1"}, {"1", "NetStream.Play.Start", "正在加载...请稍后：CCTV1"},
        {"", "", "停止播放：CCTV1"},  // the movie answers nothing
    };
    for (const Case& c : cases) {
        answer("flv qbfzt", c.qbfzt);
        answer("flv flvbfzt", c.flvbfzt);
        status().flvStateTick();
        EXPECT_EQ(statusText(), c.expected) << c.qbfzt.toStdString();
    }
}

}  // namespace
