// Link kinds, private-link decoding and the search of pages for the player.

#include <gtest/gtest.h>

#include "videosite/LinkKinds.h"
#include "videosite/PlayerExtraction.h"

namespace quorvi {
namespace {

// A link and the kind linkKind must give for it.
struct KindCase {
    const char* link;
    LinkKind kind;
};

TEST(LinkKindsTest, VideoPagesComeFirstThenPrivateLinksThenTheRest) {
    const KindCase cases[] = {
        {"http://h/v/v_show/id_XMTAw.html", LinkKind::VideoPage},
        {"http://h/v/v_show/id_xmTAw.html", LinkKind::Other},  // letter case significant
        {"HEHE://h/v_show/id_XM1l", LinkKind::VideoPage},      // never a private link then
        {"HEHE://h/a.htmll", LinkKind::PrivateLink},
        {"hehe://h/a.htmll", LinkKind::PrivateLink},
        {"HeHe://x", LinkKind::PrivateLink},
        {"HEHE:/h/a.html", LinkKind::Other},
        {" HEHE://h/a.html", LinkKind::Other},
        {"http://h/HEHE://a", LinkKind::Other},
        {"", LinkKind::Other},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(linkKind(QString::fromUtf8(c.link)), c.kind) << c.link;
}

// A private link, the address decodePrivateLink must give for it, and its mode character.
struct DecodeCase {
    const char* link;
    const char* address;
    char16_t mode;
};

TEST(LinkKindsTest, PrivateLinksLoseEveryMarkerAndTheirModeLetter) {
    const DecodeCase cases[] = {
        {"HEHE://h:1/v/<hehe>play/closed.html<hehe>l", "http://h:1/v/play/closed.html", u'l'},
        {"hehe://h/v/play/<HeHe>selfclosing.htmlL", "http://h/v/play/selfclosing.html", u'l'},
        {"HEHE://h/v/<hehe>a.htmlZ", "http://h/v/a.html", u'z'},
        {"HEHE://h/<hehe><embed src=\"x\" /><hehe>x", "http://h/<embed src=\"x\" />", u'x'},
        // the mode letter goes before the markers: a marker cut by it stays cut
        {"HEHE://h/a<hehe>", "http://h/a<hehe", u'>'},
        // every "HEHE://" goes, not only the first
        {"HEHE://h/HEHE://a.htmll", "http://h/a.html", u'l'},
        {"HEHE://", "http://", u'/'},
    };
    for (const DecodeCase& c : cases) {
        const PrivateLink d =
            decodePrivateLink(QString::fromUtf8(c.link), QStringLiteral("<hehe>"));
        EXPECT_EQ(d.address, QString::fromUtf8(c.address)) << c.link;
        EXPECT_EQ(d.mode, QChar(c.mode)) << c.link;
    }
}

// Only an embed written as value='<embed src="…" quality counts, in lowercase, with a single quote
// and a space before quality. The first case skips the bare embed before it and returns b/1.swf. A
// double quote, a newline or an upper-case EMBED gives an empty address.
TEST(PlayerExtractionTest, VideoPageAddressIsTheFirstCopyCodeEmbed) {
    const struct {
        const char* page;
        const char* address;
    } cases[] = {
        {"<embed src=\"http://a/p.flv\" quality=\"high\"> value='<embed src=\"http://b/1.swf\" "
         "quality=\"high\"' value='<embed src=\"http://c/2.swf\" quality",
         "http://b/1.swf"},
        {"value='<embed src=\"\" quality", ""},
        {"value='<EMBED src=\"http://b/1.swf\" quality", ""},  // letter case significant
        {"value=\"<embed src=\"http://b/1.swf\" quality", ""},
        {"value='<embed src=\"http://b/1.swf\"\nquality", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(videoPagePlayerAddress(QString::fromUtf8(c.page)), QString::fromUtf8(c.address))
            << c.page;
}

// The text between the first lowercase <title> and the next </title>. An empty title stays empty.
// When a marker is missing, only upper-case, or in the wrong order, the fallback "L" is returned.
TEST(PlayerExtractionTest, VideoPageTitleBetweenTheFirstMarkersOrTheFallback) {
    const struct {
        const char* page;
        const char* title;
    } cases[] = {
        {"<head><title>城市夜景 - 乐看</title></head><title>second</title>", "城市夜景 - 乐看"},
        {"<title></title>", ""},
        {"<TITLE>a</TITLE>", "L"},
        {"<title>no end", "L"},
        {"no start</title>", "L"},
        {"</title>x<title>y", "L"},
        {"", "L"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(videoPageTitle(QString::fromUtf8(c.page), QStringLiteral("L")),
                  QString::fromUtf8(c.title))
            << c.page;
}

// The result is nullopt when no Flash embed is found and an empty string when src is empty, so the
// two cases are kept apart. Tags and the type are matched in any case. The first embed reaches up
// to a </embed> found after it, past its own "/>". Without one it ends at "/>", so a Flash type
// after that point does not count. A </embed> that appears only before the embed gives nullopt.
TEST(PlayerExtractionTest, EmbedAddressFromTheFirstFlashEmbed) {
    const struct {
        const char* what;
        const char* content;
        std::optional<const char*> address;
    } cases[] = {
        {"closed",
         "<p><embed src=\"http://h/d.flv\" type=\"application/x-shockwave-flash\">"
         "</embed></p>",
         "http://h/d.flv"},
        {"upper-case markers",
         "<EMBED SRC=\"http://h/d.flv\" TYPE=\"Application/X-Shockwave-Flash\">"
         "</EMBED>",
         "http://h/d.flv"},
        {"self-closing, no </embed> anywhere",
         "<embed src=\"http://h/w.flv\" type=\"application/x-shockwave-flash\" />"
         "<embed src=\"http://h/2.flv\" />",
         "http://h/w.flv"},
        {"</embed> elsewhere cuts the first embed at it, past its own />",
         "<embed src=\"http://h/m.flv\" type=\"application/x-shockwave-flash\" /><p/>"
         "<embed src=\"http://h/k.flv\" type=\"application/x-shockwave-flash\"></embed>",
         "http://h/m.flv"},
        {"</embed> before the first embed only",
         "</embed><embed src=\"http://h/a.flv\" "
         "type=\"application/x-shockwave-flash\" />",
         {}},
        {"Flash type only outside the first embed",
         "<embed src=\"http://h/n.flv\" />\n<object type=\"application/x-shockwave-flash\">",
         {}},
        {"no Flash type at all", "<embed src=\"http://h/n.flv\"></embed>", {}},
        {"Flash type without an embed", "<object type=\"application/x-shockwave-flash\"/>", {}},
        {"embed without src",
         "<embed data=\"http://h/a.flv\" "
         "type=\"application/x-shockwave-flash\" />",
         {}},
        {"src without its closing quote",
         "<embed type=\"application/x-shockwave-flash\" "
         "src=\"http://h/a.flv />",
         {}},
        {"decoded private text",
         "http://h/<embed src=\"http://h/s.flv\" "
         "type=\"application/x-shockwave-flash\" />",
         "http://h/s.flv"},
        {"empty src", "<embed src=\"\" type=\"application/x-shockwave-flash\"/>", ""},
    };
    for (const auto& c : cases) {
        const std::optional<QString> got = embedPlayerAddress(QString::fromUtf8(c.content));
        if (c.address) {
            ASSERT_TRUE(got.has_value()) << c.what;
            EXPECT_EQ(*got, QString::fromUtf8(*c.address)) << c.what;
        } else {
            EXPECT_FALSE(got.has_value()) << c.what << ": " << got.value_or("").toStdString();
        }
    }
}

// Starts at the first case-sensitive ",kw =" with the marker included and stops two characters
// before ",isPlayPage =". For example, ",kw =\"海边日出\",isPlayPage" gives ",kw =\"海边日出", dropping
// the closing quote. Likewise ",kw =,isPlayPage =" gives ",kw ". A missing marker or an end marker
// first gives the fallback "F".
TEST(PlayerExtractionTest, PlayPageTitleFromKwToBeforeIsPlayPage) {
    const struct {
        const char* text;
        const char* title;
    } cases[] = {
        // the marker is part of the title; the character before ",isPlayPage =" is not
        {"var videoId = 1001,kw =\"海边日出\",isPlayPage = true;", ",kw =\"海边日出"},
        {"a,kw =b,isPlayPage =c,kw =d,isPlayPage =", ",kw ="},
        {",kw =,isPlayPage =", ",kw "},
        {",KW =\"x\",isPlayPage =", "F"},
        {",kw =\"x\",isplaypage =", "F"},
        {",isPlayPage = 1,kw =\"x\"", "F"},
        {"", "F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(playPageTitle(QString::fromUtf8(c.text), QStringLiteral("F")),
                  QString::fromUtf8(c.title))
            << c.text;
}

// The first bytes are valid UTF-8 and are read as such. The second pair is not valid UTF-8 and is
// read as GB18030, giving the same character. No bytes give an empty string.
TEST(PlayerExtractionTest, PageTextReadsUtf8AndFallsBackToGb18030) {
    EXPECT_EQ(pageText(QByteArray("kw =\"\xe6\xb5\xb7\"")), QStringLiteral("kw =\"海\""));
    EXPECT_EQ(pageText(QByteArray("kw =\"\xba\xa3\"")), QStringLiteral("kw =\"海\""));
    EXPECT_EQ(pageText(QByteArray()), QString());
}

}  // namespace
}  // namespace quorvi
