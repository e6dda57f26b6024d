// The viewer against the demo site with a real web view: messages, new-window
// links of every kind, the hand-over and the minimising.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/MainWindow.h"
#include "platform/ui/PartsStatusBar.h"
#include "platform/ui/SizeLimiter.h"
#include "playback/MediaPlayer.h"
#include "support/DemoSite.h"
#include "support/TestServices.h"
#include "videosite/VideoSiteWindow.h"

namespace quorvi {
namespace {

// One call to the hand-over callback: the address and title it received.
struct HandOver {
    QString address;
    QString title;
};

// The viewer on the demo site's video pages, its hand-overs recorded.
class VideoSiteFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
        ts.services.settings.videoSiteHome =
            QStringLiteral("127.0.0.1:%1/v/index.html").arg(site.port());
        // The window is held through a QPointer, so if it is already gone by TearDown, data() is
        // null and the delete does nothing.
        w = new VideoSiteWindow(ts.services, [this](const QString& address, const QString& title) {
            handOvers.push_back({address, title});
        });
        QObject::connect(w->超文本浏览框1, &QWebEngineView::loadFinished,
                         [this](bool ok) { loaded = ok; });
        QObject::connect(&w->extraction(), &LinkExtraction::finished, [this] { ++finished; });
        w->show();
        ASSERT_TRUE(test::waitUntil([this] { return loaded; }, 30000));
        ASSERT_TRUE(test::waitUntil(
            [this] { return w->状态条1->partText(2) == QStringLiteral("准备就绪"); }, 5000));
    }
    void TearDown() override { delete w.data(); }

    // Puts the pointer over the link whose text is `text` and clicks it there.
    void clickLink(const QString& text) {
        // Scrolls the link into view and asks the page for its centre in view coordinates. A null
        // result becomes an empty map, which fails the assert for an unknown link text.
        QVariant rect;
        bool answered = false;
        w->超文本浏览框1->page()->runJavaScript(
            QStringLiteral("(function(){for (const a of document.links) if (a.innerText === %1) {"
                           "a.scrollIntoView(); const r = a.getBoundingClientRect();"
                           "return {x: r.left + r.width / 2, y: r.top + r.height / 2}; }"
                           "return null;})()")
                .arg(QStringLiteral("'") + text + QStringLiteral("'")),
            [&](const QVariant& v) {
                rect = v;
                answered = true;
            });
        ASSERT_TRUE(test::waitUntil([&] { return answered; }, 5000));
        const QVariantMap at = rect.toMap();
        ASSERT_FALSE(at.isEmpty()) << text.toStdString();
        const QPoint point(at.value("x").toInt(), at.value("y").toInt());
        // Mouse events go to the focus proxy, the widget that takes input for the web view.
        QWidget* target = w->超文本浏览框1->focusProxy();
        ASSERT_NE(target, nullptr);
        QTest::mouseMove(target, point);
        // A non-empty hover status confirms that the pointer is on a link before the click.
        ASSERT_TRUE(test::waitUntil([&] { return !w->statusText().isEmpty(); }, 5000))
            << text.toStdString();
        // The status bar shows the hovered link as the browser gives it.
        EXPECT_EQ(w->状态条1->partText(2), w->statusText());
        // The viewer follows at most one new window a second: the last one
        // was followed before its extraction ended.
        test::waitUntil(
            [&] { return !lastDone.isValid() || lastDone.elapsed() > NewWindowGate::kSpacingMs; },
            2 * NewWindowGate::kSpacingMs);
        // The click is made at the same point that was hovered.
        QTest::mouseClick(target, Qt::LeftButton, {}, point);
    }
    // Started when an extraction ends and invalid until the first one, so the first click is not
    // delayed.
    QElapsedTimer lastDone;

    // The finished count grows across the whole test, so callers pass a running total. lastDone
    // restarts even on a timeout, so the next click still keeps the spacing.
    bool extractionOver(int count) {
        const bool over = test::waitUntil([&] { return finished >= count; }, 15000);
        lastDone.start();
        return over;
    }

