// The catalogue against the demo publisher site: every category of the three
// tables has its page there, and a category load fills the list from it.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QListWidget>
#include <QTest>

#include "app/MainWindow.h"
#include "app/SectionButtons.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueLoader.h"
#include "catalogue/CategoryTables.h"
#include "catalogue/ProgrammeList.h"
#include "controls/browser/WebBrowser.h"
#include "support/DemoSite.h"
#include "support/TestServices.h"

using namespace quorvi;
using quorvi::test::waitUntil;

namespace {

TEST(DemoSiteCatalogue, EveryCategoryPageIsOnTheSite) {
    const QString root = test::DemoSite::generatedRoot();
    ASSERT_FALSE(root.isEmpty()) << test::DemoSite::generationError().toStdString();
    for (Section s : kCatalogueSections)
        for (const Category& c : categoryTable(s))
            EXPECT_TRUE(QFileInfo::exists(root + QString::fromUtf8(c.path))) << c.path;
}

TEST(DemoSiteCatalogue, DoubleClickOnRecommendedFillsTheHdList) {
    test::DemoSite site;
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    test::TestServices ts;
    ts.services.settings.siteBase = site.baseUrl();
    GlobalState state;
    MainWindow window(ts.services, state);
    window.show();
    int walks = 0;
    QObject::connect(&window.catalogue().loader(), &CatalogueLoader::enumerated,
                     [&](Section s, int) { walks += s == Section::HdTv; });

    QTest::mouseClick(window.ui().按钮1, Qt::LeftButton);
    QListWidget* box = window.ui().高清地区列表框;
    ASSERT_FALSE(box->isHidden());
    const QPoint recommended = box->visualItemRect(box->item(0)).center();
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, recommended);
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, recommended);
    ASSERT_TRUE(waitUntil([&] { return walks >= 2; }, 20000));
    EXPECT_TRUE(site.waitForLog("/gaoqingtuijian.html"));

    // The page may still have been loading at the second walk on a busy
    // machine; "刷新" lists the page as loaded.
    ASSERT_TRUE(waitUntil(
        [&] { return window.catalogue().browser().address().path() == "/gaoqingtuijian.html"; },
        20000));
    const ProgrammeList& hd = window.catalogue().programmeList(Section::HdTv);
    ASSERT_TRUE(waitUntil(
        [&] {
            if (hd.rowCount() > 10) return true;
            window.ui().按钮6->click();
            QTest::qWait(200);
            return false;
        },
        20000));
    // Navigation anchors of the page are programmes too, in document order.
    EXPECT_EQ(hd.text(0, 0), "1");
    EXPECT_EQ(hd.text(0, 1), "");  // the named anchor "top"
    EXPECT_EQ(hd.text(0, 2), "");
    EXPECT_EQ(hd.text(1, 1), QStringLiteral("首页"));
    bool programmeLink = false;
    for (int r = 0; r < hd.rowCount(); ++r)
        programmeLink |= hd.text(r, 2).startsWith(site.baseUrl() + "/");
    EXPECT_TRUE(programmeLink);
}

}  // namespace
