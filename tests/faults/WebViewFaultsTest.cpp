// The web views against hostile pages: a page's scripts open no windows
// (only the user's clicks do, at most one a second), no view hands a link of
// an unknown scheme to another program, no page raises a box or gets a
// permission, the video site's queue of links is bounded, and Chromium's
// sandbox goes off only when asked.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

#include "FaultSupport.h"
#include "catalogue/Catalogue.h"
#include "controls/browser/PageGuards.h"
#include "controls/browser/WebBrowser.h"
#include "platform/WebEngineEnvironment.h"
#include "playback/MediaPlayer.h"
#include "playback/PlayerWindow.h"
#include "services/AdWindow.h"
#include "support/BuildPaths.h"
#include "support/DemoSite.h"
#include "videosite/LinkExtraction.h"
#include "videosite/VideoSiteWindow.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// What QDesktopServices would hand to another program for the made-up
// scheme "quorvitest".
class OutsideOpener : public QObject {
    Q_OBJECT
  public:
    OutsideOpener() { QDesktopServices::setUrlHandler(QStringLiteral("quorvitest"), this, "open"); }
    ~OutsideOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("quorvitest")); }
    QStringList opened;
  public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

// A link that covers the whole page, so a click anywhere follows it.
QByteArray wholePageLink(const QByteArray& href, const QByteArray& extra = {}) {
    return "<html><head><title>x</title></head><body style='margin:0'>"
           "<a id=l href='" +
           href + "' " + extra +
           " style='position:fixed;left:0;top:0;width:100%;height:100%;display:block'>"
           "link</a></body></html>";
}

// A page whose script, once the pointer rests on its link (no gesture),
// calls window.open a hundred times; its title counts the calls.
QByteArray openingLoop(const QByteArray& target, const QByteArray& link) {
    return "<html><head><title>0</title><script>"
           "var n = 0, t = 0;"
           "function loop() {"
           "  if (t) return;"
           "  t = setInterval(function () {"
           "    for (var i = 0; i < 10; i++) { window.open('" +
           target +
           "'); n++; }"
           "    document.title = String(n); if (n >= 100) clearInterval(t);"
           "  }, 5);"
           "}"
           "</script></head><body style='margin:0'>"
           "<a id=l href='" +
           link +
           "' target=_blank onmouseover='loop()' style='position:fixed;left:0;top:0;"
           "width:100%;height:100%;display:block'>link</a></body></html>";
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

bool loaded(QWebEnginePage* page, const QString& title = QStringLiteral("x")) {
    return waitUntil([&] { return !page->isLoading() && page->title() == title; }, 20000);
}

// A click of the user's own in the middle of `view`.
void userClick(QWebEngineView* view) {
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    const QPoint at(target->width() / 2, target->height() / 2);
    QTest::mouseMove(target, at);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
}

// Clicks the page until it `answered` (at most `ms`): a click that comes
// before the page's view takes input is lost, so the page is clicked again
// each second.
bool clickUntil(QWebEngineView* view, const std::function<bool()>& answered, int ms) {
    QElapsedTimer sinceClick;
    return waitUntil(
        [&] {
            if (answered()) return true;
            if (!sinceClick.isValid() || sinceClick.elapsed() > 1000) {
                userClick(view);
                sinceClick.start();
            }
            return false;
        },
        ms);
}

TEST(WebViewFaults, NewWindowsOnlyOnAUserGestureAtMostOneASecond) {
    qint64 now = 0;
    NewWindowGate gate([&] { return now; });
    const struct {
        qint64 at;
        bool userInitiated;
        bool admitted;
    } steps[] = {
        {0, false, false},     // a script: never
        {0, true, true},       // a click
        {10, true, false},     // the same second
        {999, true, false},    // still
        {1000, false, false},  // a script, a second later: still never
        {1000, true, true},    // a click a second later
        {5000, true, true},
    };
    for (const auto& s : steps) {
        now = s.at;
        EXPECT_EQ(gate.admit(s.userInitiated), s.admitted) << s.at << " " << s.userInitiated;
    }
}

TEST(WebViewFaults, TheAdvertsScriptsOpenNothingAndAClickOpensOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("guanggao2.asp"), openingLoop("/popup.html", "/zizhu.html"));
    DemoSite site(dir.path());
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    TestServices ts;
    ts.services.settings.siteBase = site.baseUrl();
    AdWindow w(ts.services);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.时钟1->stop();
    w.show();
    QWebEnginePage* page = w.超文本浏览框1->page();
    ASSERT_TRUE(loaded(page, QStringLiteral("0")));
    // The pointer on the advert: a hundred window.open calls from its script.
    QWidget* target = w.超文本浏览框1->focusProxy();
    ASSERT_NE(target, nullptr);
    QTest::mouseMove(target, QPoint(target->width() / 2, target->height() / 2));
    ASSERT_TRUE(loaded(page, QStringLiteral("100"))) << page->title().toStdString();
    EXPECT_EQ(ts.shell->opened, QStringList());
    userClick(w.超文本浏览框1);
    EXPECT_TRUE(waitUntil([&] { return !ts.shell->opened.isEmpty(); }, 10000));
    EXPECT_EQ(ts.shell->opened, QStringList{site.url("/zizhu.html")});
}

