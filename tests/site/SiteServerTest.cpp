// The demo site's server over a small hand-made root: byte ranges, content
// types, Chinese paths, GBK files, refused paths, bad requests, the access log.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>

#include "Fetch.h"
#include "support/BuildPaths.h"
#include "support/DemoSite.h"

namespace quorvi::test {
namespace {

// Starts one DemoSite over a temporary root of hand-written files and checks how it serves them,
// through the fetch helper and through raw socket requests. SetUpTestSuite builds the whole tree
// once, including a secret file one level above the root and a link to it from inside. Every test
// reuses that one server, so its access log collects requests from all of them. pattern gives
// data.bin a known byte sequence, so any range can be compared with whole.mid, and gbk writes
// GB18030 bytes for the Chinese text files. A separate test starts servers on a missing root and
// on a port already in use.
QByteArray pattern(int n) {
    QByteArray b(n, '\0');
    // Each byte is (7i + i/256) mod 256. The i/256 term shifts each 256-byte block by one, so no
    // block repeats the one before it. For example, byte 256 is (1792 + 1) & 0xff = 1, while byte
    // 0 is 0.
    for (int i = 0; i < n; ++i) b[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
    return b;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Missing parent folders are created first, so a path such as root/目录/空 格.txt can be written
    // directly.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // ASSERT inside a void helper only returns from the helper; the calling set-up goes on after a
    // failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray gbk(const QString& text) {
    // GB18030 contains GBK, so for this text the bytes are the GBK bytes the server is expected to
    // label as GBK.
    QStringEncoder enc("GB18030");
    return enc.encode(text);
}

class SiteServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The outer folder holds the root, so a file can sit outside the root and still be removed
        // with it in TearDownTestSuite.
        outer_ = new QTemporaryDir;
        const QString root = outer_->filePath(QStringLiteral("root"));
        writeFile(root + "/data.bin", pattern(1000));
        writeFile(root + "/最新.txt", gbk(QStringLiteral("1.7")));
        writeFile(root + "/公告.txt", gbk(QStringLiteral("欢迎使用QUORVI！\r\n第二行")));
        writeFile(root + "/gbk.html",
                  "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                  "charset=gb2312\"></head><body>" +
                      gbk(QStringLiteral("节目")) + "</body></html>");
        writeFile(root + "/utf8.html", "<html><head><meta charset=\"utf-8\"></head></html>");
        writeFile(root + "/guanggao2.asp", "<html><body>ad</body></html>");
        writeFile(root + "/a.flv", "FLV");
        writeFile(root + "/a.mp4", "mp4");
        writeFile(root + "/a.mkv", "mkv");
        writeFile(root + "/skin.she", "she");
        writeFile(root + "/v/index.html", "<html>home</html>");
        writeFile(root + "/目录/空 格.txt", gbk(QStringLiteral("空格")));
        // Must never be served: it lies outside the root.
        writeFile(outer_->filePath(QStringLiteral("secret.txt")), "SECRET");
        // A link inside the root points at the outer secret, and a request through it must not
        // reach that file.
        QFile::link(outer_->filePath(QStringLiteral("secret.txt")), root + "/link.txt");
        site_ = new DemoSite(root);
    }
    static void TearDownTestSuite() {
        delete site_;
        delete outer_;
    }
    // Each test stops at once if the shared server failed to start, and shows the server's error.
    void SetUp() override { ASSERT_TRUE(site_->isRunning()) << site_->error().toStdString(); }

