// The generated demo site as the program reads it: every catalogue page of
// the three category tables, the version files in GBK, the service pages and
// the video-sharing site with the site's own address filled in.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringDecoder>

#include "Fetch.h"
#include "support/DemoSiteSuite.h"

namespace quorvi::test {
namespace {

using GeneratedSiteTest = DemoSiteSuite;

// Pages whose content-type announces GBK are decoded as GB18030, which covers GBK. Everything else
// is decoded as UTF-8.
QString decoded(const Fetched& f) {
    const bool gbk = f.header("content-type").contains("GBK");
    QStringDecoder dec(gbk ? "GB18030" : "UTF-8");
    return dec.decode(f.body);
}

// Fetches every catalogue page of the three tables. That is 19 + 34 + 26 names, hence 79 pages.
TEST_F(GeneratedSiteTest, EveryCataloguePageAnswersWithProgrammes) {
    const char* prefixes[] = {"gaoqing", "mms", "dy"};
    const QStringList hd = {"tuijian", "zhongyang", "weishi", "zhejiang",  "jiangsu",
                            "gangao",  "guangdong", "hunan",  "chongqing", "yunnan",
                            "sichuan", "guizhou",   "henan",  "shanghai",  "xinwen",
                            "tiyu",    "yule",      "shaoer", "qita"};
    const QStringList mms = {
        "zhongyang",    "zhejiang", "jiangsu",  "guangdong", "henan",   "hebei",      "beijing",
        "shanghai",     "hunan",    "hubei",    "shanxi1",   "fujian",  "hainan",     "shandong",
        "anhui",        "guangxi",  "sichuan",  "chongqing", "jiangxi", "liaoning",   "yunnan",
        "guizhou",      "xinjiang", "tianjing", "shanxi2",   "gansu",   "jilin",      "neimenggu",
        "heilongjiang", "gangao",   "oumei",    "rihan",     "guangbo", "shexiangtou"};
    const QStringList dy = {"zuijinggengxin", "dongzuo",      "kehuan",       "kongbu",
                            "xiju",           "aiqing",       "zhanzheng",    "juqing",
                            "gangtai",        "linshuyuan",   "chenyutong",   "wanghaoran",
                            "zhaozimo",       "sunjiayi",     "zhoumingxuan", "wusiqi",
                            "zhengtianyou",   "heyajing",     "xuzhihang",    "fengruoxi",
                            "hanshaojie",     "tangshiyu",    "caowenbo",     "luojiaqi",
                            "songyifan",      "liangxiaofeng"};
    // Parallel arrays indexed by t. Each table's names are joined to its prefix, and each page
    // must contain that table's media mark.
    const QStringList* tables[] = {&hd, &mms, &dy};
    const char* media[] = {".flv\"", ".ts\"", "/media/film/"};
    int pages = 0;
    // Captures the href and the anchor text. The lazy text capture stops at the first "</a>", and
    // the text may itself hold tags.
    const QRegularExpression anchor(QStringLiteral("<a href=\"([^\"]*)\">(.*?)</a>"));
    for (int t = 0; t < 3; ++t) {
        int gbkPages = 0;
        // Per-table flags gathered over all of its pages. The whole table needs one anchor with
        // "<br>" in its text and one with any nested markup, not every page.
        bool brInside = false;
        bool nested = false;
        for (const QString& name : *tables[t]) {
            const QString path = "/" + QString::fromLatin1(prefixes[t]) + name + ".html";
            SCOPED_TRACE(path.toStdString());
            const Fetched f = fetch(site_->url(path));
            ASSERT_EQ(f.status, 200);
            const QString page = decoded(f);
            EXPECT_GE(page.count(QStringLiteral("<a href=")), 5);
            EXPECT_TRUE(page.contains(QString::fromLatin1(media[t])));
            // No "{{" may remain on a served page.
            EXPECT_FALSE(page.contains(QStringLiteral("{{")));
            // What real catalogue pages hold besides programmes.
            EXPECT_TRUE(page.contains(QStringLiteral("<a name=\"top\"></a>")));
            EXPECT_TRUE(page.contains(QStringLiteral("href=\"javascript:")));
            // Each page must also link back to the served address, including its port.
            EXPECT_TRUE(
                page.contains(QStringLiteral("href=\"http://127.0.0.1:%1/").arg(site_->port())));
            QStringList seen;
            bool duplicate = false;
            for (auto it = anchor.globalMatch(page); it.hasNext();) {
                const auto m = it.next();
                // Anchors count as the same only when both href and text match.
                const QString entry = m.captured(1) + "|" + m.captured(2);
                duplicate = duplicate || seen.contains(entry);
                seen << entry;
                brInside = brInside || m.captured(2).contains(QStringLiteral("<br>"));
                nested = nested || m.captured(2).contains(QLatin1Char('<'));
            }
            // Every page must repeat at least one anchor exactly.
            EXPECT_TRUE(duplicate);
            if (f.header("content-type").contains("GBK")) ++gbkPages;
            ++pages;
        }
        // Both encodings in every section, announced by the page itself.
        EXPECT_GT(gbkPages, 0);
        // At least one page in each table must be GBK, and not all of them.
        EXPECT_LT(gbkPages, tables[t]->size());
        EXPECT_TRUE(brInside);
        EXPECT_TRUE(nested);
    }
    EXPECT_EQ(pages, 79);
}

TEST_F(GeneratedSiteTest, VersionFilesAreGbkText) {
    QStringDecoder gbk("GB18030");
    // Both version files are the bare bytes "1.7", with no line break.
    EXPECT_EQ(fetch(site_->url(QStringLiteral("/最新.txt"))).body, QByteArray("1.7"));
    EXPECT_EQ(fetch(site_->url(QStringLiteral("/17版本.txt"))).body, QByteArray("1.7"));
    const Fetched notice = fetch(site_->url(QStringLiteral("/公告.txt")));
    EXPECT_EQ(notice.header("content-type"), "text/plain; charset=GBK");
    EXPECT_TRUE(QString(gbk.decode(notice.body)).contains(QStringLiteral("欢迎使用QUORVI")));
    const QString log = gbk.decode(fetch(site_->url(QStringLiteral("/更新日志.txt"))).body);
    // At least three CRLF-separated lines.
    EXPECT_GE(log.split(QStringLiteral("\r\n")).size(), 3);
}

TEST_F(GeneratedSiteTest, ServicePagesAndVideoSiteCarryTheServedAddress) {
    for (const char* path : {"/tongji.html", "/guanggao2.asp", "/zizhu.html", "/xiazai.html",
                             "/qvod/download.html", "/v/index.html"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fetch(site_->url(QString::fromLatin1(path))).status, 200);
    }
    const QString home = decoded(fetch(site_->url(QStringLiteral("/v/index.html"))));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(site_->port());
    EXPECT_TRUE(home.contains(QStringLiteral("HEHE://") + host));
    EXPECT_TRUE(home.contains(QStringLiteral("v_show/id_XM")));
    const QRegularExpression video(QStringLiteral("href=\"(/v/v_show/id_XM[^\"]+)\""));
    const auto m = video.match(home);
    ASSERT_TRUE(m.hasMatch());
    const QString page = decoded(fetch(site_->url(m.captured(1))));
    // Lazy capture of the embed source, up to the first closing quote before " quali".
    const QRegularExpression embed(QStringLiteral("value='<embed src=\"(.*?)\" quali"));
    const auto e = embed.match(page);
    ASSERT_TRUE(e.hasMatch());
    EXPECT_TRUE(e.captured(1).startsWith("http://" + host + "/media/"));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>")));
    // The same filling on a page answered by a fault mode, and only a plain
    // host name taken from the Host header.
    DemoSite faulty(DemoSite::WithFaults);
    // A second site started with fault modes, to check that a fault-mode answer fills in its own
    // port.
    ASSERT_TRUE(faulty.isRunning()) << faulty.error().toStdString();
    // Slow mode with 64 KiB chunks and no delay returns the same page and still gets the served
    // address filled in.
    const QString slow =
        decoded(fetch(faulty.url(QStringLiteral("/_fault/slow/v/index.html?chunk=65536&delay=0"))));
    EXPECT_TRUE(slow.contains(QStringLiteral("HEHE://127.0.0.1:%1").arg(faulty.port())));
    // A plain host:port from the Host header replaces the served address.
    const QString named =
        decoded(fetch(site_->url(QStringLiteral("/v/index.html")), {"Host: demo.example:8066"}));
    EXPECT_TRUE(named.contains(QStringLiteral("HEHE://demo.example:8066/")));
    // A Host header carrying markup is not copied into the page. The served address is used
    // instead.
    const QString forged =
        decoded(fetch(site_->url(QStringLiteral("/v/index.html")), {"Host: x\"><script>"}));
    EXPECT_FALSE(forged.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(forged.contains(QStringLiteral("HEHE://") + host));
    // Splitting on `.she"` gives one more piece than there are links to skins, so at least two
    // skins are required.
    const QStringList skins =
        decoded(fetch(site_->url(QStringLiteral("/xiazai.html")))).split(QStringLiteral(".she\""));
    EXPECT_GE(skins.size() - 1, 2);
}

}  // namespace
}  // namespace quorvi::test
