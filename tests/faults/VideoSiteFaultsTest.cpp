// The video-site viewer of the real MainWindow fetching its pages from a
// slow, reset, truncated or missing answer and from a stopped server, and
// pages whose embeds name local files or libmpv's own protocols: no crash,
// the windows keep answering, a broken page plays nothing, and nothing but
// a network stream ever reaches the player window.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

#include "FaultSupport.h"
#include "playback/MediaPlayer.h"
#include "playback/PlayerWindow.h"
#include "support/DemoSite.h"
#include "videosite/VideoSiteWindow.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

const char kVideoPage[] = "/v/v_show/id_XMTAwMTIzNDU2.html";  // its player: news.flv
const char kEmbedPage[] = "/v/play/closed.html";              // its player: drama.flv

struct Outcome {
    bool handedOver = false;  // the player window was opened
    QString address;          // what its media player was given
};

// The viewer of `w`, open on its home page; a link's extraction run to its end.
class Viewer {
  public:
    explicit Viewer(MainWindow& w) : w_(w) {
        w_.openVideoSite();
        QObject::connect(&w_.videoSiteWindow()->extraction(), &LinkExtraction::finished,
                         [this] { ++finished_; });
    }
    // Both windows are top-level: they go with the viewer here.
    ~Viewer() {
        delete w_.playerWindow();
        delete w_.videoSiteWindow();
    }
    Outcome run(const QString& link, const QString& what) {
        delete w_.playerWindow();  // each case starts without a player window
        const int before = finished_;
        StallMeter meter;
        w_.videoSiteWindow()->extraction().request(link);
        EXPECT_TRUE(waitUntil([&] { return finished_ > before; }, 15000));
        EXPECT_LT(meter.report(QStringLiteral("video site, ") + what), kStallBoundMs);
        Outcome o;
        if (PlayerWindow* pw = w_.playerWindow()) {
            o.handedOver = true;
            o.address = pw->player().url();
        }
        return o;
    }

  private:
    MainWindow& w_;
    int finished_ = 0;
};

TEST(VideoSiteFaults, BrokenFetchesPlayNothingAndGoodOnesStillPlay) {
    DemoSite site(DemoSite::WithFaults);
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    const QString down = stoppedServer();
    PlayingWindow p(site.baseUrl());
    Viewer viewer(*p.window);
    const QString newsFlv = site.url("/media/hd/news.flv");
    const QString dramaFlv = site.url("/media/hd/drama.flv");
    const struct {
        const char* what;
        QString link;
        Outcome expected;
    } cases[] = {
        // A video page always opens the player window; a broken page gives
        // it nothing to play.
        {"video page, slow",
         site.url("/_fault/slow") + kVideoPage + "?chunk=512&delay=200",
         {true, newsFlv}},
        {"video page, reset", site.url("/_fault/reset") + kVideoPage + "?after=200", {true, {}}},
        {"video page, truncated",
         site.url("/_fault/truncate") + kVideoPage + "?after=200",
         {true, {}}},
        {"video page, not found", site.url("/_fault/notfound") + kVideoPage, {true, {}}},
        {"video page, stopped server", down + kVideoPage, {true, {}}},
        // Any other page opens it only for an embed found whole.
        {"embed page, slow",
         site.url("/_fault/slow") + kEmbedPage + "?chunk=512&delay=200",
         {true, dramaFlv}},
        {"embed page, reset", site.url("/_fault/reset") + kEmbedPage + "?after=200", {}},
        {"embed page, truncated", site.url("/_fault/truncate") + kEmbedPage + "?after=200", {}},
        {"embed page, not found", site.url("/_fault/notfound") + kEmbedPage, {}},
        {"embed page, stopped server", down + kEmbedPage, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = viewer.run(c.link, QString::fromLatin1(c.what));
        EXPECT_EQ(o.handedOver, c.expected.handedOver);
        EXPECT_EQ(o.address, c.expected.address);
    }
}

// Embeds that point at a local file, at libmpv's filters or at its edit
// lists are never handed to the player, from either kind of page.
TEST(VideoSiteFaults, EmbedsOfLocalFilesAndPlayerProtocolsAreNeverPlayed) {
    const QString film = DemoSite::generatedRoot() + QStringLiteral("/media/film/storm.mp4");
    ASSERT_TRUE(QFileInfo(film).isFile()) << DemoSite::generationError().toStdString();
    const QString targets[] = {
        QStringLiteral("file://") + film,
        QStringLiteral("lavfi://testsrc"),
        QStringLiteral("edl://") + film + QStringLiteral(",0,5"),
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("v/v_show"));
    for (int i = 0; i < int(std::size(targets)); ++i) {
        const QByteArray src = targets[i].toUtf8();
        QFile video(dir.filePath(QStringLiteral("v/v_show/id_XM%1.html").arg(i)));
        ASSERT_TRUE(video.open(QIODevice::WriteOnly));
        video.write("<html><head><title>t</title></head><body><input value='<embed src=\"" + src +
                    "\" quality=\"high\" type=\"application/x-shockwave-flash\"></embed>'>"
                    "</body></html>");
        QFile embed(dir.filePath(QStringLiteral("embed%1.html").arg(i)));
        ASSERT_TRUE(embed.open(QIODevice::WriteOnly));
        embed.write("<html><body><script>var kw =\"t\",isPlayPage = true;</script><embed src=\"" +
                    src + "\" type=\"application/x-shockwave-flash\"></embed></body></html>");
    }
    DemoSite site(dir.path());
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    PlayingWindow p(site.baseUrl());
    Viewer viewer(*p.window);
    for (int i = 0; i < int(std::size(targets)); ++i) {
        SCOPED_TRACE(targets[i].toStdString());
        // A video page opens the player window whatever it holds, with
        // nothing to play; an embed page does not open it.
        const Outcome video = viewer.run(site.url(QStringLiteral("/v/v_show/id_XM%1.html").arg(i)),
                                         QStringLiteral("hostile video page"));
        EXPECT_TRUE(video.handedOver);
        EXPECT_EQ(video.address, QString());
        const Outcome embed = viewer.run(site.url(QStringLiteral("/embed%1.html").arg(i)),
                                         QStringLiteral("hostile embed page"));
        EXPECT_FALSE(embed.handedOver);
    }
}

}  // namespace