    static QTemporaryDir* outer_;
    static DemoSite* site_;
};

QTemporaryDir* SiteServerTest::outer_ = nullptr;
DemoSite* SiteServerTest::site_ = nullptr;

TEST_F(SiteServerTest, RangeAnswersAreByteExact) {
    const QByteArray whole = pattern(1000);
    struct Case {
        const char* range;
        long status;
        int first;
        int length;
        const char* contentRange;
    } cases[] = {
        {"bytes=0-9", 206, 0, 10, "bytes 0-9/1000"},
        {"bytes=990-", 206, 990, 10, "bytes 990-999/1000"},
        {"bytes=-5", 206, 995, 5, "bytes 995-999/1000"},
        {"bytes=-5000", 206, 0, 1000, "bytes 0-999/1000"},
        {"bytes=500-5000", 206, 500, 500, "bytes 500-999/1000"},
        {"bytes=999-999", 206, 999, 1, "bytes 999-999/1000"},
        {"bytes=1000-", 416, 0, 0, "bytes */1000"},
        {"bytes=5000-6000", 416, 0, 0, "bytes */1000"},
        {"bytes=0-1,5-6", 200, 0, 1000, ""},  // several ranges: the whole body is a valid answer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const Fetched f = fetch(site_->url("/data.bin"), {QByteArray("Range: ") + c.range});
        // curlCode 0 means the transfer itself worked, so a wrong status is the server's answer
        // and not a failed connection.
        ASSERT_EQ(f.curlCode, 0);
        EXPECT_EQ(f.status, c.status);
        // For the several-ranges case the expected header is empty, meaning a whole-body 200
        // carries no content-range.
        EXPECT_EQ(f.header("content-range"), QByteArray(c.contentRange));
        if (c.status != 416) {
            EXPECT_EQ(f.body, whole.mid(c.first, c.length));
            EXPECT_EQ(f.header("content-length").toInt(), c.length);
        }
    }
    const Fetched plain = fetch(site_->url("/data.bin"));
    EXPECT_EQ(plain.status, 200);
    // A request without Range still advertises accept-ranges: bytes.
    EXPECT_EQ(plain.header("accept-ranges"), "bytes");
    EXPECT_EQ(plain.body, whole);
}

TEST_F(SiteServerTest, ContentTypesFollowExtensionAndDeclaredCharset) {
    // .txt is labelled GBK even though 最新.txt holds only ASCII. gbk.html is labelled GBK from its
    // gb2312 meta tag. .asp is served as UTF-8 HTML, and the folder /v/ answers with its
    // index.html.
    const std::pair<const char*, const char*> cases[] = {
        {"/最新.txt", "text/plain; charset=GBK"},
        {"/gbk.html", "text/html; charset=GBK"},
        {"/utf8.html", "text/html; charset=UTF-8"},
        {"/guanggao2.asp", "text/html; charset=UTF-8"},
        {"/a.flv", "video/x-flv"},
        {"/a.mp4", "video/mp4"},
        {"/a.mkv", "video/x-matroska"},
        {"/skin.she", "application/octet-stream"},
        {"/v/", "text/html; charset=UTF-8"},
    };
    for (const auto& [path, type] : cases) {
        SCOPED_TRACE(path);
        const Fetched f = fetch(site_->url(QString::fromUtf8(path)));
        EXPECT_EQ(f.status, 200);
        EXPECT_EQ(f.header("content-type"), QByteArray(type));
    }
}

TEST_F(SiteServerTest, ChinesePathsServeGbkFilesByteExact) {
    const Fetched latest = fetch(site_->url(QStringLiteral("/最新.txt")));
    EXPECT_EQ(latest.status, 200);
    EXPECT_EQ(latest.body, QByteArray("1.7"));
    const Fetched notice = fetch(site_->url(QStringLiteral("/公告.txt")));
    EXPECT_EQ(notice.body, gbk(QStringLiteral("欢迎使用QUORVI！\r\n第二行")));
    // Percent-encoded by hand, with an encoded blank in a Chinese folder.
    const QByteArray encoded = QUrl::toPercentEncoding(QStringLiteral("/目录/空 格.txt"), "/");
    // The address is joined to baseUrl by hand so the escapes go out exactly as written.
    const Fetched spaced = fetch(site_->baseUrl() + QString::fromLatin1(encoded));
    EXPECT_EQ(spaced.status, 200);
    EXPECT_EQ(spaced.body, gbk(QStringLiteral("空格")));
    EXPECT_EQ(fetch(site_->url(QStringLiteral("/没有.txt"))).status, 404);
}

TEST_F(SiteServerTest, NothingOutsideTheRootIsServed) {
    // These are .. steps written plainly, percent-encoded or hidden behind encoded slashes and
    // backslashes, plus an encoded NUL and the link. Any answer but 200 passes, as long as the
    // secret's text never appears.
    const char* targets[] = {
        "/../secret.txt",     "/v/../../secret.txt",
        "/%2e%2e/secret.txt", "/v/%2E%2E/%2e%2e/secret.txt",
        "/..%2fsecret.txt",   "/v/..%5c..%5csecret.txt",
        "/%00/secret.txt",    "/link.txt",
    };
    for (const char* t : targets) {
        SCOPED_TRACE(t);
        const QByteArray answer =
            rawRequest(site_->port(), QByteArray("GET ") + t + " HTTP/1.1\r\nHost: x\r\n\r\n");
        // An empty answer, meaning the connection closed without a reply, also fails.
        ASSERT_FALSE(answer.isEmpty());
        EXPECT_FALSE(answer.startsWith("HTTP/1.1 200")) << answer.left(40).constData();
        EXPECT_FALSE(answer.contains("SECRET"));
    }
}

TEST_F(SiteServerTest, MalformedRequestsAreAnsweredAndTheServerCarriesOn) {
    // The requests are junk lines, a missing target, non-text bytes, an unreadable range, a
    // non-byte range unit, a start too large for 64 bits, a 20000-character path, a bad escape and
    // a POST with a body. Their answers themselves go unchecked.
    const QByteArray requests[] = {
        "GARBAGE\r\n\r\n",
        "GET\r\n\r\n",
        QByteArray("\x00\xff\xfe\r\n\r\n", 7),
        "GET /data.bin HTTP/1.1\r\nRange: bytes=zz-\r\n\r\n",
        "GET /data.bin HTTP/1.1\r\nRange: items=0-9\r\n\r\n",
        "GET /data.bin HTTP/1.1\r\nRange: bytes=99999999999999999999999-\r\n\r\n",
        "GET /" + QByteArray(20000, 'a') + " HTTP/1.1\r\n\r\n",
        "GET /data.bin?start=%ZZ HTTP/1.1\r\n\r\n",
        "POST /data.bin HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello",
    };
    for (const QByteArray& r : requests) rawRequest(site_->port(), r);
    // The server counts as carrying on only if it is still running and then serves an ordinary
    // file.
    EXPECT_TRUE(site_->isRunning());
    EXPECT_EQ(fetch(site_->url("/data.bin")).status, 200);
}

TEST_F(SiteServerTest, AccessLogHasOneLinePerRequestWithDecodedPathAndQuery) {
    fetch(site_->url(QStringLiteral("/最新.txt")));
    fetch(site_->baseUrl() + "/data.bin?x=%E4%B8%AD&y=1", {"Range: bytes=0-0"});
    fetch(site_->url(QStringLiteral("/gbk.html")), {}, /*head=*/true);
    fetch(site_->url(QStringLiteral("/nothing-here.html")));
    // Requests are sent one after another, so once the last one is in the log the three before it
    // should be there too.
    ASSERT_TRUE(site_->waitForLog(QStringLiteral("/nothing-here.html")));
    const QStringList log = site_->accessLog();
    EXPECT_TRUE(log.contains(QStringLiteral("GET /最新.txt 200")));
    // The query is logged with its escapes decoded, so %E4%B8%AD appears as 中, and the ranged
    // answer logs 206.
    EXPECT_TRUE(log.contains(QStringLiteral("GET /data.bin?x=中&y=1 206")));
    EXPECT_TRUE(log.contains(QStringLiteral("HEAD /gbk.html 200")));
    EXPECT_TRUE(log.contains(QStringLiteral("GET /nothing-here.html 404")));
    // Every line must be a method, a space, a target, a space and three digits. This also covers
    // lines from the other tests, which share the same server.
    for (const QString& line : log) {
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^[A-Z-]+ \\S.* \\d{3}$")).match(line).hasMatch())
            << line.toStdString();
    }
}

TEST(SiteServerStart, RefusesAMissingRootAndABusyPort) {
    QTemporaryDir dir;
    // The missing root is a name under an empty temporary folder, and nothing ever creates it.
    DemoSite missing(dir.filePath(QStringLiteral("no-such-root")));
    EXPECT_FALSE(missing.isRunning());

    DemoSite first(dir.path());
    ASSERT_TRUE(first.isRunning());
    QProcess second;
    // The site program is started by hand on first's port. It must exit with code 1 and write
    // cannot listen to stderr.
    second.start(binDir() + QStringLiteral("/quorvi-site"),
                 {"--port", QString::number(first.port()), "--root", dir.path(), "--log",
                  dir.filePath("second.log")});
    // The ten-second wait makes a second server that did start fail here instead of hanging the
    // test.
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("cannot listen"));
}

}  // namespace
}  // namespace quorvi::test
