#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWebEngineView>

#include "LocalSite.h"
#include "platform/ui/Canvas.h"
#include "services/AboutWindow.h"
#include "services/AdWindow.h"
#include "services/SiteServices.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

class FixedScreen : public Screen {
  public:
    explicit FixedScreen(QSize size) : size_(size) {}
    QSize size() const override { return size_; }
    QPoint pointerPos() const override { return {}; }

  private:
    QSize size_;
};

struct AdFixture {
    test::TestServices ts;
    std::unique_ptr<AdWindow> w;
    explicit AdFixture(QSize screen,
                       const QString& siteBase = QStringLiteral("http://127.0.0.1:9")) {
        ts.services.screen = std::make_shared<FixedScreen>(screen);
        ts.services.settings.siteBase = siteBase;
        w = std::make_unique<AdWindow>(ts.services);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->时钟1->stop();  // ticks are driven by hand below
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) w->slideTick();
    }
};

TEST(AdWindowTest, DesignAndAdvertPage) {
    test::LocalSite site;
    site.setFile("/guanggao2.asp", "<html><body>advert</body></html>");
    AdFixture f({1024, 768}, site.base());
    AdWindow& w = *f.w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("公告：如果支持我们，请点下广告"));
    EXPECT_EQ(w.size(), QSize(295, 240));  // 305 × 280 with the frame
    EXPECT_EQ(w.画板1->geometry(), QRect(-2, 0, 301, 250));
    EXPECT_EQ(w.超文本浏览框1->parentWidget(), w.画板1);
    EXPECT_EQ(w.超文本浏览框1->geometry(), QRect(-11, -17, 344, 296));
    EXPECT_EQ(w.时钟1->interval(), 1);
    EXPECT_EQ(w.时钟2->interval(), 1000);
    EXPECT_FALSE(w.时钟2->isActive());  // it has no action, so it never ticks
    w.show();
    EXPECT_TRUE(test::waitUntil([&] { return site.requests.contains("/guanggao2.asp"); }, 20000));
    EXPECT_TRUE(test::waitUntil([&] { return !w.超文本浏览框1->url().isEmpty(); }, 20000));
    EXPECT_EQ(w.超文本浏览框1->url(), QUrl(site.base() + "/guanggao2.asp"));
}

TEST(AdWindowTest, ANewWindowAskedByTheAdvertOpensInTheBrowser) {
    test::LocalSite site;
    // The upper half of the page links to a local file, the lower half to the sponsor page.
    site.setFile("/guanggao2.asp",
                 "<html><body style='margin:0'>"
                 "<a id=local href='file:///etc/passwd' target='_blank' style='position:fixed;"
                 "left:0;top:0;width:100%;height:50%;display:block'>x</a>"
                 "<a id=ad href='/zizhu.html' target='_blank' style='position:fixed;"
                 "left:0;top:50%;width:100%;height:50%;display:block'>ad</a></body></html>");
    AdFixture f({1024, 768}, site.base());
    f.w->show();
    bool loaded = false;
    QObject::connect(f.w->超文本浏览框1, &QWebEngineView::loadFinished, [&] { loaded = true; });
    ASSERT_TRUE(test::waitUntil([&] { return loaded; }, 20000));
    // The user's own clicks: a page's scripts open nothing.
    QWidget* page = f.w->超文本浏览框1->focusProxy();
    ASSERT_NE(page, nullptr);
    QString hovered;
    QObject::connect(f.w->超文本浏览框1->page(), &QWebEnginePage::linkHovered,
                     [&](const QString& url) { hovered = url; });
    const struct {
        QPoint at;
        QString link;
    } clicks[] = {{QPoint(page->width() / 2, page->height() / 4), "file:///etc/passwd"},
                  {QPoint(page->width() / 2, page->height() * 3 / 4), site.base() + "/zizhu.html"}};
    for (const auto& click : clicks) {
        // A page just loaded may not take the pointer yet: it is moved until
        // the page shows the link under it, then clicked.
        int moves = 0;
        ASSERT_TRUE(test::waitUntil(
            [&] {
                QTest::mouseMove(page, click.at + QPoint(++moves % 2, 0));
                return hovered == click.link;
            },
            10000))
            << hovered.toStdString();
        QTest::mouseClick(page, Qt::LeftButton, {}, click.at);
    }
    EXPECT_TRUE(test::waitUntil([&] { return !f.ts.shell->opened.isEmpty(); }, 10000));
    EXPECT_EQ(f.ts.shell->opened, QStringList{site.base() + "/zizhu.html"});
}

TEST(AdWindowTest, SlidesUpOnePixelPerTickToFortyAboveTheBottom) {
    AdFixture f({1024, 768});
    AdWindow& w = *f.w;
    EXPECT_EQ(w.pos(), QPoint(1024 - 305, 768));
    EXPECT_EQ(w.targetTop(), 448);
    f.ticks(1);
    EXPECT_EQ(w.y(), 767);
    f.ticks(319);
    EXPECT_EQ(w.y(), 448);  // at rest after 320 ticks
    f.ticks(50);
    EXPECT_EQ(w.pos(), QPoint(719, 448));  // later ticks change nothing
    // Moved down by hand, it rises again from where it is.
    w.move(719, 600);
    f.ticks(1);
    EXPECT_EQ(w.y(), 599);
}