    test::DemoSite site;
    test::TestServices ts;
    QPointer<VideoSiteWindow> w;
    std::vector<HandOver> handOvers;
    bool loaded = false;
    int finished = 0;
};

// The window is 868 × 575 and the browser 873 × 555. After a resize to 990 × 660 the browser grows
// by the same 122 and 85, to 995 × 640.
TEST_F(VideoSiteFixture, OpensTheHomePageInADesignedWindow) {
    EXPECT_EQ(w->windowTitle(),
              QStringLiteral("QUORVI网络电影电视-优酷视频|解除播放窗口无法随意拉动大小"));
    EXPECT_EQ(w->size(), QSize(878 - 10, 615 - 40));
    EXPECT_EQ(w->超文本浏览框1->geometry(), QRect(0, 0, 873, 555));
    EXPECT_TRUE(w->超文本浏览框1->isVisible());
    EXPECT_EQ(w->超文本浏览框1->url(), QUrl(site.url("/v/index.html")));
    ASSERT_NE(SizeLimiter::of(w), nullptr);
    EXPECT_EQ(SizeLimiter::of(w)->minWidth(), 650);
    EXPECT_EQ(SizeLimiter::of(w)->minHeight(), 400);
    EXPECT_EQ(SizeLimiter::of(w)->maxWidth(), 0);
    EXPECT_EQ(w->状态条1->partCount(), 3);
    EXPECT_EQ(w->状态条1->partGeometry(0).width(), 220);
    EXPECT_EQ(w->状态条1->partGeometry(1).width(), 50);
    EXPECT_EQ(w->状态条1->partText(0), kVideoSiteUserGroup);
    EXPECT_EQ(w->状态条1->partText(1), QStringLiteral("状态："));

    w->resize(1000 - 10, 700 - 40);
    EXPECT_EQ(w->超文本浏览框1->geometry(), QRect(0, 0, 995, 640));
}

// The status part's text is recorded at every progress and loading change. Both the redirect text
// quoting the target and the 100 % text must appear, and the final text must be the ready one.
TEST_F(VideoSiteFixture, NavigationShowsWhereItGoesHowFarAndWhenReady) {
    QStringList messages;
    // The status bar's label for the messages: every text it is given.
    QObject::connect(w->超文本浏览框1->page(), &QWebEnginePage::loadProgress,
                     [&] { messages << w->状态条1->partText(2); });
    QObject::connect(w->超文本浏览框1->page(), &QWebEnginePage::loadingChanged,
                     [&] { messages << w->状态条1->partText(2); });
    loaded = false;
    const QString target = site.url("/v/play/noflash.html");
    w->超文本浏览框1->load(QUrl(target));
    ASSERT_TRUE(test::waitUntil([this] { return loaded; }, 20000));
    EXPECT_TRUE(messages.contains(QStringLiteral("正在转向 “") + target + QStringLiteral("”")))
        << messages.join('|').toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("已经载入 100 %")))
        << messages.join('|').toStdString();
    EXPECT_EQ(w->状态条1->partText(2), QStringLiteral("准备就绪"));
}

// A load that fails ends as ready too (the viewer shows the error page), not
// with the last progress text.
TEST_F(VideoSiteFixture, AFailedLoadEndsReadyToo) {
    struct Case {
        const char* what;
        QString address;
    };
    const Case cases[] = {
        {"nothing listens", QStringLiteral("http://127.0.0.1:9/v/index.html")},
        {"not found", site.url("/v/no-such-page.html")},
    };
    // Each case connects its own flag and disconnects it once the load has finished, so the lambda
    // does not outlive the local flag it captures.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool finished = false;
        const auto connection = QObject::connect(
            w->超文本浏览框1->page(), &QWebEnginePage::loadFinished, [&] { finished = true; });
        w->超文本浏览框1->load(QUrl(c.address));
        ASSERT_TRUE(test::waitUntil([&] { return finished; }, 20000));
        QObject::disconnect(connection);
        EXPECT_TRUE(test::waitUntil(
            [&] { return w->状态条1->partText(2) == QStringLiteral("准备就绪"); }, 2000))
            << w->状态条1->partText(2).toStdString();
    }
}

