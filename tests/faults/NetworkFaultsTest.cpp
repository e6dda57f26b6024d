// Start-up downloads and catalogue pages against the demo site's fault modes
// and a stopped server: the program must not crash, the window must keep
// answering (the largest event-loop stall is measured and printed), and an
// error answer must never pass for the site's data.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <iostream>

#include "app/MainWindow.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueLoader.h"
#include "catalogue/ProgrammeList.h"
#include "services/SiteServices.h"
#include "services/VersionCheck.h"
#include "support/DemoSite.h"
#include "support/TestServices.h"

using namespace quorvi;
using quorvi::test::waitUntil;

namespace {

// The largest gap between two ticks of a 10 ms timer: how long the window's
// event loop could not answer.
class StallMeter {
  public:
    StallMeter() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { largest_ = std::max(largest_, clock_.restart()); });
        clock_.start();
        timer_.start();
    }
    qint64 largestMs() const { return largest_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 largest_ = 0;
};

// Generous for a shared, loaded machine; the figure printed is what matters.
constexpr qint64 kStallBoundMs = 2000;

// A loopback address where nothing listens: a port taken and released.
QString stoppedServer() {
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0)) return {};
    const quint16 port = s.serverPort();
    s.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

struct StartCase {
    const char* what;
    const char* basePath;  // appended to the site's address; empty: a stopped server
};

TEST(StartupFaults, DownloadsFailingEachWayLeaveTheWindowAnswering) {
    test::DemoSite site;
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    const StartCase cases[] = {
        {"slow answers", "/_fault/slow"},
        {"connection reset", "/_fault/reset"},
        {"truncated answers", "/_fault/truncate"},
        {"not found", "/_fault/notfound"},
        {"stopped server", ""},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestServices ts;
        ts.services.settings.siteBase =
            *c.basePath ? site.baseUrl() + QString::fromUtf8(c.basePath) : stoppedServer();
        ts.services.settings.httpConnectTimeoutMs = 2000;
        ts.services.settings.httpTotalTimeoutMs = 6000;
        GlobalState state;
        MainWindow w(ts.services, state);
        w.show();
        StallMeter meter;
        w.startUp();
        VersionCheck* check = w.siteServices().versionCheck();
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(waitUntil([&] { return check->isFinished(); }, 60000));
        std::cout << "[ stall ] start-up, " << c.what << ": " << meter.largestMs() << " ms\n";
        EXPECT_LT(meter.largestMs(), kStallBoundMs);
        // An error page is never shown as a version nor offered as an update.
        EXPECT_FALSE(w.ui().状态条1->partText(0).contains(QLatin1Char('<')));
        EXPECT_FALSE(w.ui().状态条1->partText(1).contains(QLatin1Char('<')));
        EXPECT_TRUE(ts.dialogs->messages().isEmpty());
    }
}

struct PageCase {
    const char* what;
    const char* path;
    int minRows;  // rows the list must reach (0: none required)
};