// A video link whose page calls window.open a hundred times, first of its
// own once the pointer rests on the link (no gesture), then in answer to the
// user's click.
QByteArray hoverLoopAndClickBurst(const QByteArray& link) {
    return "<html><head><title>x</title><script>"
           "var n = 0, t = 0;"
           "function loop() {"
           "  if (t) return;"
           "  t = setInterval(function () {"
           "    for (var i = 0; i < 10; i++) { window.open('" +
           link +
           "'); n++; }"
           "    document.title = String(n); if (n >= 100) clearInterval(t);"
           "  }, 5);"
           "}"
           "function burst() {"
           "  for (var i = 0; i < 100; i++) window.open('" +
           link +
           "');"
           "  document.title = 'burst';"
           "}"
           "</script></head><body style='margin:0'>"
           "<a id=l href='" +
           link +
           "' target=_blank onmouseover='loop()' onclick='burst()' style='position:fixed;left:0;"
           "top:0;width:100%;height:100%;display:block'>link</a></body></html>";
}

TEST(WebViewFaults, TheVideoSitesScriptsExtractNothingAndAClickPlaysOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The video page of the generated site: its player is news.flv.
    const char kVideoPage[] = "/v/v_show/id_XMTAwMTIzNDU2.html";
    DemoSite generated;
    ASSERT_TRUE(generated.isRunning()) << generated.error().toStdString();
    writeFile(dir.filePath("v/index.html"),
              hoverLoopAndClickBurst(generated.url(kVideoPage).toUtf8()));
    DemoSite site(dir.path());
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    PlayingWindow p(site.baseUrl());
    p.window->openVideoSite();
    VideoSiteWindow* viewer = p.window->videoSiteWindow();
    ASSERT_NE(viewer, nullptr);
    int finished = 0;
    QObject::connect(&viewer->extraction(), &LinkExtraction::finished, [&] { ++finished; });
    QWebEnginePage* page = viewer->超文本浏览框1->page();
    ASSERT_TRUE(loaded(page));
    QWidget* target = viewer->超文本浏览框1->focusProxy();
    ASSERT_NE(target, nullptr);

    // The pointer comes onto the link: the script's hundred calls extract nothing.
    QTest::mouseMove(target, QPoint(1, 1));
    QTest::mouseMove(target, QPoint(target->width() / 2, target->height() / 2));
    ASSERT_TRUE(loaded(page, QStringLiteral("100"))) << page->title().toStdString();
    waitUntil([&] { return finished > 0 || viewer->extraction().busy(); }, 500);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(viewer->extraction().busy());
    EXPECT_EQ(p.window->playerWindow(), nullptr);

    // The user's click: one video is extracted and played.
    userClick(viewer->超文本浏览框1);
    ASSERT_TRUE(waitUntil([&] { return page->title() == QStringLiteral("burst"); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return finished >= 1 && !viewer->extraction().busy(); }, 15000));
    // Whatever else the page asked for arrives with the click or not at all.
    waitUntil([&] { return finished > 1; }, 500);
    EXPECT_EQ(finished, 1);
    ASSERT_NE(p.window->playerWindow(), nullptr);
    EXPECT_EQ(p.window->playerWindow()->player().url(), generated.url("/media/hd/news.flv"));
    delete p.window->playerWindow();
    delete viewer;
}

