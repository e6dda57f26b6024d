// Outside texts are bounded per use before they are decoded or shown: the
// start-up files, compressed answers by what they inflate to, video-site
// pages, programme names in the catalogue, captions and status texts.

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <QWebEnginePage>
#include <map>
#include <optional>

#include "FaultSupport.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueLoader.h"
#include "catalogue/ProgrammeList.h"
#include "controls/browser/WebBrowser.h"
#include "platform/Charset.h"
#include "platform/ui/PartsStatusBar.h"
#include "playback/ProgrammeActivation.h"
#include "services/SiteServices.h"
#include "services/VersionCheck.h"
#include "support/DemoSite.h"
#include "videosite/LinkExtraction.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// Answers each path with a whole response given here, headers and all.
class CannedServer {
  public:
    CannedServer() {
        // Port 0 lets the system pick a free port, which base() reads back, so several servers can
        // run side by side; each accepted socket gets one canned reply and is then closed.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    // readyRead may fire more than once for one request: later reads are drained
                    // and ignored, so a connection gets a single response.
                    if (s->property("answered").toBool()) return;
                    s->setProperty("answered", true);
                    // The request line reads "GET /path HTTP/1.1": element 1 is the path,
                    // percent-decoded so that a request for "/最新.txt" matches its key in
                    // `answers`.
                    const QList<QByteArray> line = request.left(request.indexOf('\r')).split(' ');
                    const QString path =
                        line.size() > 1 ? QUrl::fromPercentEncoding(line[1]) : QString();
                    const auto it = answers.find(path);
                    // Any path without an answer gets an empty 404.
                    s->write(it != answers.end() ? it->second
                                                 : QByteArray("HTTP/1.1 404 Not Found\r\n"
                                                              "Content-Length: 0\r\n\r\n"));
                    s->disconnectFromHost();
                });
                // Each socket deletes itself once the peer has gone, so the server owns nothing
                // past the connection.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    // `body` as is, or compressed (zlib, "Content-Encoding: deflate").
    void answer(const QString& path, const QByteArray& body, bool deflated = false) {
        // qCompress puts a 4-byte length in front of the zlib stream; mid(4) drops it, leaving the
        // zlib data that "Content-Encoding: deflate" carries.
        const QByteArray wire = deflated ? qCompress(body, 9).mid(4) : body;
        answers[path] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" +
                        QByteArray(deflated ? "Content-Encoding: deflate\r\n" : "") +
                        "Content-Length: " + QByteArray::number(wire.size()) +
                        "\r\nConnection: close\r\n\r\n" + wire;
    }
    // Maps each decoded path to the whole response bytes, status line and headers included.
    std::map<QString, QByteArray> answers;

  private:
    QTcpServer server_;
};

