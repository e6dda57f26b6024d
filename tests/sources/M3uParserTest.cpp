// Channel lists as users have them: the parser over a table of real-world shapes.

#include <gtest/gtest.h>

#include <QStringEncoder>

#include "platform/Charset.h"
#include "sources/M3uParser.h"

using namespace quorvi;

namespace {

const QUrl kBase(QStringLiteral("http://127.0.0.1:8080/iptv/index.m3u"));

struct Expected {
    const char* name;
    const char* link;
    const char* group = "";
};

// One table row: a label that SCOPED_TRACE prints when the row fails, the raw bytes given to the
// parser, and the channels expected in the order the parser must emit them.
struct Shape {
    const char* what;
    // This is a QByteArray so that rows can hold the non-UTF-8 bodies built by gb and utf16,
    // including the zero bytes of UTF-16.
    QByteArray body;
    std::vector<Expected> channels;
};

// Encodes UTF-8 source text with gbkFromText. The row's bytes are then not UTF-8, and the parser
// has to recognise the other encoding to recover the names.
QByteArray gb(const char* utf8) {
    return gbkFromText(QString::fromUtf8(utf8));
}

// Text as UTF-16 with its byte-order mark.
QByteArray utf16(const char* utf8, QStringConverter::Encoding encoding) {
    // WriteBom puts the byte-order mark first. The rows expect the parser to take both the
    // encoding and the byte order from that mark.
    QStringEncoder encode(encoding, QStringConverter::Flag::WriteBom);
    return encode(QString::fromUtf8(utf8));
}

// Names, links and groups are compared exactly, so each row also fixes these details. The fallback
// name for a bare link is its last path segment ("cam1.m3u8", "x"), and a udp link with no path
// segment is named by its whole address. With #EXTM3U present, separator lines, plain text and a
// bare "relative/b.ts" yield nothing, while a relative line right after #EXTINF is taken as that
// entry's link.
std::vector<Shape> shapes() {
    // Several rows fix precedence. A group-title beats #EXTGRP, and an #EXTGRP placed before the
    // #EXTINF is not carried over. An empty title falls back to tvg-name. A "|User-Agent=X" suffix
    // is cut from the link. A link joined by '#' gives one channel per source, sharing name and
    // group, while "#top" on an html page stays in the link. A single bad UTF-8 byte becomes
    // U+FFFD rather than changing the encoding.
    return {
        {"plain list with attributes",
         "#EXTM3U\n#EXTINF:-1 tvg-id=\"news.cn\" tvg-logo=\"http://x/l.png\" "
         "group-title=\"新闻\",新闻频道\nhttp://a/news.ts\n",
         {{"新闻频道", "http://a/news.ts", "新闻"}}},
        {"BOM, CRLF and blank lines before the header",
         "\xEF\xBB\xBF\r\n\r\n#EXTM3U\r\n#EXTINF:-1,One\r\nhttp://a/1.ts\r\n\r\n"
         "#EXTINF:-1,Two\r\nhttp://a/2.ts\r\n",
         {{"One", "http://a/1.ts"}, {"Two", "http://a/2.ts"}}},
        {"GB18030 list",
         gb("#EXTM3U\n#EXTINF:-1 group-title=\"卫视\",湖南卫视\nhttp://a/h.ts\n"),
         {{"湖南卫视", "http://a/h.ts", "卫视"}}},
        {"URI lines without #EXTINF are named after their file",
         "#EXTM3U\nhttp://a/path/cam1.m3u8\nrtmp://b/live/x\n",
         {{"cam1.m3u8", "http://a/path/cam1.m3u8"}, {"x", "rtmp://b/live/x"}}},
        {"commas and quotes in titles, commas inside a quoted attribute",
         "#EXTM3U\n#EXTINF:-1 group-title=\"News, Local\",Weather, \"Live\" at 9\nhttp://a/w\n",
         {{"Weather, \"Live\" at 9", "http://a/w", "News, Local"}}},
        {"a link that is no address is no channel; the entry after it is",
         "#EXTM3U\n#EXTINF:-1,Bad\n//\"5\",Arc\n#EXTINF:-1,Good\nhttp://a/g\n",
         {{"Good", "http://a/g"}}},
        {"duplicate names stay, in list order",
         "#EXTM3U\n#EXTINF:-1,CCTV\nhttp://a/1\n#EXTINF:-1,CCTV\nhttp://a/2\n",
         {{"CCTV", "http://a/1"}, {"CCTV", "http://a/2"}}},
        {"relative URIs resolved against the list's address",
         "#EXTM3U\n#EXTINF:-1,Rel\n../live/news.ts\n#EXTINF:-1,Root\n/live/city.ts\n",
         {{"Rel", "http://127.0.0.1:8080/live/news.ts"},
          {"Root", "http://127.0.0.1:8080/live/city.ts"}}},
        {"an #EXTINF without URI is replaced by the next one",
         "#EXTM3U\n#EXTINF:-1,Lost\n#EXTINF:-1,Kept\nhttp://a/k\n",
         {{"Kept", "http://a/k"}}},
        {"empty title takes tvg-name; #EXTGRP gives the group",
         "#EXTM3U\n#EXTINF:-1 tvg-name=\"Alt Name\",\n#EXTGRP:Sport\nhttp://a/s\n",
         {{"Alt Name", "http://a/s", "Sport"}}},
        {"control characters dropped from names",
         "#EXTM3U\n#EXTINF:-1,Bad\x01Na\tme\x7f\nhttp://a/b\n",
         {{"BadName", "http://a/b"}}},
        {"local and script links are listed",
         "#EXTM3U\n#EXTINF:-1,File\nfile:///etc/passwd\n#EXTINF:-1,Js\njavascript:alert(1)\n",
         {{"File", "file:///etc/passwd"}, {"Js", "javascript:alert(1)"}}},
        {"separator lines and text without #EXTINF are skipped",
         "#EXTM3U\n=====sudan=====\n#EXTINF:-1,A\nhttp://a/a\nNews: today\n"
         "relative/b.ts\nudp://@239.1.1.1:5000\n",
         {{"A", "http://a/a"}, {"udp://@239.1.1.1:5000", "udp://@239.1.1.1:5000"}}},
        {"a line after #EXTINF is its link even when relative",
         "#EXTM3U\n#EXTINF:-1,Rel\nlive/a.ts\n",
         {{"Rel", "http://127.0.0.1:8080/iptv/live/a.ts"}}},
        {"#EXTGRP only when there is no group-title",
         "#EXTM3U\n#EXTGRP:Ignored\n#EXTINF:-1 group-title=\"Kept\",A\nhttp://a/a\n"
         "#EXTINF:-1,B\n#EXTGRP:Music\nhttp://a/b\n",
         {{"A", "http://a/a", "Kept"}, {"B", "http://a/b", "Music"}}},
        {"a list of links without #EXTM3U",
         "http://a/1.ts\n\n# a comment\nrtmp://b/live/x\n",
         {{"1.ts", "http://a/1.ts"}, {"x", "rtmp://b/live/x"}}},
        {"a link list without #EXTM3U with #EXTINF lines",
         "#EXTINF:-1,One\nhttp://a/1.ts|User-Agent=X\n",
         {{"One", "http://a/1.ts"}}},
        {"UTF-8 with a bad byte stays UTF-8",
         "#EXTM3U\n#EXTINF:-1 group-title=\"卫视\",湖南\xFF卫视\nhttp://a/h.ts\n",
         {{"湖南\uFFFD卫视", "http://a/h.ts", "卫视"}}},
        {"UTF-16 little endian with a BOM",
         utf16("#EXTM3U\r\n#EXTINF:-1 group-title=\"卫视\",湖南卫视\r\nhttp://a/h.ts\r\n",
               QStringConverter::Utf16LE),
         {{"湖南卫视", "http://a/h.ts", "卫视"}}},
        {"UTF-16 big endian with a BOM",
         utf16("#EXTM3U\n#EXTINF:-1,频道\nhttp://a/b\n", QStringConverter::Utf16BE),
         {{"频道", "http://a/b"}}},
        {"links joined with # are one entry's sources; a fragment stays",
         "#EXTM3U\n#EXTINF:-1 group-title=\"央视\",CCTV-1\n"
         "http://a/1.m3u8#http://b/1.m3u8#rtp://239.0.0.1:5000\n"
         "#EXTINF:-1,Page\nhttp://a/p.html#top\n",
         {{"CCTV-1", "http://a/1.m3u8", "央视"},
          {"CCTV-1", "http://b/1.m3u8", "央视"},
          {"CCTV-1", "rtp://239.0.0.1:5000", "央视"},
          {"Page", "http://a/p.html#top"}}},
        {"CR alone ends lines",
         "#EXTM3U\r#EXTINF:-1,One\rhttp://a/1.ts\r#EXTINF:-1,Two\rhttp://a/2.ts\r",
         {{"One", "http://a/1.ts"}, {"Two", "http://a/2.ts"}}},
    };
}

// ASSERT on kind and count ends the whole test at the first row that fails them. This keeps the
// inner loop from indexing past the parsed channels, and the parser's problem text is printed with
// the failure.
TEST(M3uParser, RealWorldShapes) {
    for (const Shape& s : shapes()) {
        SCOPED_TRACE(s.what);
        const Playlist p = parseM3u(s.body, kBase);
        ASSERT_EQ(p.kind, PlaylistKind::Channels) << p.problem.toStdString();
        ASSERT_EQ(p.channels.size(), s.channels.size());
        for (size_t i = 0; i < s.channels.size(); ++i) {
            EXPECT_EQ(p.channels[i].name, QString::fromUtf8(s.channels[i].name));
            EXPECT_EQ(p.channels[i].link, QString::fromUtf8(s.channels[i].link));
            EXPECT_EQ(p.channels[i].group, QString::fromUtf8(s.channels[i].group));
        }
    }
}

// Groups are listed once each, in first-seen order. A channel with no group adds the empty string
// as its own group: A 体育, B 新闻, C none, D 体育 gives 体育, 新闻, "". tvgLogo stays relative
// ("logo/a.png"), unlike links.
TEST(M3uParser, KeepsAttributesAndGroupsInFirstAppearanceOrder) {
    const Playlist p = parseM3u(
        "#EXTM3U\n#EXTINF:-1 tvg-id=\"a.cn\" tvg-name=\"A\" tvg-logo=\"logo/a.png\" "
        "group-title=\"体育\",A\nhttp://x/a\n"
        "#EXTINF:-1 group-title=\"新闻\",B\nhttp://x/b\n"
        "#EXTINF:-1,C\nhttp://x/c\n"
        "#EXTINF:-1 group-title=\"体育\",D\nhttp://x/d\n",
        kBase);
    ASSERT_EQ(p.channels.size(), 4u);
    EXPECT_EQ(p.channels[0].tvgId, "a.cn");
    EXPECT_EQ(p.channels[0].tvgName, "A");
    EXPECT_EQ(p.channels[0].tvgLogo, "logo/a.png");
    EXPECT_EQ(p.groups, (QStringList{"体育", "新闻", ""}));
}

// Guides come from url-tvg and x-tvg-url, split on commas, trimmed, and with empty pieces dropped.
// Relative pieces are resolved against kBase, and repeats are kept once in first order. Attribute
// names match in any case. A shift may be unquoted or fractional. In the "abc" and "99" case
// neither value is taken, so the shift stays 0.
TEST(M3uParser, HeaderGuidesAndShift) {
    const struct {
        const char* what;
        QByteArray header;
        QStringList guides;
        double shift;
    } cases[] = {
        {"no attributes", "#EXTM3U", {}, 0},
        {"url-tvg", "#EXTM3U url-tvg=\"http://g/e.xml.gz\"", {"http://g/e.xml.gz"}, 0},
        {"x-tvg-url, several, spaces, a relative one",
         "#EXTM3U x-tvg-url=\"http://g/a.xml, guide.xml.xz ,,\"",
         {"http://g/a.xml", "http://127.0.0.1:8080/iptv/guide.xml.xz"},
         0},
        {"both names, duplicates once, shift unquoted",
         "#EXTM3U url-tvg=\"http://g/a.xml\" x-tvg-url=\"http://g/a.xml,http://g/b.xml\" "
         "tvg-shift=+8",
         {"http://g/a.xml", "http://g/b.xml"},
         8},
        {"fractional negative shift", "#EXTM3U tvg-shift=\"-1.5\"", {}, -1.5},
        {"shift that is not a number or too large", "#EXTM3U tvg-shift=abc TVG-SHIFT=99", {}, 0},
        {"upper-case names",
         "#EXTM3U URL-TVG=\"http://g/u.xml\" Tvg-Shift=\"2\"",
         {"http://g/u.xml"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Playlist p = parseM3u(c.header + "\n#EXTINF:-1,A\nhttp://x/a\n", kBase);
        ASSERT_EQ(p.kind, PlaylistKind::Channels);
        EXPECT_EQ(p.guideAddresses, c.guides);
        EXPECT_DOUBLE_EQ(p.guideShiftHours, c.shift);
        EXPECT_EQ(p.channels.size(), 1u);
    }
}

// #EXTVLCOPT lines between an #EXTINF and its link, and http-referrer/http-user-agent attributes,
// belong to that entry alone. Plain gets empty values even though both earlier entries set them. A
// value holding control characters is dropped whole rather than cleaned, so Evil's user agent is
// empty, not "okx".
TEST(M3uParser, PerChannelOptionsApplyToTheNextEntryOnly) {
    const Playlist p = parseM3u(
        "#EXTM3U\n#EXTINF:-1,Locked\n#EXTVLCOPT:http-referrer=http://site/page\n"
        "#EXTVLCOPT:http-user-agent=Agent/1.0\nhttp://x/locked\n"
        "#EXTINF:-1 http-referrer=\"http://other/\" http-user-agent=\"UA 2\",Attr\nhttp://x/a\n"
        "#EXTINF:-1,Plain\nhttp://x/p\n"
        "#EXTINF:-1,Evil\n#EXTVLCOPT:http-user-agent=ok\x01\x02\x03x\nhttp://x/e\n",
        kBase);
    ASSERT_EQ(p.channels.size(), 4u);
    EXPECT_EQ(p.channels[0].referrer, "http://site/page");
    EXPECT_EQ(p.channels[0].userAgent, "Agent/1.0");
    EXPECT_EQ(p.channels[1].referrer, "http://other/");
    EXPECT_EQ(p.channels[1].userAgent, "UA 2");
    EXPECT_TRUE(p.channels[2].referrer.isEmpty());
    EXPECT_TRUE(p.channels[2].userAgent.isEmpty());
    EXPECT_TRUE(p.channels[3].userAgent.isEmpty());  // a value with control characters
}

// Each form a list gives a channel's headers in, one row a form; the row's
// last channel is checked.
TEST(M3uParser, HeaderFormsAndTheirStrength) {
    // Only the last channel of each body is checked, so a row can place entries before it. In the
    // strength row the user agent is given as i, k, v, h and s, and v is kept. The referrer is
    // given as i, h and s, and h is kept. The origin is given as k and s, and k is kept. The
    // cookie comes only from the suffix. KODIPROP values and suffix values are percent-decoded.
    const struct {
        const char* what;
        QByteArray body;
        const char* link;
        const char* referrer;
        const char* userAgent;
        const char* origin;
        const char* cookie;
        // Headers other than the four named fields, in order, as "Name: value". A numeric JSON
        // value such as "n":5 gives no entry. A referrer with an encoded CR LF and a name with a
        // space are dropped, while Good=1 stays.
        QStringList headers;
    } cases[] = {
        {"#EXTVLCOPT with quotes removed",
         "#EXTINF:-1,A\n#EXTVLCOPT:http-user-agent=\"Dalvik/2.1.0 (Linux; U; Android 9)\"\n"
         "#EXTVLCOPT:http-origin='http://o'\n#EXTVLCOPT:http-referrer=http://r/\nhttp://x/a\n",
         "http://x/a",
         "http://r/",
         "Dalvik/2.1.0 (Linux; U; Android 9)",
         "http://o",
         "",
         {}},
        {"#EXTHTTP JSON",
         "#EXTINF:-1,A\n#EXTHTTP:{\"referer\":\"http://r/"
         "\",\"user-agent\":\"U\",\"origin\":\"http://o\","
         "\"cookie\":\"a=1; b=2\",\"X-Token\":\"t,1\",\"n\":5}\nhttp://x/a\n",
         "http://x/a",
         "http://r/",
         "U",
         "http://o",
         "a=1; b=2",
         {"X-Token: t,1"}},
        {"#KODIPROP stream and manifest headers, other properties ignored",
         "#KODIPROP:inputstream.adaptive.stream_headers=Referer=http%3A%2F%2Fr%2F&User-Agent=U%201"
         "&Cookie=a%3D1\n#KODIPROP:inputstream.adaptive.license_type=com.widevine.alpha\n"
         "#KODIPROP:inputstream.adaptive.manifest_headers=Origin=http%3A%2F%2Fo\n"
         "#EXTINF:-1,A\nhttp://x/a\n",
         "http://x/a",
         "http://r/",
         "U 1",
         "http://o",
         "a=1",
         {}},
        {"the |k=v suffix of the link, names in any case",
         "#EXTINF:-1,A\nhttp://x/a.ts?t=1|User-Agent=Foo/1.0&referer=http%3A%2F%2Fx%2F"
         "&X-Forwarded-For=1.2.3.4&ORIGIN=http://o\n",
         "http://x/a.ts?t=1",
         "http://x/",
         "Foo/1.0",
         "http://o",
         "",
         {"X-Forwarded-For: 1.2.3.4"}},
        {"#EXTINF attributes referrer and user-agent",
         "#EXTINF:-1 referrer=\"http://r/\" user-agent=\"U A\",A\nhttp://x/a\n",
         "http://x/a",
         "http://r/",
         "U A",
         "",
         "",
         {}},
        {"a header given several ways: the stronger form wins",
         "#EXTINF:-1 http-user-agent=\"i\" http-referrer=\"i\",A\n"
         "#KODIPROP:inputstream.adaptive.stream_headers=User-Agent=k&Origin=k\n"
         "#EXTVLCOPT:http-user-agent=v\n"
         "#EXTHTTP:{\"User-Agent\":\"h\",\"Referer\":\"h\"}\n"
         "http://x/a|user-agent=s&Referer=s&Origin=s&Cookie=s\n",
         "http://x/a",
         "h",
         "v",
         "k",
         "s",
         {}},
        {"headers with control characters or bad names are dropped",
         "#EXTINF:-1,A\n#EXTHTTP:{\"user-agent\":\"a\\u0001b\",\"cookie\":\"c\\r\\nX: y\"}\n"
         "http://x/a|Referer=a%0D%0AEvil:1&Bad%20Name=1&Good=1\n",
         "http://x/a",
         "",
         "",
         "",
         "",
         {"Good: 1"}},
        {"headers hold for their entry only",
         "#EXTHTTP:{\"cookie\":\"c\"}\n#EXTINF:-1,A\nhttp://x/a|Origin=o\n#EXTINF:-1,B\nhttp://x/"
         "b\n",
         "http://x/b",
         "",
         "",
         "",
         "",
         {}},
    };
    // Each body gets #EXTM3U prepended. back() is taken only after ASSERT_FALSE(empty), because
    // back() on an empty vector is undefined.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Playlist p = parseM3u("#EXTM3U\n" + c.body, kBase);
        ASSERT_EQ(p.kind, PlaylistKind::Channels) << p.problem.toStdString();
        ASSERT_FALSE(p.channels.empty());
        const Channel& ch = p.channels.back();
        EXPECT_EQ(ch.link, QString::fromUtf8(c.link));
        EXPECT_EQ(ch.referrer, QString::fromUtf8(c.referrer));
        EXPECT_EQ(ch.userAgent, QString::fromUtf8(c.userAgent));
        EXPECT_EQ(ch.origin, QString::fromUtf8(c.origin));
        EXPECT_EQ(ch.cookie, QString::fromUtf8(c.cookie));
        EXPECT_EQ(ch.headers, c.headers);
    }
}

// These attributes are kept as their raw strings ("-2", "7", the {utc} template). Only A carries
// them. B's extras tests false, so code reading them must check first.
TEST(M3uParser, KeepsNumberingAndArchiveAttributes) {
    const Playlist p = parseM3u(
        "#EXTM3U\n#EXTINF:-1 tvg-chno=\"101\" tvg-shift=\"-2\" catchup=\"default\" "
        "catchup-type=append catchup-days=\"7\" catchup-source=\"?utc={utc}&lutc={lutc}\" "
        "timeshift=\"3\" tvg-rec=\"5\",A\nhttp://x/a\n#EXTINF:-1,B\nhttp://x/b\n",
        kBase);
    ASSERT_EQ(p.channels.size(), 2u);
    ASSERT_TRUE(p.channels[0].extras);
    const ChannelExtras& a = *p.channels[0].extras;
    EXPECT_EQ(a.chno, "101");
    EXPECT_EQ(a.tvgShift, "-2");
    EXPECT_EQ(a.catchup, "default");
    EXPECT_EQ(a.catchupType, "append");
    EXPECT_EQ(a.catchupDays, "7");
    EXPECT_EQ(a.catchupSource, "?utc={utc}&lutc={lutc}");
    EXPECT_EQ(a.timeshift, "3");
    EXPECT_EQ(a.tvgRec, "5");
    EXPECT_FALSE(p.channels[1].extras);  // an entry without them holds none
}

// Both a media playlist (target duration and segments) and a master playlist (variant streams)
// count as one programme, not a channel list. The kind is Stream, and the single channel links to
// the list's own address, named after its file without the extension ("stream" from stream.m3u8).
TEST(M3uParser, HlsPlaylistIsOneProgramme) {
    const QUrl url(QStringLiteral("http://h/live/stream.m3u8"));
    for (const char* body :
         {"#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:6\n#EXTINF:6.0,\nseg1.ts\n",
          "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nlow/index.m3u8\n"}) {
        const Playlist p = parseM3u(body, url);
        EXPECT_EQ(p.kind, PlaylistKind::Stream);
        ASSERT_EQ(p.channels.size(), 1u);
        EXPECT_EQ(p.channels[0].link, url.toString());
        EXPECT_EQ(p.channels[0].name, "stream");
    }
}

// An empty body, a BOM with spaces, and UTF-16 whitespace all count as empty. HTML and binary
// bodies each get their own text. Links mixed with plain text and no #EXTM3U are refused. A header
// plus a title with no link gives the no-channels text.
TEST(M3uParser, WhatIsNotAListSaysWhy) {
    const struct {
        // The PNG row passes length 16 explicitly, because its literal holds zero bytes that would
        // otherwise end it early.
        QByteArray body;
        const char* problem;
    } cases[] = {
        {"", "频道列表是空的"},
        {"\xEF\xBB\xBF  \n", "频道列表是空的"},
        {"<!DOCTYPE html><html><body>Not found</body></html>", "地址返回的是网页，不是频道列表"},
        {QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "地址的内容不是文本，不是频道列表"},
        {"http://a/1.ts\njust some text\n", "内容不是频道列表（缺少 #EXTM3U）"},
        {utf16(" \n", QStringConverter::Utf16LE), "频道列表是空的"},
        {"#EXTM3U\n\n#EXTINF:-1,Only a title\n", "频道列表里没有频道"},
    };
    for (const auto& c : cases) {
        const Playlist p = parseM3u(c.body, kBase);
        EXPECT_EQ(p.kind, PlaylistKind::NotPlaylist);
        EXPECT_TRUE(p.channels.empty());
        EXPECT_EQ(p.problem, QString::fromUtf8(c.problem));
    }
}

// The name is the last path segment without its extension, or the host when the path is empty;
// non-ASCII local file names work the same way. A #PLAYLIST line sets the parsed title.
TEST(M3uParser, ListNames) {
    EXPECT_EQ(playlistNameFor(QUrl("http://h/iptv/index.m3u")), "index");
    EXPECT_EQ(playlistNameFor(QUrl("http://example.org/")), "example.org");
    EXPECT_EQ(playlistNameFor(QUrl::fromLocalFile("/home/u/我的频道.m3u8")), "我的频道");
    EXPECT_EQ(parseM3u("#EXTM3U\n#PLAYLIST:家里的\nhttp://a/1\n", kBase).title, "家里的");
}

}  // namespace
