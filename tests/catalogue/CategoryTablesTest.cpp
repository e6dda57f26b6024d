// The three sections' category tables and what choosing a category does.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QSet>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/MainWindow.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CategoryTables.h"
#include "catalogue/ProgrammeList.h"
#include "controls/browser/WebBrowser.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

// One expected table entry: the caption and page path at a zero-based position in a section's
// table, also used to check the full address built from them.
struct Row {
    Section section;
    int position;
    const char* caption;
    const char* path;
};

// First and last rows, the odd page names, and every actor page.
const Row kRows[] = {
    {Section::HdTv, 0, "推荐", "/gaoqingtuijian.html"},
    {Section::HdTv, 2, "卫视", "/gaoqingweishi.html"},
    {Section::HdTv, 5, "港台", "/gaoqinggangao.html"},
    {Section::HdTv, 13, "上海", "/gaoqingshanghai.html"},
    {Section::HdTv, 18, "其他", "/gaoqingqita.html"},
    {Section::StreamTv, 0, "中央", "/mmszhongyang.html"},
    {Section::StreamTv, 1, "浙江", "/mmszhejiang.html"},
    {Section::StreamTv, 10, "山西", "/mmsshanxi1.html"},
    {Section::StreamTv, 23, "天津", "/mmstianjing.html"},
    {Section::StreamTv, 24, "陕西", "/mmsshanxi2.html"},
    {Section::StreamTv, 27, "内蒙古", "/mmsneimenggu.html"},
    {Section::StreamTv, 29, "港澳", "/mmsgangao.html"},
    {Section::StreamTv, 33, "摄像头", "/mmsshexiangtou.html"},
    {Section::Films, 0, "最近更新", "/dyzuijinggengxin.html"},
    {Section::Films, 8, "港台片", "/dygangtai.html"},
    {Section::Films, 9, "林书远", "/dylinshuyuan.html"},
    {Section::Films, 10, "陈雨桐", "/dychenyutong.html"},
    {Section::Films, 11, "王浩然", "/dywanghaoran.html"},
    {Section::Films, 12, "赵子墨", "/dyzhaozimo.html"},
    {Section::Films, 13, "孙嘉怡", "/dysunjiayi.html"},
    {Section::Films, 14, "周明轩", "/dyzhoumingxuan.html"},
    {Section::Films, 15, "吴思琪", "/dywusiqi.html"},
    {Section::Films, 16, "郑天佑", "/dyzhengtianyou.html"},
    {Section::Films, 17, "何雅静", "/dyheyajing.html"},
    {Section::Films, 18, "许志航", "/dyxuzhihang.html"},
    {Section::Films, 19, "冯若曦", "/dyfengruoxi.html"},
    {Section::Films, 20, "韩少杰", "/dyhanshaojie.html"},
    {Section::Films, 21, "唐诗雨", "/dytangshiyu.html"},
    {Section::Films, 22, "曹文博", "/dycaowenbo.html"},
    {Section::Films, 23, "罗佳琪", "/dyluojiaqi.html"},
    {Section::Films, 24, "宋一凡", "/dysongyifan.html"},
    {Section::Films, 25, "梁晓峰", "/dyliangxiaofeng.html"},
};

// Checks each table's length and path shape, then collects every path from all three tables in one
// set to show that no path repeats across sections.
TEST(CategoryTables, SizesPrefixesAndDistinctPages) {
    const struct {
        Section section;
        size_t count;
        const char* prefix;
    } sections[] = {{Section::HdTv, 19, "/gaoqing"},
                    {Section::StreamTv, 34, "/mms"},
                    {Section::Films, 26, "/dy"}};
    QSet<QString> pages;
    for (const auto& s : sections) {
        SCOPED_TRACE(s.prefix);
        const auto table = categoryTable(s.section);
        ASSERT_EQ(table.size(), s.count);
        for (const Category& c : table) {
            const QString path = QString::fromUtf8(c.path);
            EXPECT_TRUE(path.startsWith(s.prefix)) << c.path;
            EXPECT_TRUE(path.endsWith(".html")) << c.path;
            EXPECT_FALSE(path.contains(' ')) << c.path;
            pages.insert(path);
        }
    }
    // The counts above add to 19 + 34 + 26 = 79, so any repeated path would leave the set smaller
    // than that.
    EXPECT_EQ(pages.size(), 79);  // no two categories share a page
    // The video-site section has no category table at all.
    EXPECT_TRUE(categoryTable(Section::VideoSite).empty());
}