// Runs `check` on each web view of the program, its page loaded from
// `site`: the advert, the statistics, the video site (then `afterVideoSite`
// on its window) and the hidden catalogue browser.
void inEveryView(
    const DemoSite& site,
    const std::function<void(QWebEngineView*, const char* what, bool videoSite)>& check,
    const std::function<void(VideoSiteWindow*)>& afterVideoSite = {}) {
    {
        TestServices ts;
        ts.services.settings.siteBase = site.baseUrl();
        AdWindow w(ts.services);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.时钟1->stop();
        w.show();
        check(w.超文本浏览框1, "advert", false);
    }
    {
        PlayingWindow p(site.baseUrl());
        // The statistics view is hidden in the design; shown here so it can be clicked.
        p.ui().画板1->setGeometry(0, 0, 400, 140);
        p.ui().画板1->show();
        check(p.ui().超文本浏览框1, "statistics", false);
        p.window->openVideoSite();
        VideoSiteWindow* viewer = p.window->videoSiteWindow();
        check(viewer->超文本浏览框1, "video site", true);
        if (afterVideoSite) afterVideoSite(viewer);
        delete viewer;
    }
    {
        QWidget host;
        host.resize(400, 300);
        WebBrowser browser;
        QWebEngineView* view = browser.showIn(&host);
        host.show();
        browser.navigate(site.url("/catalogue.html"));
        check(view, "catalogue browser", false);
    }
}

// Every web view: a click on a link of a scheme nobody here knows goes nowhere.
TEST(WebViewFaults, NoViewHandsAnUnknownSchemeToAnotherProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The page notes the click in its title before the browser follows the link.
    const QByteArray page =
        wholePageLink("quorvitest://run/this", "onclick=\"document.title='clicked'\"");
    for (const char* name : {"guanggao2.asp", "tongji.html", "v/index.html", "catalogue.html"})
        writeFile(dir.filePath(QString::fromLatin1(name)), page);
    DemoSite site(dir.path());
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    OutsideOpener outside;

    inEveryView(site, [&](QWebEngineView* view, const char* what, bool) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(loaded(view->page()));
        ASSERT_NE(view->page()->title(), QStringLiteral("clicked"));
        // The click reached the page, and the link was followed as far as the browser goes.
        ASSERT_TRUE(clickUntil(
            view, [&] { return view->page()->title() == QStringLiteral("clicked"); }, 10000))
            << "the click never reached the page";
        waitUntil([&] { return !outside.opened.isEmpty(); }, 1500);
        EXPECT_EQ(outside.opened, QStringList()) << what;
        outside.opened.clear();
    });
}

// Notes every dialog that shows up and closes it at once, so that a box
// cannot hold the test in its own event loop.
class BoxWatch {
  public:
    BoxWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QDialog*>(w);
                if (!box || !box->isVisible()) continue;
                seen << box->windowTitle();
                box->done(QDialog::Rejected);
            }
        });
        timer_.start(20);
    }
    QStringList seen;

  private:
    QTimer timer_;
};

// A page that at once calls alert, confirm and prompt and asks for
// notifications, the position, the camera and the microphone, noting each
// answer in its title; a click asks for full screen; it does not want to be
// left.
const QByteArray kAskingPage = R"HTML(<html><head><title>x</title><script>
var out = [], pending = 3;
function note(s) { out.push(s); if (--pending == 0) document.title = 'done ' + out.join(' '); }
alert('alert');
var said = ['confirm=' + confirm('confirm'), 'prompt=' + prompt('prompt', 'text')];
Notification.requestPermission().then(function (p) { note('notifications=' + p); });
if (navigator.geolocation)
  navigator.geolocation.getCurrentPosition(function () { note('position=yes'); },
                                           function () { note('position=no'); });
