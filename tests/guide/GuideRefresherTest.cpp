// The guides of the user's lists kept read: the list's url-tvg and the
// user's own setting, the 12-hour rule on a clock the test sets, "刷新", and
// what a broken or oversized guide leaves.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>

#include "features/channels/GuideSettingDialog.h"
#include "features/guide/GuideChannelDialog.h"
#include "guide/GuideRefresher.h"
#include "guide/GuideStore.h"
#include "sources/ChannelLists.h"
#include "support/DemoSiteSuite.h"
#include "support/DialogsDouble.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

// Requests of the demo site's log equal to `line` ("GET /path STATUS").
template <typename Site>
int count(const Site& site, const char* line) {
    const QStringList log = site->accessLog();
    return int(std::count(log.cbegin(), log.cend(), QString::fromLatin1(line)));
}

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

// A list naming two guides: both are read into the one file, the first
// winning where both give programmes at the same time, the second's channel
// found by its display name. The 12-hour timer runs only once a list with
// guides is read; at its tick an unchanged guide is asked for with its ETag
// and answers 304, so it is not downloaded again.
TEST_F(GuideRefresherTest, TwoGuidesFirstWinsAndAnUnchangedGuideIsNotDownloadedAgain) {
    const auto count = [](const char* line) { return quorvi::test::count(site_, line); };
    const auto addAddress = [&](const QString& path) {
        bool added = false;
        lists->fetch(QUrl(site_->url(path)), [&](const ListLoad& load) {
            lists->add(load);
            added = true;
        });
        ASSERT_TRUE(waitUntil([&] { return added; }));
        ASSERT_TRUE(waitUntil([&] { return !refresher->busy(); }, 20000));
    };
    EXPECT_FALSE(refresher->timerActive());
    addAddress(QStringLiteral("/iptv/big.m3u?entries=3"));  // no guide
    EXPECT_FALSE(refresher->timerActive());

    const int extraRead = count("GET /iptv/guide-extra.xml.gz 200");
    addAddress(QStringLiteral("/iptv/two-guides.m3u"));
    EXPECT_EQ(count("GET /iptv/guide-extra.xml.gz 200"), extraRead + 1);
    EXPECT_TRUE(refresher->timerActive());
    const auto check = [&] {
        GuideStore store(db());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The first guide's half-hour programmes, not the second's hour-long ones.
        const NowNext news = store.nowNext(QStringLiteral("id:news.demo"), now);
        ASSERT_TRUE(news.now.has_value());
        EXPECT_EQ(news.now->stop - news.now->start, 1800);
        EXPECT_NE(news.now->title, QStringLiteral("二号指南新闻"));
        // The second's earlier hours, where the first gives none.
        const auto earlier =
            store.programmes(QStringLiteral("id:news.demo"), now - 20 * 3600, now - 19 * 3600);
        ASSERT_FALSE(earlier.empty());
        EXPECT_EQ(earlier[0].title, QStringLiteral("二号指南新闻"));
        // Matched by its display name only; no stop times given.
        const NowNext film = store.nowNext(QStringLiteral("name:演示影院"), now);
        ASSERT_TRUE(film.now.has_value());
        EXPECT_EQ(film.now->stop - film.now->start, 7200);
    };
    check();

    const int unchanged = count("GET /iptv/guide-extra.xml.gz 304");
    clock.time = clock.time.addSecs(GuideRefresher::kRefreshSeconds);
    refresher->refreshDue();  // the timer's tick, on the clock moved on
    ASSERT_TRUE(waitUntil([&] { return !refresher->busy(); }, 20000));
    EXPECT_EQ(count("GET /iptv/guide-extra.xml.gz 304"), unchanged + 1);
    EXPECT_EQ(count("GET /iptv/guide-extra.xml.gz 200"), extraRead + 1);
    EXPECT_EQ(lists->lists()[1].guideUpdated, clock.time.toSecsSinceEpoch());
    check();
    EXPECT_TRUE(refresher->timerActive());
    // Without the list of guides the timer has nothing to refresh.
    lists->remove(1);
    EXPECT_FALSE(refresher->timerActive());
}

// A guide channel chosen for a list's channel ("匹配节目指南…") is kept
// with the list, the list's guides are read again at once, and the channel
// takes the chosen guide channel's programmes.
TEST_F(GuideRefresherTest, AGuideChannelChosenForAChannelIsKeptAndFeedsIt) {
    bool added = false;
    lists->fetch(QUrl(site_->url(QStringLiteral("/iptv/two-guides.m3u"))),
                 [&](const ListLoad& load) {
                     lists->add(load);
                     added = true;
                 });
    ASSERT_TRUE(waitUntil([&] { return added; }));
    ASSERT_TRUE(waitUntil([&] { return !refresher->busy(); }, 20000));
    const QString cinema = QStringLiteral("name:演示影院");
    const auto lengthOnAir = [&] {
        GuideStore store(db());
        const NowNext n = store.nowNext(cinema, QDateTime::currentSecsSinceEpoch());
        return n.now ? n.now->stop - n.now->start : qint64(-1);
    };
    EXPECT_EQ(lengthOnAir(), 7200);  // the films, matched by name

    const int reads = count(site_, "GET /iptv/guide.xml.gz 200");
    lists->setGuideChoice(0, cinema, QStringLiteral("news.demo"));
    ASSERT_TRUE(waitUntil([&] { return count(site_, "GET /iptv/guide.xml.gz 200") > reads; }));
    ASSERT_TRUE(waitUntil([&] { return !refresher->busy(); }, 20000));
    EXPECT_EQ(lengthOnAir(), 1800);  // the news of the first guide

    makeLists();
    ASSERT_EQ(lists->lists().size(), 1);
    EXPECT_EQ(lists->lists()[0].guideChoices,
              (QHash<QString, QString>{{cinema, QStringLiteral("news.demo")}}));
}

// "匹配节目指南…": the guides' channels by name, narrowed by the search
// field; the current choice chosen; "自动匹配" first.
TEST(GuideChannelChoice, TheSearchFieldNarrowsTheChannels) {
    const std::vector<GuideChannelName> names = {{"cctv1.cn", "CCTV1"},
                                                 {"cctv1.cn", QStringLiteral("中央一台")},
                                                 {"hn", QStringLiteral("湖南卫视")},
                                                 {"other", "Other"}};
    GuideChannelDialog dialog(QStringLiteral("我的频道"), names, QStringLiteral("hn"));
    QListWidget* rows = dialog.channels();
    ASSERT_EQ(rows->count(), 4);
    EXPECT_EQ(rows->item(0)->text(), QStringLiteral("自动匹配"));
    EXPECT_EQ(rows->item(1)->text(), QStringLiteral("CCTV1 / 中央一台（cctv1.cn）"));
    EXPECT_EQ(dialog.chosen(), QStringLiteral("hn"));
    dialog.field()->setText(QStringLiteral("cctv"));
    EXPECT_FALSE(rows->item(1)->isHidden());
    EXPECT_TRUE(rows->item(2)->isHidden());
    EXPECT_TRUE(rows->item(3)->isHidden());
    EXPECT_EQ(dialog.chosen(), QStringLiteral("cctv1.cn"));
    dialog.field()->setText(QStringLiteral("中央"));
    EXPECT_EQ(dialog.chosen(), QStringLiteral("cctv1.cn"));
    dialog.field()->setText(QStringLiteral("nothing"));
    EXPECT_EQ(dialog.chosen(), QString());  // 自动匹配 stays
    EXPECT_FALSE(dialog.choose(QStringLiteral("other")));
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
