// The guides of the user's lists kept read: the list's url-tvg and the
// user's own setting, the 12-hour rule on a clock the test sets, "刷新", and
// what a broken or oversized guide leaves.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "features/channels/GuideSettingDialog.h"
#include "guide/GuideRefresher.h"
#include "guide/GuideStore.h"
#include "sources/ChannelLists.h"
#include "support/DemoSiteSuite.h"
#include "support/DialogsDouble.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

class GuideRefresherTest : public FaultySiteSuite {
  protected:
    void SetUp() override {
        FaultySiteSuite::SetUp();
        if (HasFatalFailure()) return;
        clock.time = QDateTime::currentDateTime();
        makeLists();
    }
    void makeLists(qint64 maxBytes = kMaxGuideBytes) {
        refresher.reset();
        lists = std::make_unique<ChannelLists>(dir.filePath(QStringLiteral("data")));
        refresher = std::make_unique<GuideRefresher>(
            *lists, clock,
            GuideRefresher::Options{db(), dir.filePath(QStringLiteral("cache")), maxBytes});
    }
    QString db() const { return dir.filePath(QStringLiteral("guide.db")); }

    // Adds the demo site's list; its guide is read as it comes.
    void addList() {
        bool added = false;
        lists->fetch(QUrl(address()), [&](const ListLoad& load) {
            lists->add(load);
            added = true;
        });
        ASSERT_TRUE(waitUntil([&] { return added; }));
        ASSERT_TRUE(waitUntil([&] { return !refresher->busy(); }, 10000));
    }
    // Loads the list again (as at a start or after "刷新") and waits for what follows.
    void loadList() {
        bool loaded = false;
        lists->load(0, [&](const ListLoad&) { loaded = true; });
        ASSERT_TRUE(waitUntil([&] { return loaded; }));
        ASSERT_TRUE(waitUntil([&] { return !refresher->busy(); }, 10000));
    }
    static QString address() { return site_->url(QStringLiteral("/iptv/index.m3u")); }
    static int guideRequests() {
        int n = 0;
        for (const QString& line : site_->accessLog())
            if (line.startsWith(QLatin1String("GET /iptv/guide.xml.gz"))) ++n;
        return n;
    }

    QTemporaryDir dir;
    ManualClock clock;
    std::unique_ptr<ChannelLists> lists;
    std::unique_ptr<GuideRefresher> refresher;
};

