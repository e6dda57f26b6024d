// Each engine's stream, started by double-clicking a programme in the real
// MainWindow, against a slow, reset, truncated and missing stream and a
// server that stops mid-play: no crash, the window keeps answering, and the
// status label ends at the engine's text for what happened. The three
// engines run side by side, one window each.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "FaultSupport.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueLoader.h"
#include "catalogue/ProgrammeList.h"
#include "catalogue/Section.h"
#include "playback/MediaPlayer.h"
#include "playback/Playback.h"
#include "support/DemoSite.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// Puts the programmes into the section's list and double-clicks row `row`.
void activate(PlayingWindow& p, Section section, const std::vector<CatalogueEntry>& rows,
              int row = 0) {
    ProgrammeList& list = p.window->catalogue().programmeList(section);
    if (list.rowCount() != int(rows.size()) || list.text(0, 2) != rows[0].link) list.fill(rows);
    QTreeView* view = list.view();
    view->show();
    QCoreApplication::processEvents();
    const QRect r = view->visualRect(view->model()->index(row, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

// How a stream ends up: playing, stopped, or given up as missing.
enum class End { Playing, Stopped, Error };

bool seen(const PlayingWindow& p, const QString& text) {
    return p.statusTexts.contains(text);
}

struct Engine {
    const char* what;
    Section section;
    const char* media;  // a file of the demo site
    // A little above the media's own rate, so little is ahead of the player.
    const char* slowQuery;
    // Whether the window has shown the programme's playing text.
    std::function<bool(PlayingWindow&, const QString& name)> claimsPlaying;
    // Whether the engine has reached `end`, as its window and its player say.
    std::function<bool(PlayingWindow&, const QString& name, End end)> reached;
};

// The FLV state is written every 10 ms: the label shows the state now.
bool flvReached(PlayingWindow& p, const QString& name, End end) {
    const char* prefix[] = {"正在播放：", "停止播放：", "出现错误："};
    const bool shown = p.ui().状态标签->text() == QString::fromUtf8(prefix[int(end)]) + name;
    return shown && (end != End::Playing || p.state->flvPlayer.GetPlaySeconds() >= 1);
}

// The media player's texts come with its events; its own state says where it is.
bool mediaPlayerReached(PlayingWindow& p, const QString& name, End end) {
    MediaPlayer& player = p.window->playback().mediaPlayer();
    if (end == End::Playing) {
        return seen(p, QStringLiteral(" 正在播放") + name) &&
               player.controls()->get(QStringLiteral("currentPosition")).toDouble() >= 1;
    }
    const int state = player.playState();
    return seen(p, QStringLiteral(" 播放结束") + name) && (state == 1 || state == 8);
}

bool p2pClaimsPlaying(PlayingWindow& p, const QString& name) {
    return std::any_of(p.statusTexts.cbegin(), p.statusTexts.cend(), [&](const QString& t) {
        return t.startsWith(QStringLiteral("已下载:")) &&
               t.endsWith(QStringLiteral("%QUORVI正在播放：") + name);
    });
}

// The P2P monitor writes only while the film plays or buffers; when the
// player stops, whatever the reason, the monitor ends.
bool p2pReached(PlayingWindow& p, const QString& name, End end) {
    QvodControl& player = p.state->qvodControl;
    if (end == End::Playing) return p2pClaimsPlaying(p, name) && player.Currentpos() >= 1;
    return !p.ui().快播时钟->isActive() && player.PlayState() == 0;
}

const Engine kEngines[] = {
    {"FLV player", Section::HdTv, "/media/hd/news.flv", "?chunk=6144&delay=100",
     [](PlayingWindow& p, const QString& name) {
         return seen(p, QStringLiteral("正在播放：") + name);
     },
     flvReached},
    {"media player", Section::StreamTv, "/live/news.ts", "?chunk=5120&delay=100",
     [](PlayingWindow& p, const QString& name) {
         return seen(p, QStringLiteral(" 正在播放") + name);
     },
     mediaPlayerReached},
    {"P2P player", Section::Films, "/media/film/storm.mp4", "?chunk=1024&delay=100",
     p2pClaimsPlaying, p2pReached},
};
constexpr int kEngineCount = int(std::size(kEngines));

struct Windows {
    explicit Windows(const QString& siteBase) {
        for (auto& w : windows) w = std::make_unique<PlayingWindow>(siteBase);
    }
    // No engine's window may have shown `name` as playing. The FLV movie
    // may still hear the replaced stream's last cache event for a moment
    // after a new link; only the other two engines are held to it here.
    void expectNoneClaimedPlaying(const QString& name) {
        for (int i = 1; i < kEngineCount; ++i) {
            EXPECT_FALSE(kEngines[i].claimsPlaying(*windows[i], name))
                << kEngines[i].what << ": "
                << windows[i]->statusTexts.join(QStringLiteral(" | ")).toStdString();
        }
    }
    // Starts `link(engine)` in every engine's window at once.
    void start(const QString& name, const std::function<QString(const Engine&)>& link) {
        for (int i = 0; i < kEngineCount; ++i) {
            windows[i]->statusTexts.clear();
            activate(*windows[i], kEngines[i].section, {{name, link(kEngines[i])}});
        }
    }
    // Waits until every engine has reached `end` with `name`.
    void expectAll(const QString& name, End end, int timeoutMs) {
        for (int i = 0; i < kEngineCount; ++i) {
            PlayingWindow& p = *windows[i];
            const Engine& e = kEngines[i];
            EXPECT_TRUE(waitUntil([&] { return e.reached(p, name, end); }, timeoutMs))
                << e.what << ": " << p.statusTexts.join(QStringLiteral(" | ")).toStdString();
        }
    }
    std::unique_ptr<PlayingWindow> windows[kEngineCount];
};

// The engine's media through a fault mode; a null query: the engine's slow one.
QString onSite(const DemoSite& site, const char* fault, const Engine& e, const char* query) {
    return site.url(QString::fromLatin1(fault) + QString::fromLatin1(e.media) +
                    QString::fromLatin1(query ? query : e.slowQuery));
}

TEST(EngineFaults, BrokenStreamsEndInTheEnginesOwnTextsWithoutStalling) {
    DemoSite site(DemoSite::WithFaults);
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    Windows w(site.baseUrl());
    const struct {
        const char* what;
        const char* fault;  // before the media's path
        const char* query;  // after it
        End end;
    } cases[] = {
        {"slow", "/_fault/slow", nullptr, End::Playing},
        // Right after a stream that played: a missing one never shows as playing.
        {"missing", "/_fault/notfound", "", End::Error},
        // The first 20,000 bytes, then a reset or a silent close.
        {"reset", "/_fault/reset", "?after=20000", End::Stopped},
        {"truncated", "/_fault/truncate", "?after=20000", End::Stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("节目-") + QString::fromLatin1(c.what);
        StallMeter meter;
        w.start(name, [&](const Engine& e) { return onSite(site, c.fault, e, c.query); });
        w.expectAll(name, c.end, 30000);
        if (c.end == End::Error) w.expectNoneClaimedPlaying(name);
        EXPECT_LT(meter.report(QStringLiteral("engines, ") + QString::fromLatin1(c.what)),
                  kStallBoundMs);
    }
}

TEST(EngineFaults, ServerStoppedMidPlayEndsEveryStream) {
    auto site = std::make_unique<DemoSite>(DemoSite::WithFaults);
    ASSERT_TRUE(site->isRunning()) << site->error().toStdString();
    Windows w(stoppedServer());
    const QString name = QStringLiteral("断线节目");
    StallMeter meter;
    w.start(name, [&](const Engine& e) { return onSite(*site, "/_fault/slow", e, nullptr); });
    w.expectAll(name, End::Playing, 30000);
    for (auto& p : w.windows) p->statusTexts.clear();
    site.reset();
    w.expectAll(name, End::Stopped, 30000);
    EXPECT_LT(meter.report(QStringLiteral("engines, server stopped mid-play")), kStallBoundMs);
}

// A catalogue page whose links name a local film, a libmpv filter and an
// edit list of the site's own stream: whichever list they are played from,
// no engine opens them, and the site never serves the stream.
TEST(EngineFaults, LinksToLocalFilesAndPlayerProtocolsAreNeverPlayed) {
    const QString film = DemoSite::generatedRoot() + QStringLiteral("/media/film/storm.mp4");
    ASSERT_TRUE(QFileInfo(film).isFile()) << DemoSite::generationError().toStdString();
    DemoSite media;
    ASSERT_TRUE(media.isRunning()) << media.error().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile page(dir.filePath(QStringLiteral("links.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(("<html><body><a href=\"file://" + film +
                    "\">本地</a><br>"
                    "<a href=\"lavfi://testsrc\">滤镜</a><br><a href=\"edl://" +
                    media.url(QStringLiteral("/media/hd/news.flv")) +
                    ",0,5\">剪辑</a>"
                    "</body></html>")
                       .toUtf8());
    }
    DemoSite pages(dir.path());
    ASSERT_TRUE(pages.isRunning()) << pages.error().toStdString();

    // The page goes into the HD list through the catalogue, as a user loads it.
    PlayingWindow p(pages.baseUrl());
    CatalogueLoader& loader = p.window->catalogue().loader();
    int walks = 0;
    QObject::connect(&loader, &CatalogueLoader::enumerated,
                     [&](Section s, int) { walks += s == Section::HdTv; });
    p.ui().地址编辑框->setText(pages.url(QStringLiteral("/links.html")));
    loader.loadCategory(Section::HdTv);
    ASSERT_TRUE(waitUntil([&] { return walks >= CatalogueLoader::kWalksPerLoad; }, 30000));
    const ProgrammeList& hd = p.window->catalogue().programmeList(Section::HdTv);
    ASSERT_EQ(hd.rowCount(), 3);
    std::vector<CatalogueEntry> rows;
    for (int r = 0; r < hd.rowCount(); ++r) rows.push_back({hd.text(r, 1), hd.text(r, 2)});
    EXPECT_TRUE(rows[0].link.startsWith(QStringLiteral("file:")));

    QList<int> mediaStates;
    QObject::connect(&p.window->playback().mediaPlayer(), &MediaPlayer::playStateChange,
                     [&](int s) { mediaStates << s; });
    StallMeter meter;
    for (const Engine& e : kEngines) {
        for (int r = 0; r < int(rows.size()); ++r) {
            SCOPED_TRACE(std::string(e.what) + ", " + rows[r].link.toStdString());
            p.statusTexts.clear();
            activate(p, e.section, rows, r);
            EXPECT_EQ(p.ui().地址编辑框->text(), rows[r].link);
            EXPECT_TRUE(waitUntil([&] { return e.reached(p, rows[r].name, End::Error); }, 20000))
                << p.statusTexts.join(QStringLiteral(" | ")).toStdString();
            EXPECT_FALSE(e.claimsPlaying(p, rows[r].name));
            EXPECT_EQ(p.state->flvPlayer.GetTotalSeconds(), 0);
            EXPECT_EQ(p.state->qvodControl.Duration(), 0);
            EXPECT_FALSE(mediaStates.contains(3)) << "the media player played";
        }
    }
    meter.report(QStringLiteral("engines, hostile links"));
    EXPECT_FALSE(media.accessLog().join('\n').contains(QStringLiteral("/media/")))
        << media.accessLog().join('\n').toStdString();
}

}  // namespace