else note('position=no');
if (navigator.mediaDevices)
  navigator.mediaDevices.getUserMedia({video: true, audio: true}).then(
      function () { note('camera=yes'); }, function () { note('camera=no'); });
else note('camera=no');
out = out.concat(said);
window.onbeforeunload = function (e) { e.preventDefault(); e.returnValue = 'stay'; return 'stay'; };
</script></head><body style='margin:0' onclick="document.documentElement.requestFullscreen().then(
  function () { document.title = 'full screen'; }, function () { document.title = 'no full screen'; })">
<div style='position:fixed;left:0;top:0;width:100%;height:100%'>page</div></body></html>)HTML";

// Every web view: a page's alert, confirm, prompt and beforeunload raise no
// box, and its permission requests are refused without one; only the video
// site's player goes full screen.
TEST(WebViewFaults, NoPageRaisesABoxOrGetsAPermission) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"guanggao2.asp", "tongji.html", "v/index.html", "catalogue.html"})
        writeFile(dir.filePath(QString::fromLatin1(name)), kAskingPage);
    writeFile(dir.filePath("left.html"), "<html><head><title>left</title></head></html>");
    DemoSite site(dir.path());
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    const QString answered =
        QStringLiteral("done confirm=false prompt=null notifications=denied position=no camera=no");

    const auto askIn = [&](QWebEngineView* view, const char* what, bool fullScreen) {
        SCOPED_TRACE(what);
        BoxWatch boxes;
        QWebEnginePage* page = view->page();
        // The script went on past every box and every request was answered.
        ASSERT_TRUE(
            waitUntil([&] { return page->title().startsWith(QLatin1String("done")); }, 20000))
            << "the page's requests were never answered: " << page->title().toStdString();
        QStringList got = page->title().split(u' ');
        std::sort(got.begin() + 1, got.end());
        QStringList want = answered.split(u' ');
        std::sort(want.begin() + 1, want.end());
        EXPECT_EQ(got, want);
        // A click asks for full screen (and lets the page ask to stay).
        const QString screen =
            fullScreen ? QStringLiteral("full screen") : QStringLiteral("no full screen");
        EXPECT_TRUE(clickUntil(
            view, [&] { return page->title() == screen; }, 10000))
            << page->title().toStdString();
        if (fullScreen) {
            // The window went full screen, the page filling it.
            EXPECT_TRUE(waitUntil(
                [&] {
                    return view->window()->isFullScreen() &&
                           view->geometry() == view->window()->rect();
                },
                5000))
                << view->window()->isFullScreen();
        }
        // Leaving the page: it goes, without a box.
        view->load(site.url("/left.html"));
        EXPECT_TRUE(loaded(page, QStringLiteral("left"))) << page->title().toStdString();
        EXPECT_EQ(boxes.seen, QStringList());
    };
    inEveryView(site, askIn, [](VideoSiteWindow* viewer) {
        // Leaving the page left full screen too.
        EXPECT_TRUE(waitUntil([&] { return !viewer->isFullScreen(); }, 10000));
    });
}