TEST_F(GuideRefresherTest, ReadAtLoadWhenTwelveHoursOldAndOnRefresh) {
    QSignalSpy changed(refresher.get(), &GuideRefresher::guideChanged);
    const int before = guideRequests();
    addList();
    EXPECT_EQ(guideRequests(), before + 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(refresher->lastStatus().startsWith(QStringLiteral("节目指南已更新")));
    EXPECT_EQ(lists->lists()[0].guideUpdated, clock.time.toSecsSinceEpoch());
    {
        GuideStore store(db());
        EXPECT_TRUE(
            store.nowNext(QStringLiteral("id:news.demo"), QDateTime::currentSecsSinceEpoch())
                .now.has_value());
    }

    const QDateTime imported = clock.time;
    clock.time = imported.addSecs(GuideRefresher::kRefreshSeconds - 60);
    loadList();
    EXPECT_EQ(guideRequests(), before + 1);  // read less than 12 hours ago

    refresher->refresh(address());  // "刷新" of the list's row
    loadList();
    EXPECT_EQ(guideRequests(), before + 2);
    EXPECT_EQ(changed.count(), 2);

    clock.time = clock.time.addSecs(GuideRefresher::kRefreshSeconds);
    loadList();
    EXPECT_EQ(guideRequests(), before + 3);
    EXPECT_EQ(lists->lists()[0].guideUpdated, clock.time.toSecsSinceEpoch());

    // Kept with the list: a new run waits out the 12 hours too.
    makeLists();
    loadList();
    EXPECT_EQ(guideRequests(), before + 3);
}

TEST_F(GuideRefresherTest, UsersGuideAndOffsetKeptWithTheListABrokenGuideKeepsWhatCame) {
    addList();
    QSignalSpy problems(refresher.get(), &GuideRefresher::problem);
    const QString own = site_->url(QStringLiteral("/_fault/truncate/iptv/guide.xml.gz?after=2500"));
    lists->setGuide(0, {own}, 0.25);
    ASSERT_TRUE(waitUntil([&] { return !refresher->busy() && problems.count() > 0; }, 10000));
    EXPECT_TRUE(problems.last().at(0).toString().contains(QStringLiteral("不完整")));
    EXPECT_EQ(refresher->lastStatus(), problems.last().at(0).toString());
    {
        // Both guides read with the quarter-hour offset.
        GuideStore store(db());
        const NowNext n =
            store.nowNext(QStringLiteral("id:news.demo"), QDateTime::currentSecsSinceEpoch());
        ASSERT_TRUE(n.now.has_value());
        EXPECT_EQ(n.now->start % 1800, 900);
    }

    makeLists();
    ASSERT_EQ(lists->lists().size(), 1);
    EXPECT_EQ(lists->lists()[0].guideAddresses, QStringList{own});
    EXPECT_DOUBLE_EQ(lists->lists()[0].guideOffsetHours, 0.25);
    EXPECT_GT(lists->lists()[0].guideUpdated, 0);
}

TEST_F(GuideRefresherTest, AGuideOverTheLimitIsRefusedAndTriedAgainAtTheNextLoad) {
    makeLists(10000);  // the demo guide gives far more text
    QSignalSpy changed(refresher.get(), &GuideRefresher::guideChanged);
    const int before = guideRequests();
    addList();
    EXPECT_TRUE(refresher->lastStatus().contains(QStringLiteral("超过")))
        << refresher->lastStatus().toStdString();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(lists->lists()[0].guideUpdated, 0);
    loadList();
    EXPECT_EQ(guideRequests(), before + 2);
}

TEST(GuideSetting, IndexFilesWithoutGuidesStillLoad) {
    QTemporaryDir dir;
    QFile index(dir.filePath(QStringLiteral("channel-lists.json")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(R"([{"address": "http://127.0.0.1:1/a.m3u", "name": "A", "groups": ["新闻"]}])");
    index.close();
    ChannelLists lists(dir.path());
    ASSERT_EQ(lists.lists().size(), 1);
    EXPECT_EQ(lists.lists()[0].groups, QStringList{"新闻"});
    EXPECT_TRUE(lists.lists()[0].guideAddresses.isEmpty());
    EXPECT_EQ(lists.lists()[0].guideOffsetHours, 0);
    EXPECT_EQ(lists.lists()[0].guideUpdated, 0);
}

TEST(GuideSetting, InputIsCheckedAndBadInputNamed) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("节目.xml"));
    QFile(file).open(QIODevice::WriteOnly);
    const struct {
        QString addresses, offset;
        QStringList kept;
        double hours;
        const char* problem;
    } cases[] = {
        {"", "", {}, 0, ""},
        {" http://g/a.xml.gz ,https://g/b.xml，http://g/a.xml.gz",
         "+8",
         {"http://g/a.xml.gz", "https://g/b.xml"},
         8,
         ""},
        {file, "-1.5", {QUrl::fromLocalFile(file).toString()}, -1.5, ""},
        {"ftp://g/a.xml", "", {}, 0, "节目指南地址无效：ftp://g/a.xml"},
        {dir.filePath("none.xml"), "", {}, 0, "找不到节目指南文件"},
        {"http://g/a.xml", "8小时", {}, 0, "时间偏移须是 -24 到 24 之间的小时数"},
        {"http://g/a.xml", "25", {}, 0, "时间偏移须是 -24 到 24 之间的小时数"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.addresses + " / " + c.offset).toStdString());
        const GuideSettingCheck check = checkGuideSetting(c.addresses, c.offset);
        if (*c.problem) {
            EXPECT_FALSE(check.setting.has_value());
            EXPECT_TRUE(check.problem.startsWith(QString::fromUtf8(c.problem)))
                << check.problem.toStdString();
            continue;
        }
        ASSERT_TRUE(check.setting.has_value()) << check.problem.toStdString();
        EXPECT_EQ(check.setting->addresses, c.kept);
        EXPECT_DOUBLE_EQ(check.setting->offsetHours, c.hours);
    }

    // The window stays open on bad input and says why in a box.
    DialogsDouble dialogs;
    GuideSettingDialog dialog(QStringLiteral("index"), {QStringLiteral("http://g/list.xml")},
                              {{QStringLiteral("http://g/own.xml")}, 2}, dialogs);
    auto* offset = dialog.findChild<QLineEdit*>(QStringLiteral("guideOffset"));
    auto* addresses = dialog.findChild<QLineEdit*>(QStringLiteral("guideAddresses"));
    ASSERT_TRUE(offset && addresses);
    EXPECT_EQ(addresses->text(), "http://g/own.xml");
    EXPECT_EQ(offset->text(), "2");
    offset->setText(QStringLiteral("abc"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, "时间偏移须是 -24 到 24 之间的小时数");
    offset->setText(QStringLiteral("-3"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.setting().offsetHours, -3);
    EXPECT_EQ(dialog.setting().addresses, QStringList{"http://g/own.xml"});
}

}  // namespace
}  // namespace quorvi::test