TEST(CatalogueFaults, HostileAndBrokenPagesFillOrEmptyTheListWithoutStalling) {
    test::DemoSite site;
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    const PageCase cases[] = {
        {"200,000 anchors", "/_fault/huge?anchors=200000", 200000},
        {"connection reset", "/_fault/reset/gaoqingtuijian.html", 0},
        {"truncated page", "/_fault/truncate/gaoqingtuijian.html", 0},
        {"not found", "/_fault/notfound", 0},
    };
    test::TestServices ts;
    ts.services.settings.siteBase = site.baseUrl();
    GlobalState state;
    MainWindow w(ts.services, state);
    w.show();
    CatalogueLoader& loader = w.catalogue().loader();
    const ProgrammeList& hd = w.catalogue().programmeList(Section::HdTv);
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        int walks = 0;
        auto connection = QObject::connect(&loader, &CatalogueLoader::enumerated,
                                           [&](Section s, int) { walks += s == Section::HdTv; });
        StallMeter meter;
        w.ui().地址编辑框->setText(site.url(QString::fromUtf8(c.path)));
        loader.loadCategory(Section::HdTv);
        EXPECT_TRUE(waitUntil([&] { return walks >= CatalogueLoader::kWalksPerLoad; }, 120000));
        // On a busy machine the page may still be arriving at the second walk:
        // list it again, one walk at a time, until it is all there.
        for (int again = 0; c.minRows > 0 && hd.rowCount() < c.minRows && again < 60; ++again) {
            QTest::qWait(2000);
            const int before = walks;
            loader.enumerate(Section::HdTv);
            ASSERT_TRUE(waitUntil([&] { return walks > before; }, 60000));
        }
        if (c.minRows > 0) {
            EXPECT_GE(hd.rowCount(), c.minRows);
        }
        std::cout << "[ stall ] catalogue, " << c.what << ": " << meter.largestMs() << " ms, "
                  << hd.rowCount() << " rows\n";
        EXPECT_LT(meter.largestMs(), kStallBoundMs);
        QObject::disconnect(connection);
    }
}

// Pages written to fool the catalogue: a 1 MB programme name, bytes that are
// no GBK text, and links to local files and to libmpv's own protocols.
TEST(CatalogueFaults, HostileAnchorsAreListedAsTextWithoutStalling) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray longName(1 << 20, 'x');
    const struct {
        const char* file;
        QByteArray body;
        int rows;
    } pages[] = {
        {"long.html",
         "<html><head><meta charset=\"utf-8\"></head><body><a href=\"http://127.0.0.1/a.flv\">" +
             longName + "</a><br><a href=\"http://127.0.0.1/b.flv\">b</a></body></html>",
         2},
        {"badgbk.html",
         QByteArray("<html><head><meta charset=\"gbk\"></head><body><a href=\"http://127.0.0.1/"
                    "c.flv\">\xff\xfe\x81\x20\xa1</a><a href=\"http://127.0.0.1/d.flv\">"
                    "\xd6\xd0\xce\xc4</a></body></html>"),
         2},
        {"schemes.html",
         "<html><body><a href=\"file:///etc/passwd\">f</a><a href=\"lavfi://sine\">l</a>"
         "<a href=\"edl://%10%/etc/passwd,0,1\">e</a></body></html>",
         3},
    };
    for (const auto& p : pages) {
        QFile f(dir.filePath(QString::fromLatin1(p.file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(p.body);
    }
    test::DemoSite site(dir.path());
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    test::TestServices ts;
    ts.services.settings.siteBase = site.baseUrl();
    GlobalState state;
    MainWindow w(ts.services, state);
    w.show();
    CatalogueLoader& loader = w.catalogue().loader();
    const ProgrammeList& hd = w.catalogue().programmeList(Section::HdTv);
    for (const auto& p : pages) {
        SCOPED_TRACE(p.file);
        int walks = 0;
        auto connection = QObject::connect(&loader, &CatalogueLoader::enumerated,
                                           [&](Section s, int) { walks += s == Section::HdTv; });
        StallMeter meter;
        w.ui().地址编辑框->setText(site.url(QLatin1Char('/') + QString::fromLatin1(p.file)));
        loader.loadCategory(Section::HdTv);
        EXPECT_TRUE(waitUntil([&] { return walks >= CatalogueLoader::kWalksPerLoad; }, 60000));
        for (int again = 0; hd.rowCount() < p.rows && again < 10; ++again) {
            const int before = walks;
            loader.enumerate(Section::HdTv);
            ASSERT_TRUE(waitUntil([&] { return walks > before; }, 30000));
        }
        EXPECT_EQ(hd.rowCount(), p.rows);
        std::cout << "[ stall ] hostile page " << p.file << ": " << meter.largestMs() << " ms\n";
        EXPECT_LT(meter.largestMs(), kStallBoundMs);
        QObject::disconnect(connection);
    }
}

}  // namespace