TEST(WebViewFaults, TheVideoSitesQueueIsBoundedAndDropsDuplicates) {
    TestServices ts;
    const QString down = stoppedServer();
    int finished = 0, handOvers = 0;
    LinkExtraction extraction(*ts.services.http, QStringLiteral("<hehe>"),
                              {[&](const QString&, const QString&) { ++handOvers; }, {}});
    QObject::connect(&extraction, &LinkExtraction::finished, [&] { ++finished; });
    const QString same = down + QStringLiteral("/v/v_show/id_XMsame.html");
    int accepted = 0;
    for (int i = 0; i < 100; ++i) accepted += extraction.request(same) ? 1 : 0;
    EXPECT_EQ(accepted, 1);
    for (int i = 0; i < 1000; ++i)
        accepted += extraction.request(down + QStringLiteral("/page%1.html").arg(i)) ? 1 : 0;
    EXPECT_EQ(accepted, 1 + int(LinkExtraction::kMaxPending));
    ASSERT_TRUE(waitUntil([&] { return !extraction.busy(); }, 30000));
    EXPECT_EQ(finished, accepted);
    // The queue drained: a new link is taken again, and so is the first one.
    EXPECT_TRUE(extraction.request(same));
    ASSERT_TRUE(waitUntil([&] { return !extraction.busy(); }, 10000));
    EXPECT_EQ(finished, accepted + 1);
}

TEST(WebViewFaults, TheSandboxGoesOffOnlyWhenAsked) {
    const QStringList plain = {QStringLiteral("quorvi")};
    const QStringList option = {QStringLiteral("quorvi"), QStringLiteral("--no-sandbox")};
    const struct {
        const char* what;
        QStringList args;
        QByteArray variable, flags;
        bool root;
        SandboxChoice expected;   // {off, refused}
        QByteArray qtVariable{};  // QTWEBENGINE_DISABLE_SANDBOX
    } cases[] = {
        {"user, nothing asked", plain, {}, {}, false, {false, false}},
        {"user, option", option, {}, {}, false, {true, false}},
        {"root, nothing asked", plain, {}, {}, true, {false, true}},
        {"root, option", option, {}, {}, true, {true, false}},
        {"root, QUORVI_NO_SANDBOX=1", plain, "1", {}, true, {true, false}},
        {"root, QUORVI_NO_SANDBOX=0", plain, "0", {}, true, {false, true}},
        {"root, Chromium flags", plain, {}, "--disable-gpu --no-sandbox", true, {true, false}},
        {"root, a flag that only looks alike", plain, {}, "--no-sandboxing", true, {false, true}},
        {"root, the option as a value of the program name",
         {"--no-sandbox"},
         {},
         {},
         true,
         {false, true}},
        {"user, Chromium flags", plain, {}, "--no-sandbox", false, {true, false}},
        // Qt's own switch turns the sandbox off whatever the program does:
        // it counts as asking.
        {"root, QTWEBENGINE_DISABLE_SANDBOX=1", plain, {}, {}, true, {true, false}, "1"},
        {"user, QTWEBENGINE_DISABLE_SANDBOX=1", plain, {}, {}, false, {true, false}, "1"},
        {"root, QTWEBENGINE_DISABLE_SANDBOX=0", plain, {}, {}, true, {false, true}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SandboxChoice got = chooseSandbox(c.args, c.variable, c.flags, c.root, c.qtVariable);
        EXPECT_EQ(got.off, c.expected.off);
        EXPECT_EQ(got.refused, c.expected.refused);
    }
}

// The program itself, started as root (as CI runs) without asking: it ends
// at once and says why. Run as a user, the sandbox is simply on.
TEST(WebViewFaults, StartedAsRootWithoutAskingTheProgramEndsAndSaysWhy) {
    if (::geteuid() != 0) {
        // Not root: nothing to refuse, the sandbox simply stays on (the table above).
        std::cout << "[ note ] not root: the refusal is shown by the choice table only\n";
        return;
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUORVI_NO_SANDBOX"));
    env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QTemporaryDir config;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    program.setProcessEnvironment(env);
    program.start(binDir() + QStringLiteral("/quorvi"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool ended = program.waitForFinished(20000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the program kept running as root with its sandbox off";
    EXPECT_EQ(program.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(err, QString::fromLatin1(kSandboxRefusal));
    EXPECT_TRUE(err.contains(QStringLiteral("--no-sandbox")) &&
                err.contains(QStringLiteral("QUORVI_NO_SANDBOX=1")) &&
                err.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1")) &&
                err.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")));
}

}  // namespace

#include "WebViewFaultsTest.moc"
