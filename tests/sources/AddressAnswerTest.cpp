// What an opened address is, judged from its first bytes and content type,
// and the addresses judged by their form alone.

#include <gtest/gtest.h>

#include "sources/AddressAnswer.h"

namespace quorvi {
namespace {

// Checks judgeAnswer, which decides from an opened address's first bytes and content type whether
// it is a channel list, a stream or neither. The file also checks hasMediaExtension and
// isProviderAccountAddress, which decide from the URL alone. Each table row pairs a head and a
// type with the expected kind, and a problem text is expected exactly when the kind is NotAList.
TEST(AddressAnswer, FirstBytesAndContentTypeDecide) {
    const auto list = AddressKind::ChannelList;
    const auto stream = AddressKind::Stream;
    const auto none = AddressKind::NotAList;
    const QByteArray ts("\x47\x40\x00\x10\x00\x00\xb0\x0d", 8);
    // An #EXTM3U head makes a list whatever the type, unless HLS tags make it a stream. Bare links
    // are a list under a list or text type but a stream under a media type. Binary bytes, or a
    // media type with no bytes yet, make a stream.
    const struct {
        const char* what;
        QByteArray head;
        const char* type;
        AddressKind kind;
    } cases[] = {
        {"a list of any type", "#EXTM3U\n#EXTINF:-1,A\nhttp://h/a\n", "application/octet-stream",
         list},
        {"after a BOM and blank lines", "\xEF\xBB\xBF\r\n\n  #EXTM3U\r\n#EXTINF:-1,A\r\nb.ts\r\n",
         "", list},
        {"UTF-16 with its BOM",
         QByteArray("\xFF\xFE#\0E\0X\0T\0M\0003\0U\0\n\0h\0:\0/\0/\0x\0\n\0", 30), "text/plain",
         list},
        {"an HLS media playlist", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nseg1.ts\n",
         "application/vnd.apple.mpegurl", stream},
        {"an HLS master playlist", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow/index.m3u8\n",
         "audio/x-mpegurl", stream},
        {"links served as a list type", "http://h/a.ts\nrtp://239.1.1.1:5000\n",
         "audio/x-mpegurl; charset=UTF-8", list},
        {"links served as text", "# mine\nudp://@239.1.1.1:5000\n", "text/plain", list},
        {"links served as media", "http://h/a.ts\n", "application/octet-stream", stream},
        {"an MPEG-TS stream", ts, "video/mp2t", stream},
        {"binary of no type", ts, "", stream},
        {"a media type, nothing yet", "", "video/x-flv", stream},
        {"a web page", "<!DOCTYPE html><html><body>x</body></html>\n", "text/html", none},
        {"text that is no list", "hello\nworld\n", "text/plain", none},
        {"nothing at all", "", "", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AddressAnswer answer = judgeAnswer(c.head, QString::fromLatin1(c.type));
        EXPECT_EQ(answer.kind, c.kind);
        // problem is empty exactly when the address is a list or a stream.
        EXPECT_EQ(answer.problem.isEmpty(), c.kind != none) << answer.problem.toStdString();
    }
    EXPECT_EQ(judgeAnswer("<html><body>x</body></html>\n", "text/html").problem,
              "地址返回的是网页，不是频道列表");
}

TEST(AddressAnswer, AddressesJudgedByTheirForm) {
    // The extension check ignores case and the query, as b.TS?x=1 shows; .m3u, .m3u8 and
    // get.php?type=ts do not count.
    for (const char* media :
         {"http://h/a.mp4", "https://h/live/b.TS?x=1", "http://h/c.flv", "http://h/d/e.mkv"})
        EXPECT_TRUE(hasMediaExtension(QUrl(media))) << media;
    for (const char* other : {"http://h/list.m3u", "http://h/hls.m3u8", "http://h/playlist?token=1",
                              "http://h/get.php?type=ts", "http://h/"})
        EXPECT_FALSE(hasMediaExtension(QUrl(other))) << other;

    // An account address needs the get.php path itself plus both username and password. A
    // get.php.m3u path, or another path with the same query, does not count.
    EXPECT_TRUE(isProviderAccountAddress(
        QUrl("http://h:8080/get.php?username=u&password=p&type=m3u_plus&output=ts")));
    for (const char* other :
         {"http://h/get.php?username=u", "http://h/get.php.m3u?username=u&password=p",
          "http://h/list?username=u&password=p"})
        EXPECT_FALSE(isProviderAccountAddress(QUrl(other))) << other;
}

}  // namespace
}  // namespace quorvi