// The slide timer runs only while the window is below its resting place: it
// stops on the tick that brings the window there, and a window moved down
// below that place (dragged there) starts it again and rises as before.
TEST(AdWindowTest, TheSlideTimerRunsOnlyWhileTheWindowIsBelowItsPlace) {
    test::TestServices ts;
    ts.services.screen = std::make_shared<FixedScreen>(QSize(1024, 768));
    ts.services.settings.siteBase = QStringLiteral("http://127.0.0.1:9");
    AdWindow w(ts.services);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(w.时钟1->isActive());  // created below the screen
    w.show();
    for (int i = 0; i < 319; ++i) w.slideTick();
    EXPECT_EQ(w.y(), 449);
    EXPECT_TRUE(w.时钟1->isActive());
    w.slideTick();
    EXPECT_EQ(w.y(), 448);
    EXPECT_FALSE(w.时钟1->isActive());  // in place: nothing left to do
    w.move(719, 300);                   // above the place: still nothing to do
    EXPECT_FALSE(w.时钟1->isActive());
    w.move(719, 452);  // below it
    EXPECT_TRUE(w.时钟1->isActive());
    for (int i = 0; i < 3; ++i) w.slideTick();
    EXPECT_EQ(w.y(), 449);
    EXPECT_TRUE(w.时钟1->isActive());
    w.slideTick();
    EXPECT_EQ(w.y(), 448);
    EXPECT_FALSE(w.时钟1->isActive());
}

TEST(AdWindowTest, ASmallScreenGivesANegativeTargetThatIsStillReached) {
    AdFixture f({300, 200});
    AdWindow& w = *f.w;
    EXPECT_EQ(w.pos(), QPoint(-5, 200));
    EXPECT_EQ(w.targetTop(), -120);
    f.ticks(320);
    EXPECT_EQ(w.y(), -120);
    f.ticks(5);
    EXPECT_EQ(w.y(), -120);
}

TEST(AdWindowTest, TheTimerDrivesTheSlide) {
    AdFixture f({1024, 768});
    f.w->时钟1->start();
    EXPECT_TRUE(test::waitUntil([&] { return f.w->y() == 448; }, 30000));
    EXPECT_FALSE(f.w->时钟1->isActive());
}

// A label's text as the user reads it (rich text rendered to plain text).
QString shownText(const QLabel* label) {
    if (label->textFormat() != Qt::RichText) return label->text();
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

TEST(AboutWindowTest, TextsGeometryAndSiteLink) {
    test::TestServices ts;
    auto* w = new AboutWindow(ts.services);
    QPointer<AboutWindow> alive(w);
    w->show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("QUORVI网络电影电视-关于我们"));
    EXPECT_EQ(w->size(), QSize(350, 212));  // 360 × 252 with the frame
    const struct {
        QLabel* label;
        QRect geometry;
        QString text;
    } labels[] = {
        {w->标签2, {9, 59, 88, 24}, QStringLiteral("唯一官方网站：")},
        {w->标签3, {97, 58, 128, 24}, ts.services.settings.siteBase},
        {w->标签4, {9, 93, 344, 81}, shownText(w->标签4)},
        {w->标签5, {10, 184, 96, 24}, QStringLiteral("当前版本：V1.7")},
    };
    EXPECT_EQ(shownText(w->标签4),
              QStringLiteral(
                  "感谢您使用我们的产品! \n\n本播放器专注于网络电视平台的开发，结合平台制作网络电"
                  "影点播等功能的渗入。软件综合功能更强大。避出单一性质。我们拥有丰富的网络资"
                  "源。努力打造中国最全的网络电视平台软件。成长路上，我们一直在努力！！！"));
    for (const auto& l : labels) {
        EXPECT_EQ(l.label->geometry(), l.geometry) << l.label->objectName().toStdString();
        EXPECT_EQ(shownText(l.label), l.text) << l.label->objectName().toStdString();
    }
    EXPECT_EQ(w->按钮1->text(), QStringLiteral("确定"));
    EXPECT_EQ(w->按钮1->geometry(), QRect(244, 176, 96, 32));

    // Only a left press on the site address opens it; other labels do nothing.
    QTest::mousePress(w->标签3, Qt::RightButton);
    QTest::mousePress(w->标签2, Qt::LeftButton);
    EXPECT_TRUE(ts.shell->opened.isEmpty());
    QTest::mousePress(w->标签3, Qt::LeftButton);
    EXPECT_EQ(ts.shell->opened, QStringList{ts.services.settings.siteBase});
    EXPECT_TRUE(w->isVisible());

    QTest::mouseClick(w->按钮1, Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return alive.isNull(); }, 2000));  // closed and destroyed
}

TEST(SiteServicesTest, MenuEntriesOpenTheirPagesAndWindows) {
    test::TestServices ts;
    ts.services.settings.siteBase = QStringLiteral("http://127.0.0.1:9");
    SiteServices site(ts.services);
    site.openSponsorPage();
    site.openSkinDownloadPage();
    EXPECT_EQ(ts.shell->opened,
              (QStringList{"http://127.0.0.1:9/zizhu.html", "http://127.0.0.1:9/xiazai.html"}));

    site.openAbout();
    AboutWindow* about = site.aboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    site.openAbout();  // the open window is raised, not doubled
    EXPECT_EQ(site.aboutWindow(), about);

    site.openReport();
    ASSERT_NE(site.reportWindow(), nullptr);
    EXPECT_TRUE(site.reportWindow()->isVisible());
    EXPECT_EQ(site.reportWindow()->windowTitle(), QStringLiteral("QUORVI网络电影电视-报错窗口"));

    about->close();
    EXPECT_TRUE(test::waitUntil([&] { return site.aboutWindow() == nullptr; }, 2000));
    site.openAbout();  // a closed window is built anew
    EXPECT_NE(site.aboutWindow(), nullptr);
}

}  // namespace
