/*
 * Starts the main window against a locally run demo site. It checks that the version check fills
 * status bar parts 0, 1 and 3 and the changelog label, and that no message box appears. It also
 * checks that the advert page is requested and its window is shown.
 */
#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "support/DemoSite.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

// Start-up against the generated demo site, as a new user sees it.
TEST(DemoSiteStartupTest, VersionsNoticeChangelogAndAdvertComeFromTheSite) {
    test::DemoSite site;
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    test::TestServices ts;
    ts.services.settings.siteBase = site.baseUrl();
    GlobalState state;
    MainWindow w(ts.services, state);
    w.show();
    w.startUp();
    VersionCheck* check = w.siteServices().versionCheck();
    // The version check may take up to 30 s. Every assertion after it reads what the check
    // produced.
    ASSERT_TRUE(test::waitUntil([&] { return check->isFinished(); }, 30000));
    EXPECT_EQ(w.ui().状态条1->partText(0), QStringLiteral("当前版本：V1.7"));
    EXPECT_EQ(w.ui().状态条1->partText(1), QStringLiteral("最新版本：V1.7"));
    EXPECT_EQ(w.ui().状态条1->partText(3),
              QStringLiteral("欢迎使用QUORVI网络电影电视！高清频道全面提速，祝您观看愉快。"));
    EXPECT_TRUE(w.ui().日志标签->text().startsWith(QStringLiteral("V1.7 更新内容：\r\n1.")));
    EXPECT_TRUE(ts.dialogs->messages().isEmpty());  // this build is the latest
    EXPECT_TRUE(site.waitForLog(QStringLiteral("/guanggao2.asp"), 20000));
    ASSERT_NE(w.siteServices().adWindow(), nullptr);
    EXPECT_TRUE(w.siteServices().adWindow()->isVisible());
}

}  // namespace
