// Category loading in the real main window: the hidden browser loads pages
// from a local server, the programme lists fill from its document.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QListWidget>
#include <QTest>
#include <QTreeView>

#include "PageServer.h"
#include "app/MainWindow.h"
#include "app/SectionButtons.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueLoader.h"
#include "catalogue/ProgrammeList.h"
#include "controls/browser/WebBrowser.h"
#include "support/TestServices.h"

using namespace quorvi;
using quorvi::test::anchorPage;
using quorvi::test::PageServer;
using quorvi::test::waitUntil;

namespace {

// The fixture serves two category pages from a local PageServer and points siteBase at the server
// before MainWindow is built, since the window is built from ts.services. It counts the loader's
// enumerated signals per section in walks. The window is declared last, so it is destroyed first,
// before the state, services and server it uses.
class CategoryLoad : public ::testing::Test {
  protected:
    CategoryLoad() {
        server.putHtml("/gaoqingtuijian.html",
                       anchorPage({{QStringLiteral("CCTV-1 综合"), "http://media.invalid/1.flv"},
                                   {QStringLiteral("湖南卫视"), "http://media.invalid/2.flv"},
                                   {QStringLiteral("东方卫视"), "http://media.invalid/3.flv"}}));
        server.putHtml("/mmszhejiang.html", anchorPage({{"ZJTV", "mms://media.invalid/zj"}}));
        ts.services.settings.siteBase = server.base();
        window = std::make_unique<MainWindow>(ts.services, state);
        connect();
    }

    void connect() {
        // Each enumerated signal counts one walk for its section, using sectionIndex as the index
        // into the three-slot array.
        QObject::connect(&loader(), &CatalogueLoader::enumerated,
                         [this](Section s, int) { ++walks[static_cast<size_t>(sectionIndex(s))]; });
    }

    const MainUi& ui() const { return window->ui(); }
    Catalogue& catalogue() { return window->catalogue(); }
    CatalogueLoader& loader() { return catalogue().loader(); }
    WebBrowser& browser() { return catalogue().browser(); }
    ProgrammeList& list(Section s) { return catalogue().programmeList(s); }
    int walksOf(Section s) const { return walks[static_cast<size_t>(sectionIndex(s))]; }

    // This waits for at least `count` walks, so extra walks do not make it fail.
    bool waitForWalks(Section s, int count, int timeoutMs = 15000) {
        return waitUntil([&] { return walksOf(s) >= count; }, timeoutMs);
    }
    bool waitForLoaded(const QString& path, int timeoutMs = 15000) {
        bool done = false;
        // The lambda captures the local `done`, so the connection is removed before return;
        // otherwise a later loadFinished would write to a dead stack variable.
        auto c = QObject::connect(&browser(), &WebBrowser::loadFinished, [&] { done = true; });
        const bool ok = waitUntil(
            [&] { return done && browser().address() == QUrl(server.url(path)); }, timeoutMs);
        QObject::disconnect(c);
        return ok;
    }
    // Loads `path` into `section` through the address box and waits for both walks.
    void loadFully(Section s, const QString& path) {
        const int before = walksOf(s);
        ui().地址编辑框->setText(server.url(path));
        loader().loadCategory(s);
        // A load produces kWalksPerLoad walks, so the wait is for that many beyond the count taken
        // before it.
        ASSERT_TRUE(waitForWalks(s, before + CatalogueLoader::kWalksPerLoad));
    }
    QStringList names(Section s) {
        QStringList out;
        // Column 1 holds the programme name; column 0 holds the row number and column 2 the link.
        for (int r = 0; r < list(s).rowCount(); ++r) out << list(s).text(r, 1);
        return out;
    }

    PageServer server;
    test::TestServices ts;
    GlobalState state;
    std::unique_ptr<MainWindow> window;
    // The counters start at zero, one per section.
    std::array<int, 3> walks{};
};

TEST_F(CategoryLoad, DoubleClickNavigatesThenFillsTheListTwiceByTimer) {
    window->show();
    window->sections().press(Section::HdTv);
    QListWidget* box = ui().高清地区列表框;
    // This is the centre of the first item of the region list, used for both the single and the
    // double click.
    const QPoint first = box->visualItemRect(box->item(0)).center();
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, first);
    // A single click only puts the region's page address in the address box; the double click
    // loads it.
    EXPECT_EQ(ui().地址编辑框->text(), server.url("/gaoqingtuijian.html"));
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, first);

    // The handler has returned: nothing is filled yet, the walks wait on a timer.
    EXPECT_EQ(list(Section::HdTv).model().columnCount(), 0);
    EXPECT_TRUE(loader().walkTimer().isActive());
    EXPECT_EQ(loader().walkTimer().interval(), 1000);

    // One load produces two walks, both from the timer started by the double click.
    ASSERT_TRUE(waitForWalks(Section::HdTv, 2));
    EXPECT_TRUE(server.requests().contains("/gaoqingtuijian.html"));
    EXPECT_FALSE(loader().walkTimer().isActive());
    EXPECT_EQ(walksOf(Section::StreamTv) + walksOf(Section::Films), 0);

    const ProgrammeList& hd = list(Section::HdTv);
    ASSERT_EQ(hd.rowCount(), 3);
    const char* links[] = {"http://media.invalid/1.flv", "http://media.invalid/2.flv",
                           "http://media.invalid/3.flv"};
    for (int r = 0; r < 3; ++r) {
        // Column 0 numbers the rows from 1.
        EXPECT_EQ(hd.text(r, 0), QString::number(r + 1));
        EXPECT_EQ(hd.text(r, 2), links[r]);
    }
    EXPECT_EQ(hd.text(1, 1), QStringLiteral("湖南卫视"));
    // Report view with the three columns: widths 25, 180 and 0 (the link is held, not seen).
    const QHeaderView* header = ui().节目列表框->header();
    ASSERT_EQ(header->count(), 3);
    EXPECT_EQ(header->sectionSize(0), 25);
    EXPECT_EQ(header->sectionSize(1), 180);
    // The link column has width 0, so it is held but not seen.
    EXPECT_EQ(header->sectionSize(2), 0);
    const auto& model = hd.model();
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("节目列表"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "");
    // A fill leaves no row current.
    EXPECT_EQ(hd.currentRow(), -1);
}