// The version files answered by a canned server; the changelog as each case
// gives it, the other three plain.
TEST(TextLimitFaults, StartupFilesOverTheirBoundAreRefusedBeforeDecoding) {
    // In GBK this line is 15 bytes: "V1.8 " is 5, the four Chinese characters 2 each, then CR LF.
    const QByteArray line = gbkFromText(QStringLiteral("V1.8 新增节目\r\n"));
    const struct {
        const char* what;
        QByteArray body;
        bool deflated;
        bool shown;
    } cases[] = {
        {"60 KiB changelog", line.repeated(60 * 1024 / line.size()), false, true},
        {"1 MiB changelog", line.repeated(1024 * 1024 / line.size()), false, false},
        {"8 KiB of deflate inflating to 16 MiB", QByteArray(16 << 20, 'A'), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CannedServer server;
        // The other three files are answered plainly, so only the changelog differs between cases.
        server.answer(QStringLiteral("/最新.txt"), "1.7");
        server.answer(QStringLiteral("/17版本.txt"), "1.7");
        server.answer(QStringLiteral("/公告.txt"), gbkFromText(QStringLiteral("公告")));
        server.answer(QStringLiteral("/更新日志.txt"), c.body, c.deflated);
        TestServices ts;
        ts.services.settings.siteBase = server.base();
        GlobalState state;
        MainWindow w(ts.services, state);
        w.startUp();
        VersionCheck* check = w.siteServices().versionCheck();
        // The check finishes in every case, refused changelog or not.
        ASSERT_TRUE(waitUntil([&] { return check->isFinished(); }, 30000));
        // The notice reaches status part 3 even when the changelog beside it is refused.
        EXPECT_EQ(w.ui().状态条1->partText(3), QStringLiteral("公告"));
        const QString log = w.ui().日志标签->text();
        // A changelog within its bound is shown decoded from GBK; one over it leaves the label
        // empty.
        if (c.shown)
            EXPECT_EQ(log, textFromGbk(c.body));
        else
            EXPECT_EQ(log.size(), 0);
    }
}

// A video page far larger than any is refused: nothing of it is handed over.
TEST(TextLimitFaults, OversizedVideoPagesAreRefused) {
    const QByteArray embed =
        "<input value='<embed src=\"http://127.0.0.1:9/film.flv\" quality=high'>";
    CannedServer server;
    server.answer(QStringLiteral("/v_show/id_XMsmall.html"), "<title>小</title>" + embed);
    server.answer(QStringLiteral("/v_show/id_XMhuge.html"),
                  "<title>大</title>" + embed + QByteArray(9 << 20, ' '));
    server.answer(QStringLiteral("/v_show/id_XMbomb.html"),
                  "<title>炸</title>" + embed + QByteArray(64 << 20, ' '), true);
    TestServices ts;
    QStringList handOvers;
    int finished = 0;
    LinkExtraction extraction(
        *ts.services.http, QStringLiteral("<hehe>"),
        {[&](const QString& address, const QString&) { handOvers << address; }, [] {}});
    QObject::connect(&extraction, &LinkExtraction::finished, [&] { ++finished; });
    for (const char* page : {"small", "huge", "bomb"})
        extraction.request(server.base() + QStringLiteral("/v_show/id_XM%1.html").arg(page));
    // Three finished signals, one per request, before the hand-overs are compared in the order
    // they were requested.
    ASSERT_TRUE(waitUntil([&] { return finished == 3; }, 30000));
    EXPECT_EQ(handOvers,
              (QStringList{QStringLiteral("http://127.0.0.1:9/film.flv"), QString(), QString()}));
}

// A programme name of 1 MB: the anchor walk hands back its first 4,096
// characters, and the caption and the status texts show 256 of them.
TEST(TextLimitFaults, LongProgrammeNamesAreCutForListsCaptionsAndStatusTexts) {
    QTemporaryDir dir;
    {
        QFile page(dir.filePath(QStringLiteral("long.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        // 1 << 20 is 1,048,576 characters of anchor text.
        page.write("<html><head><meta charset=\"utf-8\"></head><body><a href=\"/x.flv\">" +
                   QByteArray(1 << 20, 'x') + "</a></body></html>");
    }
    DemoSite pages(dir.path());
    ASSERT_TRUE(pages.isRunning()) << pages.error().toStdString();
    PlayingWindow p(pages.baseUrl());
    CatalogueLoader& loader = p.window->catalogue().loader();
    int walks = 0;
    bool loaded = false;
    QObject::connect(&loader, &CatalogueLoader::enumerated,
                     [&](Section s, int) { walks += s == Section::HdTv; });
    QObject::connect(&p.window->catalogue().browser(), &WebBrowser::loadFinished,
                     [&] { loaded = true; });
    p.ui().地址编辑框->setText(pages.url(QStringLiteral("/long.html")));
    loader.loadCategory(Section::HdTv);
    ASSERT_TRUE(waitUntil([&] { return walks >= CatalogueLoader::kWalksPerLoad; }, 60000));
    const ProgrammeList& hd = p.window->catalogue().programmeList(Section::HdTv);
    // On a busy machine the page may still be arriving at the second walk:
    // once it is all there, list it again.
    if (hd.rowCount() < 1) {
        ASSERT_TRUE(waitUntil([&] { return loaded; }, 60000));
        // Counting from here waits for exactly one walk more.
        const int before = walks;
        loader.enumerate(Section::HdTv);
        ASSERT_TRUE(waitUntil([&] { return walks > before; }, 60000));
    }
    ASSERT_EQ(hd.rowCount(), 1);
    // Column 1 holds the name, cut to the walk's 4,096 characters.
    EXPECT_EQ(hd.text(0, 1), QString(4096, QLatin1Char('x')));

    QTreeView* view = hd.view();
    view->show();
    // Lets the shown view lay itself out before visualRect is read.
    QCoreApplication::processEvents();
    const QRect r = view->visualRect(view->model()->index(0, 1));
    // The click selects the row and the double click activates the programme.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
    // The caption is kPlayingCaption followed by the first 256 characters of the name.
    EXPECT_EQ(p.window->windowTitle(), kPlayingCaption + QString(256, QLatin1Char('x')));
    ASSERT_TRUE(p.sawStatus([](const QString& t) { return t.contains(QLatin1Char('x')); }, 10000));
    for (const QString& t : p.statusTexts)
        EXPECT_LE(t.size(), 256 + 16) << t.left(40).toStdString();
}

// The walk's bounds are counted inside the page, shown here with small ones
// on a page of four anchors; the program's own are half a million anchors,
// names of 4,096 characters and links of 65,536.
TEST(TextLimitFaults, TheAnchorWalkIsBoundedInsideThePage) {
    // Default-constructed limits are the program's own.
    const AnchorWalkLimits own;
    EXPECT_EQ(own.anchors, 500000);
    EXPECT_EQ(own.nameLength, 4096);
    EXPECT_EQ(own.linkLength, 65536);
    QTemporaryDir dir;
    {
        QFile page(dir.filePath(QStringLiteral("four.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(
            "<html><head><meta charset=\"utf-8\"><title>x</title></head><body>"
            "<a href=\"/0123456789\">第一个节目名</a><a href=\"/1\">第二个节目名</a>"
            "<a href=\"/2\">第三个节目名</a><a href=\"/3\">第四个节目名</a>"
            "</body></html>");
    }
    DemoSite pages(dir.path());
    ASSERT_TRUE(pages.isRunning()) << pages.error().toStdString();
    WebBrowser browser;
    browser.navigate(pages.url(QStringLiteral("/four.html")));
    ASSERT_TRUE(waitUntil(
        [&] { return !browser.page()->isLoading() && browser.page()->title() == "x"; }, 30000));
    // The first anchor's "/0123456789" as an absolute address; the "links of 12" case expects only
    // its first 12 characters.
    const QString link = pages.url(QStringLiteral("/0123456789"));
    const struct {
        const char* what;
        AnchorWalkLimits limits;
        size_t anchors;
        QString name;  // of the first anchor
        QString link;
    } cases[] = {
        {"the program's own", own, 4, QStringLiteral("第一个节目名"), link},
        {"three anchors", {3, 4096, 65536}, 3, QStringLiteral("第一个节目名"), link},
        {"names of 3", {500000, 3, 65536}, 4, QStringLiteral("第一个"), link},
        {"links of 12", {500000, 4096, 12}, 4, QStringLiteral("第一个节目名"), link.left(12)},
        {"nothing", {0, 0, 0}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case walks the same loaded page again, with new limits set first.
        browser.setWalkLimits(c.limits);
        std::optional<Anchors> walked;
        // The walk answers later: the optional turns set once its result arrives.
        browser.walkAnchors(&browser, [&](Anchors a) { walked = std::move(a); });
        ASSERT_TRUE(waitUntil([&] { return walked.has_value(); }, 30000));
        ASSERT_EQ(walked->size(), c.anchors);
        if (c.anchors == 0) continue;
        EXPECT_EQ(walked->front().text, c.name);
        EXPECT_EQ(walked->front().href, c.link);
        // The first anchors of the page, in its order.
        EXPECT_EQ(walked->back().text.left(3),
                  c.anchors == 3 ? QStringLiteral("第三个") : QStringLiteral("第四个"));
    }
}

}  // namespace