TEST(CategoryTables, RowsAsTheSiteNamesThem) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.caption);
        const auto table = categoryTable(r.section);
        // ASSERT rather than EXPECT, because indexing past the table's end would read outside it.
        ASSERT_LT(static_cast<size_t>(r.position), table.size());
        EXPECT_STREQ(table[static_cast<size_t>(r.position)].caption, r.caption);
        EXPECT_STREQ(table[static_cast<size_t>(r.position)].path, r.path);
        EXPECT_EQ(categoryAddress(r.section, r.position, "http://site.example"),
                  QString("http://site.example") + r.path);
    }
    // Positions outside 0..size-1 give no address; the HD table holds 19 rows, so 19 is the first
    // position past its end.
    EXPECT_FALSE(categoryAddress(Section::HdTv, -1, "http://x").has_value());
    EXPECT_FALSE(categoryAddress(Section::HdTv, 19, "http://x").has_value());
}

// Builds a whole main window on test services; each test gets a fresh window and global state.
class CategoryChoice : public ::testing::Test {
  protected:
    CategoryChoice() {
        ts.services.settings.siteBase = "http://127.0.0.1:1";  // nothing is loaded here
        window = std::make_unique<MainWindow>(ts.services, state);
    }
    const MainUi& ui() const { return window->ui(); }
    // The address box is where choosing a category writes the page's full address.
    QString address() const { return ui().地址编辑框->text(); }

    test::TestServices ts;
    GlobalState state;
    std::unique_ptr<MainWindow> window;
};

TEST_F(CategoryChoice, ListBoxesHoldTheCaptionsInTableOrder) {
    const struct {
        QListWidget* box;
        Section section;
    } boxes[] = {{ui().高清地区列表框, Section::HdTv},
                 {ui().流媒体地区列表框, Section::StreamTv},
                 {ui().电影节目列表框, Section::Films}};
    for (const auto& b : boxes) {
        const QStringList captions = categoryCaptions(b.section);
        // The designed categories come first; rows after them belong to
        // other features of the window (the user's library, channel lists).
        ASSERT_GE(b.box->count(), captions.size());
        // Only the first captions.size() rows are compared, in table order.
        for (int i = 0; i < captions.size(); ++i) EXPECT_EQ(b.box->item(i)->text(), captions[i]);
        // A single-selection box allows at most one chosen category at a time.
        EXPECT_EQ(b.box->selectionMode(), QAbstractItemView::SingleSelection);
    }
}

// The catalogue's browser is a child of the WebBrowser1 widget, yet no view shows its page and its
// audio is muted.
TEST_F(CategoryChoice, CatalogueBrowserIsNeverShownNorHeard) {
    WebBrowser& browser = window->catalogue().browser();
    EXPECT_EQ(browser.parent(), ui().WebBrowser1);
    EXPECT_EQ(QWebEngineView::forPage(browser.page()), nullptr);
    EXPECT_TRUE(browser.page()->isAudioMuted());
}

TEST_F(CategoryChoice, ChoosingWritesThePageAddressAndLoadsNothing) {
    // A row put in the HD list beforehand shows that choosing a category leaves the list's
    // contents untouched.
    ProgrammeList& hd = window->catalogue().programmeList(Section::HdTv);
    hd.fill({{"kept", "kept.flv"}});
    ui().高清地区列表框->setCurrentRow(2);  // 卫视
    EXPECT_EQ(address(), "http://127.0.0.1:1/gaoqingweishi.html");
    EXPECT_EQ(hd.rowCount(), 1);
    // Choosing only writes the address; the browser has made no navigation, so the unreachable
    // base never matters.
    EXPECT_EQ(window->catalogue().browser().navigationCount(), 0);

    // The same caption in two sections gives two pages.
    ui().高清地区列表框->setCurrentRow(3);
    // Row 3 of the HD box maps to a "/gaoqing" page and row 1 of the stream box to a "/mms" page,
    // though both rows show the same caption.
    EXPECT_EQ(address(), "http://127.0.0.1:1/gaoqingzhejiang.html");
    ui().流媒体地区列表框->setCurrentRow(1);
    EXPECT_EQ(address(), "http://127.0.0.1:1/mmszhejiang.html");
    // Row 25 is the last row of the 26-row films table.
    ui().电影节目列表框->setCurrentRow(25);
    EXPECT_EQ(address(), "http://127.0.0.1:1/dyliangxiaofeng.html");

    // No selection (position -1) leaves the address as it was.
    ui().电影节目列表框->setCurrentRow(-1);
    // Both removing the current row and clearing the selection are tried; neither may write an
    // address.
    ui().电影节目列表框->clearSelection();
    EXPECT_EQ(address(), "http://127.0.0.1:1/dyliangxiaofeng.html");

    // A programme's link in the box is overwritten by the next choice.
    ui().地址编辑框->setText("http://media.invalid/playing.flv");
    // The setText call stands for a programme link written into the box; choosing stream row 24
    // must replace it whole.
    ui().流媒体地区列表框->setCurrentRow(24);
    EXPECT_EQ(address(), "http://127.0.0.1:1/mmsshanxi2.html");
}

}  // namespace
