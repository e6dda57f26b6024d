// Extraction of links against the demo site's pages over real HTTP: what is
// handed to the player, when the viewer steps aside, what stops silently.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include "support/DemoSite.h"
#include "support/TestServices.h"
#include "videosite/LinkExtraction.h"

namespace quorvi {
namespace {

struct Outcome {
    QStringList handOvers;  // "address|title"
    int minimised = 0;
    int finished = 0;
};

// One extraction with its hand-overs and minimising recorded.
struct Extractor {
    explicit Extractor(Http& http) {
        extraction = std::make_unique<LinkExtraction>(
            http, QStringLiteral("<hehe>"),
            LinkExtraction::Hooks{[this](const QString& address, const QString& title) {
                                      got.handOvers << address + QLatin1Char('|') + title;
                                  },
                                  [this] { ++got.minimised; }});
        QObject::connect(extraction.get(), &LinkExtraction::finished, [this] { ++got.finished; });
    }
    // Runs one link to its end.
    Outcome run(const QString& link) {
        got = {};
        extraction->request(link);
        EXPECT_TRUE(test::waitUntil([this] { return got.finished == 1; }, 15000))
            << link.toStdString();
        return got;
    }
    std::unique_ptr<LinkExtraction> extraction;
    Outcome got;
};

class LinkExtractionTest : public ::testing::Test {
  protected:
    test::DemoSite site{test::DemoSite::WithFaults};
    test::TestServices ts;
};

TEST_F(LinkExtractionTest, DemoSiteLinksPlayTheirEmbedsOrStopSilently) {
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    const QString host = QStringLiteral("127.0.0.1:%1").arg(site.port());
    const QString media = site.url("/media/hd/");
    const struct {
        QString link;
        QString handOver;  // empty: nothing handed over
        bool minimised;
    } cases[] = {
        {site.url("/v/v_show/id_XMTAwMTIzNDU2.html"),
         media + "news.flv|城市夜景延时摄影 - 乐看视频", false},
        {site.url("/v/play/closed.html"), media + "drama.flv|,kw =\"山间溪流", true},
        {site.url("/v/play/selfclosing.html"), media + "world.flv|,kw =\"海边日出", true},
        {site.url("/v/play/mixed.html"), media + "music.flv|,kw =\"街头艺人", true},
        {site.url("/v/play/outside.html"), {}, false},
        {site.url("/v/play/noflash.html"), {}, false},
        // private links: mode l fetches the decoded address, two markers and all
        {"HEHE://" + host + "/v/<hehe>play/closed.html<hehe>l", media + "drama.flv|,kw =\"山间溪流",
         true},
        {"hehe://" + host + "/v/play/<HEHE>selfclosing.htmlL", media + "world.flv|,kw =\"海边日出",
         true},
        // any other mode: the decoded text itself; without markers the address is the title
        {"HEHE://" + host + "/<hehe><embed src=\"" + media +
             "sport.flv\" type=\"application/x-shockwave-flash\" /><hehe>x",
         media + "sport.flv|" + media + "sport.flv", true},
        // a video page without the copy code still opens the player, with nothing to play
        {site.url("/v/play/closed.html?v_show/id_XM"), "|山间溪流 - 乐看视频", false},
        // a video page that does not arrive: nothing to play, the link is the title
        {site.url("/_fault/notfound/v_show/id_XM1.html"),
         "|" + site.url("/_fault/notfound/v_show/id_XM1.html"), false},
        {site.url("/_fault/notfound/play.html"), {}, false},
        {site.url("/_fault/reset/v/play/closed.html?after=100"), {}, false},
    };
    Extractor e(*ts.services.http);
    for (const auto& c : cases) {
        const Outcome got = e.run(c.link);
        EXPECT_EQ(got.handOvers, c.handOver.isEmpty() ? QStringList() : QStringList{c.handOver})
            << c.link.toStdString();
        EXPECT_EQ(got.minimised, c.minimised ? 1 : 0) << c.link.toStdString();
    }
}

TEST_F(LinkExtractionTest, ModeZStopsBeforeAnyFetch) {
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    Extractor e(*ts.services.http);
    const QString host = QStringLiteral("127.0.0.1:%1").arg(site.port());
    const Outcome got = e.run("HEHE://" + host + "/v/play/<hehe>closed.htmlZ");
    EXPECT_TRUE(got.handOvers.isEmpty());
    EXPECT_EQ(got.minimised, 0);
    // A request of its own afterwards shows that the server heard nothing before it.
    e.run(site.url("/v/play/noflash.html"));
    ASSERT_TRUE(site.waitForLog("/v/play/noflash.html"));
    for (const QString& line : site.accessLog()) EXPECT_FALSE(line.contains("closed.html"));
}

TEST_F(LinkExtractionTest, OnlyNetworkAddressesReachThePlayer) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto write = [&](const QString& path, const QByteArray& body) {
        QDir().mkpath(QFileInfo(root.filePath(path)).path());
        QFile f(root.filePath(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    };
    write("v_show/id_XMlocal.html",
          "<title>t</title><input value='<embed src=\"file:///etc/passwd\" quality=\"high\">'>");
    write("file.html",
          "<embed src=\"file:///etc/passwd\" type=\"application/x-shockwave-flash\"></embed>");
    write("lavfi.html", "<embed src=\"lavfi://sine\" type=\"application/x-shockwave-flash\"/>");
    write("rtmp.html",
          "<embed src=\"rtmp://127.0.0.1/live/a\" type=\"application/x-shockwave-flash\"/>");
    test::DemoSite local(root.path());
    ASSERT_TRUE(local.isRunning()) << local.error().toStdString();
    Extractor e(*ts.services.http);

    Outcome got = e.run(local.url("/v_show/id_XMlocal.html"));
    EXPECT_EQ(got.handOvers, QStringList{"|t"});
    for (const char* page : {"/file.html", "/lavfi.html"}) {
        got = e.run(local.url(page));
        EXPECT_TRUE(got.handOvers.isEmpty()) << page;
        EXPECT_EQ(got.minimised, 0) << page;
    }
    got = e.run(local.url("/rtmp.html"));
    EXPECT_EQ(got.handOvers, QStringList{"rtmp://127.0.0.1/live/a|rtmp://127.0.0.1/live/a"});
    // Links of other schemes are never fetched.
    got = e.run(QStringLiteral("file:///etc/passwd"));
    EXPECT_TRUE(got.handOvers.isEmpty());
}

TEST_F(LinkExtractionTest, LinksAreWorkedThroughInTheOrderTheyCame) {
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    Extractor e(*ts.services.http);
    const QString media = site.url("/media/hd/");
    // The first page trickles in; the second would be there at once.
    e.extraction->request(site.url("/_fault/slow/v/play/closed.html?chunk=100&delay=50"));
    e.extraction->request(site.url("/v/play/selfclosing.html"));
    e.extraction->request(QStringLiteral("HEHE://x/closed.htmlz"));
    e.extraction->request(site.url("/v/v_show/id_XMTAwMjM0NTY3.html"));
    EXPECT_TRUE(e.extraction->busy());
    ASSERT_TRUE(test::waitUntil([&] { return e.got.finished == 4; }, 20000));
    EXPECT_FALSE(e.extraction->busy());
    EXPECT_EQ(e.got.handOvers,
              (QStringList{media + "drama.flv|,kw =\"山间溪流", media + "world.flv|,kw =\"海边日出",
                           media + "sport.flv|足球精彩进球集锦 - 乐看视频"}));
    EXPECT_EQ(e.got.minimised, 2);
}

}  // namespace
}  // namespace quorvi
