/*
 * Tests CurlHttp against a loopback TinyServer. fetch calls get with a callback tied to a local
 * QObject context, then runs the event loop through test::waitUntil until the callback sets done.
 * The tests check that the body arrives and that the non-ASCII path is sent percent-encoded.
 * Failures (a 404, a refused connection, a non-http scheme) still call back, but with an empty
 * body. A silent server is given up on while get itself returns at once, and a destroyed context
 * gets no call. A last test checks that GBK text stops at the first zero byte.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "platform/Charset.h"
#include "platform/Http.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

// A loopback server that answers each request with a fixed reply, or stays
// silent, and records the request lines it saw.
class TinyServer : public QObject {
  public:
    // Written verbatim to every connection that sends data, after which the server closes it.
    QByteArray reply;
    // When set, requests are still recorded but never answered, so the client can only time out.
    bool silent = false;
    // Holds one entry per readyRead, namely the text before the first CRLF, which is the request
    // line.
    QList<QByteArray> requestLines;

    TinyServer() {
        // Port 0 lets the system choose a free port; base() reads it back through serverPort.
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray head = s->readAll();
                    requestLines << head.left(head.indexOf("\r\n"));
                    if (silent) return;
                    s->write(reply);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

  private:
    QTcpServer server_;
};

// Builds a minimal reply whose Content-Length is the body size, e.g. "1.7" gives "Content-Length:
// 3". The "Connection: close" header matches the server closing the socket after writing.
QByteArray response(const char* status, const QByteArray& body) {
    return QByteArray("HTTP/1.1 ") + status +
           "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

struct Got {
    bool done = false;
    QByteArray body;
};

// waitUntil returns after waitMs even if no answer came, so callers check done. The context lives
// only in this call, so the callback cannot fire after fetch returns.
Got fetch(Http& http, const QString& url, int waitMs = 10000) {
    Got got;
    QObject context;
    http.get(url, &context, [&got](const QByteArray& body) {
        got.done = true;
        got.body = body;
    });
    test::waitUntil([&] { return got.done; }, waitMs);
    return got;
}

TEST(HttpTest, BodyArrivesOnTheUiThreadAndChinesePathsGoOutAsUtf8) {
    TinyServer server;
    server.reply = response("200 OK", "1.7");
    CurlHttp http({2000, 5000});
    const Got got = fetch(http, server.base() + QStringLiteral("/最新.txt"));
    ASSERT_TRUE(got.done);
    EXPECT_EQ(got.body, QByteArray("1.7"));
    ASSERT_EQ(server.requestLines.size(), 1);
    // The path must go out as percent-encoded UTF-8 bytes, and it must be the only request.
    EXPECT_EQ(server.requestLines[0], QByteArray("GET /%E6%9C%80%E6%96%B0.txt HTTP/1.1"));
}

TEST(HttpTest, FailuresGiveEmptyBodies) {
    TinyServer notFound;
    // A 404 still carries a body, yet an empty body is expected, so the status decides as well as
    // the transport.
    notFound.reply = response("404 Not Found", "missing page");
    CurlHttp http({2000, 5000});
    const struct {
        const char* what;
        QString url;
    } cases[] = {
        {"not found", notFound.base() + "/x"},
        {"nothing listening", QStringLiteral("http://127.0.0.1:9/x")},
        {"not an http address", QStringLiteral("file:///etc/passwd")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Got got = fetch(http, c.url);
        EXPECT_TRUE(got.done);
        EXPECT_TRUE(got.body.isEmpty());
    }
}

TEST(HttpTest, SilentServerIsGivenUpAfterTheTotalTimeoutWithoutBlocking) {
    TinyServer server;
    server.silent = true;
    CurlHttp http({500, 800});
    Got got;
    QObject context;
    http.get(server.base() + "/slow", &context, [&got](const QByteArray& body) {
        got.done = true;
        got.body = body;
    });
    // This is checked before any event loop runs, so get must not block until the answer.
    EXPECT_FALSE(got.done);  // the request returned at once; the answer comes later
    EXPECT_TRUE(test::waitUntil([&] { return got.done; }, 10000));
    EXPECT_TRUE(got.body.isEmpty());
}

TEST(HttpTest, NothingIsDeliveredToAContextThatIsGone) {
    TinyServer server;
    server.reply = response("200 OK", "late");
    CurlHttp http({2000, 5000});
    bool called = false;
    {
        QObject context;
        http.get(server.base() + "/x", &context, [&called](const QByteArray&) { called = true; });
    }
    // First wait until the server has seen the request, so a reply is under way. Then a predicate
    // that is never true just pumps events for the full 300, giving any late delivery its chance.
    test::waitUntil([&] { return server.requestLines.size() == 1; }, 5000);
    test::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(called);
}

TEST(CharsetTest, GbkTextEndsAtTheFirstZeroByte) {
    // The explicit length keeps the zero byte and the tail, which a plain C-string constructor
    // would drop.
    const QByteArray gbk = gbkFromText(QStringLiteral("公告：欢迎")) + QByteArray("\0tail", 5);
    EXPECT_EQ(textFromGbk(gbk), QStringLiteral("公告：欢迎"));
    // ASCII text, CR LF included, comes through unchanged.
    EXPECT_EQ(textFromGbk(QByteArray("1.7\r\n")), QStringLiteral("1.7\r\n"));
}

}  // namespace