// showNormal undoes the minimising of the case before it. Cases with nothing to hand over still
// end their extraction, so count goes up for every case.
TEST_F(VideoSiteFixture, ClickedLinksPlayInThePlayerWindowNotInANewBrowserWindow) {
    const QString media = site.url("/media/hd/");
    const struct {
        const char* text;
        QString address;  // empty: nothing handed over
        bool minimised;
    } cases[] = {
        {"城市夜景延时摄影", media + "news.flv", false},
        {"山间溪流", media + "drama.flv", true},
        {"私享：山间溪流", media + "drama.flv", true},
        {"私享：海边日出", media + "world.flv", true},
        {"私享：精彩进球", media + "sport.flv", true},
        {"私享：暂停分享", {}, false},
        {"无法播放的视频", {}, false},
    };
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        handOvers.clear();
        w->showNormal();
        clickLink(QString::fromUtf8(c.text));
        ASSERT_TRUE(extractionOver(++count));
        if (c.address.isEmpty()) {
            EXPECT_TRUE(handOvers.empty());
        } else {
            ASSERT_EQ(handOvers.size(), 1u);
            EXPECT_EQ(handOvers[0].address, c.address);
        }
        // Only some cases minimise. Video pages and links that stop do not.
        EXPECT_EQ(w->isMinimized(), c.minimised);
        // The viewer stays on its listing.
        EXPECT_EQ(w->超文本浏览框1->url(), QUrl(site.url("/v/index.html")));
        // The pointer leaves the link: the status text goes with it.
        QTest::mouseMove(w->超文本浏览框1->focusProxy(), QPoint(700, 500));
        EXPECT_TRUE(test::waitUntil([&] { return w->statusText().isEmpty(); }, 5000));
    }
}

// The main window's viewer hands a clicked video to its player window, which
// plays it (libmpv on the demo site's media).
TEST(VideoSitePlaybackTest, AClickedVideoPlaysInThePlayerWindow) {
    // Besides the viewer's home, the demo site's base address is also set on the services.
    test::DemoSite site;
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    test::TestServices ts;
    ts.services.settings.siteBase = site.baseUrl();
    ts.services.settings.videoSiteHome =
        QStringLiteral("127.0.0.1:%1/v/index.html").arg(site.port());
    GlobalState state;
    MainWindow main(ts.services, state);
    main.openVideoSite();
    VideoSiteWindow* w = main.videoSiteWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(test::waitUntil(
        [&] { return w->状态条1->partText(2) == QStringLiteral("准备就绪"); }, 30000));
    w->extraction().request(site.url("/v/v_show/id_XMTAwMTIzNDU2.html"));
    ASSERT_TRUE(test::waitUntil([&] { return main.playerWindow() != nullptr; }, 15000));
    PlayerWindow* player = main.playerWindow();
    EXPECT_EQ(player->windowTitle(), QStringLiteral("城市夜景延时摄影 - 乐看视频"));
    // Waits up to 20 s for the player's state to reach 3.
    EXPECT_TRUE(test::waitUntil([&] { return player->player().playState() == 3; }, 20000));
    // A second video reuses the open window.
    w->extraction().request(site.url("/v/v_show/id_XMTAwMjM0NTY3.html"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return player->windowTitle() == QStringLiteral("足球精彩进球集锦 - 乐看视频"); },
        15000));
    // The second video is shown by the same window object. Video pages do not minimise the viewer.
    EXPECT_EQ(main.playerWindow(), player);
    EXPECT_FALSE(w->isMinimized());
    // The player and the viewer are deleted here, before main goes out of scope.
    delete player;
    delete w;
}

}  // namespace
}  // namespace quorvi
