// The guide in the real MainWindow: the column "正在播出" and the media
// player's status name of a channel list at a programme boundary (a clock
// set by the test), the schedule window and reminders across a restart.

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include "app/ChannelListRows.h"
#include "app/GlobalState.h"
#include "app/MainWindow.h"
#include "app/NowPlayingColumn.h"
#include "app/SectionButtons.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ProgrammeList.h"
#include "guide/GuideStore.h"
#include "playback/Playback.h"
#include "playback/StatusDisplay.h"
#include "support/DemoSiteSuite.h"
#include "support/InstalledComponents.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

qint64 local(int day, int h, int m) {
    return QDateTime(QDate(2026, 1, day), QTime(h, m)).toSecsSinceEpoch();
}

class GuideWindowTest : public DemoSiteSuite {
  protected:
    void SetUp() override {
        DemoSiteSuite::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(data.isValid());
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        qputenv("QUORVI_MPV_AO", "null");
        qputenv("QUORVI_MPV_VO", "null");
        ts.services.settings.siteBase = site_->baseUrl();
        ts.services.components = installedComponents();
        ts.clock->time = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
    }
    void TearDown() override { close(); }

    // The guide of the demo list's news channel (its other channels have none).
    void writeGuide(const std::vector<Programme>& programmes) {
        GuideStore store(data.path() + "/quorvi/guide.db");
        ASSERT_TRUE(store.isOpen());
        ASSERT_GT(store.beginImport("test"), 0);
        for (const Programme& p : programmes) ASSERT_EQ(store.add(p), GuideStore::Added::Stored);
        ASSERT_TRUE(store.finishImport(true));
    }

    void open() {
        state = std::make_unique<GlobalState>(ts.services.components);
        window = std::make_unique<MainWindow>(ts.services, *state);
        window->playback().createFlvControl();
        window->playback().createP2pHost();
        window->playback().prepareMediaPlayer();
        window->sections().press(Section::StreamTv);
    }
    void close() {
        window.reset();
        state.reset();
    }

    ProgrammeList& programmes() { return window->catalogue().programmeList(Section::StreamTv); }
    QString status() const { return window->ui().状态标签->text(); }
    // Runs `action` and waits until the column has been written from the guide.
    bool columnWritten(const std::function<void()>& action) {
        int written = 0;
        const auto c = QObject::connect(&window->nowPlaying(), &NowPlayingColumn::updated,
                                        window.get(), [&written] { ++written; });
        action();
        const bool ok = waitUntil([&] { return written > 0; }, 10000);
        QObject::disconnect(c);
        return ok;
    }
    // The news group of the demo list, shown with its guide.
    void showNews() {
        ASSERT_TRUE(columnWritten([&] {
            window->channelListRows().addAndShow(QUrl(site_->url("/iptv/index.m3u")));
        })) << status().toStdString();
        ASSERT_EQ(programmes().rowCount(), 2);
        ASSERT_EQ(programmes().text(0, 1), "演示新闻台");
    }

    QTemporaryDir data;
    TestServices ts;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<MainWindow> window;
};

TEST_F(GuideWindowTest, ColumnAndStatusNameChangeAtTheBoundary) {
    writeGuide({{"id:news.demo", local(1, 11, 30), local(1, 12, 30), "午间新闻", "今日要闻"},
                {"id:news.demo", local(1, 12, 30), local(1, 13, 0), "天气预报", {}}});
    open();
    showNews();
    const QAbstractItemModel& model = programmes().model();
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "正在播出");
    EXPECT_EQ(programmes().text(0, 3), "午间新闻");
    EXPECT_EQ(programmes().text(1, 3), "");  // no guide for this channel
    EXPECT_TRUE(window->nowPlaying().boundaryTimer().isActive());

    // The media player's texts name the channel with its programme; one
    // without a guide by its name alone.
    programmes().setCurrentRow(1);
    window->playback().status().onOpenState(10);
    EXPECT_EQ(status(), " 正在连接服务器上的媒体文件新闻直播间");
    programmes().setCurrentRow(0);
    window->playback().status().onOpenState(10);
    EXPECT_EQ(status(), " 正在连接服务器上的媒体文件演示新闻台 · 午间新闻");

    // At the boundary the column and the text still on show change.
    ts.clock->time = QDateTime(QDate(2026, 1, 1), QTime(12, 30));
    ASSERT_TRUE(columnWritten([&] { window->nowPlaying().boundaryTimer().start(0); }));
    EXPECT_EQ(programmes().text(0, 3), "天气预报");
    EXPECT_EQ(status(), " 正在连接服务器上的媒体文件演示新闻台 · 天气预报");
    EXPECT_TRUE(window->nowPlaying().boundaryTimer().isActive());  // 13:00 comes next

    // After the last programme: nothing on, no boundary left to wait for.
    ts.clock->time = QDateTime(QDate(2026, 1, 1), QTime(13, 0));
    ASSERT_TRUE(columnWritten([&] { window->nowPlaying().boundaryTimer().start(0); }));
    EXPECT_EQ(programmes().text(0, 3), "");
    EXPECT_EQ(status(), " 正在连接服务器上的媒体文件演示新闻台");
    EXPECT_FALSE(window->nowPlaying().boundaryTimer().isActive());

    // Another category's programmes: the designed three columns, no timer.
    ts.clock->time = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
    ASSERT_TRUE(columnWritten([&] { window->nowPlaying().guideChanged(); }));
    EXPECT_TRUE(window->nowPlaying().boundaryTimer().isActive());
    window->catalogue().fillProgrammes(Section::StreamTv, {{"某节目", "http://127.0.0.1/x"}});
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_FALSE(window->nowPlaying().boundaryTimer().isActive());
    programmes().setCurrentRow(0);
    window->playback().status().onOpenState(10);
    EXPECT_EQ(status(), " 正在连接服务器上的媒体文件某节目");
}

}  // namespace
}  // namespace quorvi::test