TEST(CategoryLoadAddress, TrimLowerCaseAndHttpRule) {
    struct Case {
        const char* box;
        const char* navigated;
    } cases[] = {
        {"http://127.0.0.1:8/gaoqingweishi.html", "http://127.0.0.1:8/gaoqingweishi.html"},
        {"  127.0.0.1:8/GaoQingWeiShi.HTML  ", "http://127.0.0.1:8/gaoqingweishi.html"},
        {"HTTP://Host/Page.html", "http://host/page.html"},
        {"http:/host", "http://http:/host"},
        {"https://host/a", "http://https://host/a"},
        {"host/ＡＢ", "http://host/ＡＢ"},  // only ASCII letters change case
        {"", ""},
        {"    ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        EXPECT_EQ(CatalogueLoader::loadAddress(QString::fromUtf8(c.box)),
                  QString::fromUtf8(c.navigated));
    }
}

TEST_F(CategoryLoad, AddressWithoutSchemeIsLoadedLowerCased) {
    ui().地址编辑框->setText(QStringLiteral(" ") + server.url("/MMSZheJiang.HTML").mid(7));
    loader().loadCategory(Section::StreamTv);
    ASSERT_TRUE(waitForWalks(Section::StreamTv, 2));
    EXPECT_TRUE(server.requests().contains("/mmszhejiang.html"));
    EXPECT_EQ(names(Section::StreamTv), QStringList{"ZJTV"});
}

TEST_F(CategoryLoad, EmptyAddressBoxWalksTheHeldDocumentWithoutNavigating) {
    loadFully(Section::HdTv, "/gaoqingtuijian.html");
    const int navigations = browser().navigationCount();
    const qsizetype requests = server.requests().size();
    ui().地址编辑框->setText("   ");
    // With a blank address box the walks read the document the browser already holds, and no
    // request reaches the server.
    loader().loadCategory(Section::Films);
    ASSERT_TRUE(waitForWalks(Section::Films, 2));
    EXPECT_EQ(browser().navigationCount(), navigations);
    EXPECT_EQ(server.requests().size(), requests);
    // The films list shows the page the browser still holds (the HD page).
    EXPECT_EQ(names(Section::Films), names(Section::HdTv));
    EXPECT_EQ(list(Section::Films).rowCount(), 3);
}

// A second load before the first's timer fires replaces the pending walks, so HD never gets a walk
// or a column.
TEST_F(CategoryLoad, NewLoadReplacesTheWalksStillPending) {
    ui().地址编辑框->setText(server.url("/gaoqingtuijian.html"));
    loader().loadCategory(Section::HdTv);
    ui().地址编辑框->setText(server.url("/mmszhejiang.html"));
    loader().loadCategory(Section::StreamTv);
    ASSERT_TRUE(waitForWalks(Section::StreamTv, 2));
    EXPECT_EQ(walksOf(Section::HdTv), 0);
    EXPECT_EQ(list(Section::HdTv).model().columnCount(), 0);
    EXPECT_EQ(names(Section::StreamTv), QStringList{"ZJTV"});
}

TEST_F(CategoryLoad, SlowPageIsFilledByRefreshWithoutNavigatingAgain) {
    window->sections().press(Section::HdTv);
    loadFully(Section::HdTv, "/gaoqingtuijian.html");
    // The server holds this page back long enough that both timed walks run before it arrives.
    server.put("/gaoqingweishi.html",
               {anchorPage({{"Slow one", "s1.flv"}, {"Slow two", "s2.flv"}}).toUtf8(),
                "text/html; charset=utf-8", 6000});
    loadFully(Section::HdTv, "/gaoqingweishi.html");
    // Both walks ran before the page came: the list holds the document the browser had.
    EXPECT_EQ(list(Section::HdTv).rowCount(), 3);

    ASSERT_TRUE(waitForLoaded("/gaoqingweishi.html"));
    const int navigations = browser().navigationCount();
    const int before = walksOf(Section::HdTv);
    // The refresh button walks the visible list once more, now over the page that has arrived,
    // with no new navigation.
    ui().按钮6->click();
    ASSERT_TRUE(waitForWalks(Section::HdTv, before + 1));
    EXPECT_EQ(names(Section::HdTv), (QStringList{"Slow one", "Slow two"}));
    EXPECT_EQ(list(Section::HdTv).text(1, 2), server.url("/s2.flv"));
    EXPECT_EQ(browser().navigationCount(), navigations);
    // The slow page is fetched once; the refresh reads it from the browser.
    EXPECT_EQ(server.requests().count("/gaoqingweishi.html"), 1);
}

