// The start-up downloads against the demo site's fault modes and a stopped
// server: the program must not crash, the window must keep answering, and an
// error answer must never pass for the site's data.

#include <gtest/gtest.h>

#include "FaultSupport.h"
#include "services/SiteServices.h"
#include "services/VersionCheck.h"
#include "support/DemoSite.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

TEST(StartupFaults, DownloadsFailingEachWayLeaveTheWindowAnswering) {
    DemoSite site(DemoSite::WithFaults);
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    const struct {
        const char* what;
        const char* basePath;  // appended to the site's address; empty: a stopped server
    } cases[] = {
        {"slow answers", "/_fault/slow"},
        {"connection reset", "/_fault/reset"},
        {"truncated answers", "/_fault/truncate"},
        {"not found", "/_fault/notfound"},
        {"stopped server", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestServices ts;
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
        EXPECT_LT(meter.report(QStringLiteral("start-up, ") + QString::fromUtf8(c.what)),
                  kStallBoundMs);
        // An error page is never shown as a version nor offered as an update.
        EXPECT_FALSE(w.ui().状态条1->partText(0).contains(QLatin1Char('<')));
        EXPECT_FALSE(w.ui().状态条1->partText(1).contains(QLatin1Char('<')));
        EXPECT_TRUE(ts.dialogs->messages().isEmpty());
    }
}

}  // namespace
