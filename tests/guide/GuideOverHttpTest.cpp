// Guides from the network: the demo site's list names its guide, which is
// downloaded (never held whole in memory) and read into a guide file.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include "guide/GuideImport.h"
#include "guide/GuideStore.h"
#include "sources/M3uParser.h"
#include "sources/PlaylistFetch.h"
#include "support/DemoSiteSuite.h"

namespace quorvi::test {
namespace {

// Checks the background guide import against the demo site, including the cases where the guide is
// cut off or cannot be had at all. SetUp fetches and parses the demo M3U list, and every test then
// passes a guide address, together with that list's channels and guide shift, to
// importGuideInBackground. The tests check the returned result's complete, stored, skipped and
// problem fields. They also open the written database with GuideStore, and each test expects the
// download folder to be empty afterwards.
class GuideOverHttp : public FaultySiteSuite {
  protected:
    void SetUp() override {
        FaultySiteSuite::SetUp();
        // A fatal failure in the base SetUp means site_ cannot be relied on, so the list is not
        // fetched.
        if (HasFatalFailure()) return;
        const QUrl address(site_->url(QStringLiteral("/iptv/index.m3u")));
        const FetchedPlaylist fetched = fetchPlaylist(address);
        ASSERT_TRUE(fetched.ok()) << fetched.problem.toStdString();
        list = parseM3u(fetched.body, address);
    }

    GuideImportResult import(const QString& source) {
        GuideImportRequest request;
        request.source = source;
        // The parsed list's channels and shift go with every import, so guide entries are stored
        // under keys of this list's channels.
        request.channels = list.channels;
        request.shiftHours = list.guideShiftHours;
        request.databasePath = dir.filePath(QStringLiteral("guide.db"));
        request.downloadFolder = dir.filePath(QStringLiteral("cache"));
        QFuture<GuideImportResult> done = importGuideInBackground(request);
        // Blocks the test thread until the background import has produced its result.
        done.waitForFinished();
        return done.result();
    }
    // Counts only files, so a leftover subfolder in the cache would not show here.
    QStringList leftInCache() const {
        return QDir(dir.filePath(QStringLiteral("cache"))).entryList(QDir::Files);
    }

    QTemporaryDir dir;
    Playlist list;
};

TEST_F(GuideOverHttp, TheListsGuideGivesNowAndNextForItsChannels) {
    ASSERT_EQ(list.guideAddresses, QStringList{site_->url(QStringLiteral("/iptv/guide.xml.gz"))});
    const GuideImportResult r = import(list.guideAddresses[0]);
    EXPECT_TRUE(r.complete) << r.problem.toStdString();
    EXPECT_TRUE(r.problem.isEmpty());
    EXPECT_EQ(r.skipped, 0);
    // 6 × 2 × 48 = 576 entries.
    EXPECT_GT(r.stored, 6 * 2 * 48);  // six channels, at least two days of half hours
    EXPECT_TRUE(leftInCache().isEmpty());

    GuideStore store(dir.filePath(QStringLiteral("guide.db")));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const Channel& c : list.channels) {
        SCOPED_TRACE(c.tvgId.toStdString());
        const NowNext n = store.nowNext(guideKey(c), now);
        ASSERT_TRUE(n.now && n.next);
        EXPECT_FALSE(n.now->title.isEmpty());
        EXPECT_TRUE(n.now->description.contains(c.tvgName));
        // Each programme is a 1800-second half hour, and the next one starts where the current one
        // stops.
        EXPECT_EQ(n.now->stop - n.now->start, 1800);
        EXPECT_EQ(n.next->start, n.now->stop);
    }
}

TEST_F(GuideOverHttp, AGuideCutOffKeepsWhatCameAndSaysSo) {
    const GuideImportResult r =
        import(site_->url(QStringLiteral("/_fault/truncate/iptv/guide.xml.gz?after=2500")));
    EXPECT_FALSE(r.complete);
    EXPECT_GT(r.stored, 0);
    EXPECT_TRUE(r.problem.contains(QStringLiteral("不完整"))) << r.problem.toStdString();
    EXPECT_TRUE(leftInCache().isEmpty());
    GuideStore store(dir.filePath(QStringLiteral("guide.db")));
    // The current programme for news.demo is still found, so entries read before the cut stayed in
    // the database.
    EXPECT_TRUE(store.nowNext(QStringLiteral("id:news.demo"), QDateTime::currentSecsSinceEpoch())
                    .now.has_value());
}

TEST_F(GuideOverHttp, AddressesThatGiveNoGuideSayWhy) {
    const struct {
        QString source;
        const char* problem;
    } cases[] = {
        {site_->url(QStringLiteral("/iptv/none.xml.gz")), "HTTP 404"},
        {QStringLiteral("http://127.0.0.1:1/guide.xml"), "无法连接"},
        {QStringLiteral("ftp://127.0.0.1/guide.xml"), "无法打开"},
        {site_->url(QStringLiteral("/iptv/index.m3u")), "不完整"},  // not a guide
    };
    // Covers a 404, a refused connection on port 1, an unsupported scheme, and a body that is not
    // a guide.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const GuideImportResult r = import(c.source);
        EXPECT_FALSE(r.complete);
        EXPECT_EQ(r.stored, 0);
        EXPECT_TRUE(r.problem.contains(QString::fromUtf8(c.problem))) << r.problem.toStdString();
    }
    // Checked once after all cases, so no failed case may leave a download behind.
    EXPECT_TRUE(leftInCache().isEmpty());
}

}  // namespace
}  // namespace quorvi::test