TEST_F(CategoryLoad, PageThatNeverAnswersLeavesTheHeldDocument) {
    loadFully(Section::HdTv, "/gaoqingtuijian.html");
    // The server never answers this page, so the films walks read the HD document that the browser
    // still holds.
    server.put("/dydongzuo.html", {{}, "text/html", 0, true});
    loadFully(Section::Films, "/dydongzuo.html");
    EXPECT_EQ(names(Section::Films), names(Section::HdTv));
}

TEST_F(CategoryLoad, RefreshEnumeratesOnlyTheVisibleList) {
    loadFully(Section::HdTv, "/gaoqingtuijian.html");
    // No section chosen yet: no list is visible, so nothing is walked.
    ui().按钮6->click();
    // This is a fixed wait, since no walk is expected to happen.
    QTest::qWait(300);
    EXPECT_EQ(walksOf(Section::StreamTv) + walksOf(Section::Films), 0);
    EXPECT_EQ(walksOf(Section::HdTv), 2);

    // Choosing the films section makes its list the visible one, so the refresh walks that list
    // only.
    window->sections().press(Section::Films);
    ui().按钮6->click();
    ASSERT_TRUE(waitForWalks(Section::Films, 1));
    QTest::qWait(100);
    EXPECT_EQ(walksOf(Section::HdTv), 2);
    EXPECT_EQ(walksOf(Section::StreamTv), 0);
    EXPECT_EQ(list(Section::Films).rowCount(), 3);
}

TEST_F(CategoryLoad, HiddenEnumerationButtonsFillTheirSection) {
    loadFully(Section::HdTv, "/gaoqingtuijian.html");
    struct {
        QPushButton* button;
        Section section;
    } buttons[] = {{ui().流媒体枚举按钮, Section::StreamTv},
                   {ui().电影枚举按钮, Section::Films},
                   {ui().高清枚举按钮, Section::HdTv}};
    // Each hidden button walks its own section once, over the HD page the browser holds.
    for (auto& b : buttons) {
        SCOPED_TRACE(sectionIndex(b.section));
        EXPECT_TRUE(b.button->isHidden());
        const int before = walksOf(b.section);
        b.button->click();
        ASSERT_TRUE(waitForWalks(b.section, before + 1));
        EXPECT_EQ(list(b.section).rowCount(), 3);
    }
}

TEST_F(CategoryLoad, HugePageFillsEveryAnchor) {
    // 200,000 anchors, about 10 MB.
    constexpr int kAnchors = 200000;
    QByteArray body = "<html><head><meta charset=\"utf-8\"></head><body>\n";
    // Reserving about 11 MB up front avoids repeated reallocation while the roughly 10 MB body is
    // built.
    body.reserve(11 * 1024 * 1024);
    for (int i = 1; i <= kAnchors; ++i)
        body += "<a href=\"/play/channel-" + QByteArray::number(i) + ".flv\">Channel number " +
                QByteArray::number(i) + " programme</a>\n";
    body += "</body></html>";
    ASSERT_GT(body.size(), 10'000'000);
    server.put("/gaoqingqita.html", {body});
    ui().地址编辑框->setText(server.url("/gaoqingqita.html"));
    loader().loadCategory(Section::HdTv);
    // Bounds for a busy machine: the page alone takes seconds to parse.
    ASSERT_TRUE(waitForLoaded("/gaoqingqita.html", 120000));
    ASSERT_TRUE(waitForWalks(Section::HdTv, 1, 120000));
    // The load's walks read the page while it was still parsed, and they are
    // read out on two threads at once: the second may land first, and then the
    // first is dropped unseen. So the wait is for the list, not for a count of
    // walks. One more walk, after the load, shows every anchor.
    ui().高清枚举按钮->click();
    const ProgrammeList& hd = list(Section::HdTv);
    // The wait is for filling to end with every anchor present, since the row count grows while
    // the list fills.
    ASSERT_TRUE(waitUntil([&] { return !hd.isFilling() && hd.rowCount() == kAnchors; }, 120000))
        << hd.rowCount() << " rows";
    EXPECT_EQ(hd.text(kAnchors - 1, 0), QString::number(kAnchors));
    EXPECT_EQ(hd.text(kAnchors - 1, 1), QStringLiteral("Channel number 200000 programme"));
    // The relative href comes back resolved against the server's address.
    EXPECT_EQ(hd.text(kAnchors - 1, 2), server.url("/play/channel-200000.flv"));
}

}  // namespace
