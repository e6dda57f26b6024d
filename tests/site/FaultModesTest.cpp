// The fault modes under /_fault/ that other tests use to provoke slow,
// broken and huge answers, and that normal paths never show.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Fetch.h"
#include "support/DemoSite.h"

namespace quorvi::test {
namespace {

class FaultModesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        QFile f(dir_->filePath(QStringLiteral("page.html")));
        if (f.open(QIODevice::WriteOnly)) f.write(content());
        f.close();
        site_ = new DemoSite(dir_->path(), DemoSite::WithFaults);
    }
    static void TearDownTestSuite() {
        delete site_;
        delete dir_;
    }
    void SetUp() override { ASSERT_TRUE(site_->isRunning()) << site_->error().toStdString(); }

    static QByteArray content() {
        QByteArray b = "<html><body>";
        for (int i = 0; i < 200; ++i)
            b += "<a href=\"/p" + QByteArray::number(i) + ".flv\">x</a>\n";
        return b + "</body></html>\n";
    }
    static QTemporaryDir* dir_;
    static DemoSite* site_;
};
QTemporaryDir* FaultModesTest::dir_ = nullptr;
DemoSite* FaultModesTest::site_ = nullptr;

TEST_F(FaultModesTest, SlowTricklesTheWholeBodyInPieces) {
    const Fetched f = fetch(site_->url("/_fault/slow/page.html?chunk=500&delay=30"));
    EXPECT_EQ(f.curlCode, CURLE_OK);
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.body, content());
    // Ten pieces are sent 30 ms apart; a busy client may read two at once,
    // but never receives the whole page in one or two deliveries.
    EXPECT_GE(f.pieces, 3);
    EXPECT_EQ(f.header("content-type"), "text/html; charset=UTF-8");
    // Without a path: a small page of its own.
    const Fetched own = fetch(site_->url("/_fault/slow?chunk=4096&delay=1"));
    EXPECT_EQ(own.status, 200);
    EXPECT_TRUE(own.body.contains("<a href="));
}

TEST_F(FaultModesTest, ResetBreaksTheConnectionMidBody) {
    const Fetched f = fetch(site_->url("/_fault/reset/page.html?after=1000"));
    EXPECT_EQ(f.curlCode, CURLE_RECV_ERROR);
    EXPECT_EQ(f.body, content().left(1000));
}

TEST_F(FaultModesTest, TruncateAnnouncesMoreThanItSends) {
    const Fetched f = fetch(site_->url("/_fault/truncate/page.html?after=777"));
    EXPECT_EQ(f.curlCode, CURLE_PARTIAL_FILE);
    EXPECT_EQ(f.header("content-length").toLongLong(), content().size());
    EXPECT_EQ(f.body, content().left(777));
}

// Headers announcing the whole page, the first bytes asked for, then
// silence: the client gives up on its own time-out.
TEST_F(FaultModesTest, StallSendsTheHeadersThenNothing) {
    for (const int after : {-1, 777}) {
        SCOPED_TRACE(after);
        const QString query = after < 0 ? QString() : QStringLiteral("?after=%1").arg(after);
        const Fetched f = fetch(site_->url("/_fault/stall/page.html" + query), {}, false, 1000);
        EXPECT_EQ(f.curlCode, CURLE_OPERATION_TIMEDOUT);
        EXPECT_EQ(f.status, 200);
        EXPECT_EQ(f.header("content-length").toLongLong(), content().size());
        EXPECT_EQ(f.body, content().left(std::max(after, 0)));
    }
}

TEST_F(FaultModesTest, NotFoundAndUnknownModes) {
    EXPECT_EQ(fetch(site_->url("/_fault/notfound/page.html")).status, 404);
    EXPECT_EQ(fetch(site_->url("/_fault/nosuchmode")).status, 404);
    EXPECT_EQ(fetch(site_->url("/_fault/slow/missing.html")).status, 404);
    EXPECT_EQ(fetch(site_->url("/_fault/reset/../page.html")).status, 403);
}

TEST_F(FaultModesTest, HugePageHoldsExactlyTheAskedAnchors) {
    const struct {
        const char* query;
        long status;
        int anchors;
    } cases[] = {{"anchors=0", 200, 0},           {"anchors=3", 200, 3},
                 {"anchors=200000", 200, 200000}, {"anchors=200001", 400, 0},
                 {"anchors=-1", 400, 0},          {"anchors=abc", 400, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const Fetched f =
            fetch(site_->url(QStringLiteral("/_fault/huge?") + c.query), {}, false, 60000);
        ASSERT_EQ(f.curlCode, CURLE_OK);
        EXPECT_EQ(f.status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(f.body.count("<a href="), c.anchors);
            EXPECT_TRUE(f.body.endsWith("</html>\n"));
        }
    }
}

// The fault modes answer only a server started with --faults: the demo site
// as run for a user has none.
TEST_F(FaultModesTest, FaultModesNeedTheFaultsOption) {
    DemoSite plain(dir_->path());
    ASSERT_TRUE(plain.isRunning()) << plain.error().toStdString();
    for (const char* path :
         {"/_fault/slow/page.html?chunk=1&delay=1000", "/_fault/reset/page.html?after=10",
          "/_fault/truncate/page.html?after=10", "/_fault/stall/page.html",
          "/_fault/huge?anchors=5"}) {
        SCOPED_TRACE(path);
        const Fetched f = fetch(plain.url(QString::fromLatin1(path)));
        EXPECT_EQ(f.curlCode, CURLE_OK);
        EXPECT_EQ(f.status, 404);
        EXPECT_FALSE(f.body.contains("<a href="));
    }
    EXPECT_EQ(fetch(plain.url("/page.html")).body, content());
}

TEST_F(FaultModesTest, NormalPathsNeverMisbehave) {
    const Fetched f = fetch(site_->url("/page.html?chunk=1&delay=1000&after=10&anchors=5"));
    EXPECT_EQ(f.curlCode, CURLE_OK);
    EXPECT_EQ(f.body, content());
    EXPECT_EQ(fetch(site_->url("/slow/page.html")).status, 404);
}

}  // namespace
}  // namespace quorvi::test
