// Double-clicking a programme: indicator, backdrop, address box, notice,
// caption and the section's engine start — the list decides the engine.

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include "PlaybackFixture.h"
#include "platform/ui/PartsStatusBar.h"
#include "playback/ProgrammeActivation.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

class ActivationTest : public PlaybackTest {
  protected:
    // The window and list are shown and events processed so visualRect returns real geometry. The
    // single click makes the row current before the double click activates it.
    void doubleClickRow(QTreeView* list, int row) {
        window.show();
        list->show();
        QCoreApplication::processEvents();
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Gives one digit per box, '1' when ticked, e.g. only 选择框1 ticked gives "100".
    QString indicator() const {
        return QString("%1%2%3")
            .arg(ui.选择框1->isChecked())
            .arg(ui.选择框2->isChecked())
            .arg(ui.选择框3->isChecked());
    }
};

// Every list gets the same ordinary link, so the engine can depend only on the list: 节目列表框 uses
// flv, 节目列表框流媒体 uses wmp and 节目列表框电影 uses p2p.
TEST_F(ActivationTest, EachListStartsItsOwnEngineWhateverTheLink) {
    struct Case {
        QTreeView* list;
        QString indicator;
        QString notice;
        QString engineCall;
    };
    const QString link = "http://site/page.html";  // an ordinary web address in every list
    const Case cases[] = {
        {ui.节目列表框, "100", "QUORVI高清电视-节目质量优越、画质清晰、播放流畅。",
         "flv call setVariable(flvurl," + link + ")"},
        {ui.节目列表框流媒体, "001",
         "QUORVI流媒体电视-节目内容丰富，电视频道众多。节目流畅度依据个人网速的快慢！",
         "wmp put URL=" + link},
        {ui.节目列表框电影, "010",
         "QUORVI电影点播-电影开始前缓冲较慢。请稍等。广告弹出属电影源内部，我们无法控制。谅解！我们"
         "将在第一时间更新最新大片！",
         "p2p put URL=" + link},
    };
    for (const Case& c : cases) {
        // Row 1's name has leading spaces and a CRLF; the expected title shows the name is used
        // verbatim.
        fillList(c.list, {{"第一台", "http://other"}, {"  名字\r\n带换行", link}});
        doubleClickRow(c.list, 1);
        EXPECT_EQ(indicator(), c.indicator);
        EXPECT_TRUE(ui.画板2->isHidden());
        // On failure this reports the current row and row 1's y position, to tell a missed click
        // from a wrong link.
        EXPECT_EQ(ui.地址编辑框->text(), link)
            << c.list->currentIndex().row() << " "
            << c.list->visualRect(c.list->model()->index(1, 1)).y();
        // Part 3 of the status bar shows the notice for the chosen list.
        EXPECT_EQ(ui.状态条1->partText(3), c.notice);
        EXPECT_EQ(window.windowTitle(),
                  QStringLiteral("QUORVI网络电影电视 V1.7  正在播放：  名字\r\n带换行"));
        EXPECT_TRUE(calls().contains(c.engineCall)) << calls().join(" | ").toStdString();
        clearCalls();
    }
}

// Activating the current row again is not skipped: the engine call is recorded twice.
TEST_F(ActivationTest, SameRowAgainStartsTheEngineAgain) {
    fillList(ui.节目列表框, {{"CCTV", "http://tv/cctv.flv"}});
    doubleClickRow(ui.节目列表框, 0);
    doubleClickRow(ui.节目列表框, 0);
    EXPECT_EQ(calls().count("flv call setVariable(flvurl,http://tv/cctv.flv)"), 2);
}

TEST_F(ActivationTest, DoubleClickBelowTheRowsStartsWithEmptyLinkAndName) {
    fillList(ui.节目列表框电影, {{"电影", "http://films/1"}});
    setCurrentRow(ui.节目列表框电影, 0);
    window.show();
    ui.节目列表框电影->show();
    QCoreApplication::processEvents();
    // The click lands 5 pixels above the viewport's bottom, below the only row. Even with row 0
    // current, the link and name come out empty, yet the p2p engine is still given an empty URL
    // and told to play.
    QTest::mouseDClick(ui.节目列表框电影->viewport(), Qt::LeftButton, {},
                       QPoint(20, ui.节目列表框电影->viewport()->height() - 5));
    EXPECT_EQ(ui.地址编辑框->text(), QString());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("QUORVI网络电影电视 V1.7  正在播放："));
    EXPECT_TRUE(calls().contains("p2p put URL="));
    EXPECT_TRUE(calls().contains("p2p call play()"));
}

// Boxes are written 选择框3, 选择框2, 选择框1, and toggled fires only on a change. HdTv ("100") therefore
// records 3 and 2 but not 1. StreamTv ("001") then records 3 ticked again and 1 cleared, while 2
// is already clear.
TEST_F(ActivationTest, IndicatorIsWrittenStreamFilmsHdInThatOrder) {
    QStringList order;
    for (QCheckBox* box : {ui.选择框1, ui.选择框2, ui.选择框3})
        QObject::connect(box, &QCheckBox::toggled, [&order, box] { order << box->objectName(); });
    ui.选择框1->setChecked(true);
    ui.选择框2->setChecked(true);
    ui.选择框3->setChecked(true);
    // Cleared after the setup ticks, so only toggles caused by activate are recorded.
    order.clear();
    playback->activation().activate(ProgrammeActivation::HdTv);
    EXPECT_EQ(order, (QStringList{"选择框3", "选择框2"}));  // 选择框1 stays ticked
    playback->activation().activate(ProgrammeActivation::StreamTv);
    EXPECT_EQ(order, (QStringList{"选择框3", "选择框2", "选择框3", "选择框1"}));
}

}  // namespace
