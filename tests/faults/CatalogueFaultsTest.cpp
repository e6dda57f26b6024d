// Catalogue pages that are huge, broken or written to fool the catalogue: the
// list fills with what the page really holds (or stays short), the window
// keeps answering, and hostile names and links are only ever listed as text.

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "FaultSupport.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueLoader.h"
#include "catalogue/ProgrammeList.h"
#include "controls/browser/WebBrowser.h"
#include "support/DemoSite.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// Pages of a folder of their own: a 1 MB programme name, bytes that are no
// GBK text, and links to local files and to libmpv's own protocols.
struct HostilePages {
    HostilePages() {
        const QByteArray longName(1 << 20, 'x');
        write(
            "long.html",
            "<html><head><meta charset=\"utf-8\"></head><body><a href=\"http://127.0.0.1/a.flv\">" +
                longName + "</a><br><a href=\"http://127.0.0.1/b.flv\">b</a></body></html>");
        write("badgbk.html",
              "<html><head><meta charset=\"gbk\"></head><body><a href=\"http://127.0.0.1/"
              "c.flv\">\xff\xfe\x81\x20\xa1</a><a href=\"http://127.0.0.1/d.flv\">"
              "\xd6\xd0\xce\xc4</a></body></html>");
        write("schemes.html",
              "<html><body><a href=\"file:///etc/passwd\">f</a><a href=\"lavfi://sine\">l</a>"
              "<a href=\"edl://%10%/etc/passwd,0,1\">e</a></body></html>");
    }
    void write(const char* name, const QByteArray& body) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    QTemporaryDir dir;
};

TEST(CatalogueFaults, HugeBrokenAndHostilePagesFillTheListWithoutStalling) {
    DemoSite site(DemoSite::WithFaults);
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    HostilePages pages;
    DemoSite hostile(pages.dir.path());
    ASSERT_TRUE(hostile.isRunning()) << hostile.error().toStdString();
    const struct {
        const char* what;
        const DemoSite* site;
        const char* path;
        int rows;  // rows the list must hold in the end; -1: whatever came
    } cases[] = {
        {"200,000 anchors", &site, "/_fault/huge?anchors=200000", 200000},
        {"connection reset", &site, "/_fault/reset/gaoqingtuijian.html", -1},
        {"truncated page", &site, "/_fault/truncate/gaoqingtuijian.html", -1},
        {"not found", &site, "/_fault/notfound", -1},
        {"1 MB programme name", &hostile, "/long.html", 2},
        {"invalid GBK bytes", &hostile, "/badgbk.html", 2},
        {"file:, lavfi:// and edl:// links", &hostile, "/schemes.html", 3},
    };
    TestServices ts;
    ts.services.settings.siteBase = site.baseUrl();
    GlobalState state;
    MainWindow w(ts.services, state);
    w.show();
    CatalogueLoader& loader = w.catalogue().loader();
    const ProgrammeList& hd = w.catalogue().programmeList(Section::HdTv);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int walks = 0;
        bool loaded = false;
        auto connection = QObject::connect(&loader, &CatalogueLoader::enumerated,
                                           [&](Section s, int) { walks += s == Section::HdTv; });
        auto loading = QObject::connect(&w.catalogue().browser(), &WebBrowser::loadFinished,
                                        [&] { loaded = true; });
        StallMeter meter;
        w.ui().地址编辑框->setText(c.site->url(QString::fromUtf8(c.path)));
        loader.loadCategory(Section::HdTv);
        EXPECT_TRUE(waitUntil([&] { return walks >= CatalogueLoader::kWalksPerLoad; }, 120000));
        // On a busy machine the page may still be arriving at the second walk:
        // once it is all there, list it again.
        for (int again = 0; hd.rowCount() < c.rows && again < 3; ++again) {
            ASSERT_TRUE(waitUntil([&] { return loaded; }, 120000));
            const int before = walks;
            loader.enumerate(Section::HdTv);
            ASSERT_TRUE(waitUntil([&] { return walks > before; }, 60000));
        }
        if (c.rows >= 0) {
            EXPECT_EQ(hd.rowCount(), c.rows);
        }
        EXPECT_LT(meter.report(QStringLiteral("catalogue, %1: %2 rows")
                                   .arg(QString::fromUtf8(c.what))
                                   .arg(hd.rowCount())),
                  kStallBoundMs);
        QObject::disconnect(connection);
        QObject::disconnect(loading);
    }
}

}  // namespace
