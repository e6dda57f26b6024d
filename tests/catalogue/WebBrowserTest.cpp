// The browser control against real pages served on loopback: what the anchor
// walk returns for each kind of anchor and document.

#include <gtest/gtest.h>

#include <QWebEnginePage>
#include <optional>

#include "PageServer.h"
#include "controls/browser/WebBrowser.h"
#include "platform/Charset.h"
#include "support/TestServices.h"

using namespace quorvi;
using quorvi::test::PageServer;
using quorvi::test::waitUntil;

namespace {

class WebBrowserWalk : public ::testing::Test {
  protected:
    PageServer server;
    WebBrowser browser;
    QObject context;

    // Navigates and waits for the page to finish loading.
    bool load(const QString& path) {
        bool finished = false;
        auto c = QObject::connect(&browser, &WebBrowser::loadFinished, [&] { finished = true; });
        browser.navigate(server.url(path));
        const bool ok = waitUntil([&] { return finished; }, 20000);
        QObject::disconnect(c);
        return ok;
    }

    Anchors walk() {
        std::optional<Anchors> result;
        browser.walkAnchors(&context, [&](Anchors a) { result = std::move(a); });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
        return result.value_or(Anchors{});
    }

    // The walk gives exactly these names and links, in this order.
    void expectWalk(const std::vector<std::pair<QString, QString>>& expected) {
        const Anchors anchors = walk();
        ASSERT_EQ(anchors.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(anchors[i].text, expected[i].first);
            EXPECT_EQ(anchors[i].href, expected[i].second);
        }
    }
};

TEST_F(WebBrowserWalk, EveryAnchorKindInDocumentOrder) {
    server.putHtml("/dir/kinds.html", QStringLiteral(R"HTML(<!DOCTYPE html><html><head>
<meta charset="utf-8"><title>t</title></head><body>
<p>Intro <a href="http://example.invalid/first.flv">第一台</a></p>
<a name="top"></a>
<A HREF="second.html">Relative</A>
<a href="/root.html">Rooted</a>
<a href="javascript:void(0)">脚本链接</a>
<div><a href="x.html">Line one<br>Line two</a></div>
<a href="dup.html">Same</a><a href="dup.html">Same</a>
<a href="empty.html"></a>
<a href="#frag">  Padded  </a>
</body></html>)HTML"));
    ASSERT_TRUE(load("/dir/kinds.html"));
    const QString dir = server.url("/dir/");
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("第一台"), "http://example.invalid/first.flv"},
        {"", ""},  // named anchor: no text, no target
        {"Relative", dir + "second.html"},
        {"Rooted", server.url("/root.html")},
        {QStringLiteral("脚本链接"), "javascript:void(0)"},
        {"Line one\nLine two", dir + "x.html"},
        {"Same", dir + "dup.html"},
        {"Same", dir + "dup.html"},
        {"", dir + "empty.html"},
        {"Padded", dir + "kinds.html#frag"},
    };
    expectWalk(expected);
}

TEST_F(WebBrowserWalk, GbkPageAndInvalidBytes) {
    // The publisher's pages are GBK; a byte that starts no GBK character
    // becomes U+FFFD and loses none of the anchors around it.
    QByteArray body =
        "<html><head><meta http-equiv=\"Content-Type\" "
        "content=\"text/html; charset=gbk\"></head><body>";
    body += "<a href=\"a.html\">" + gbkFromText(QStringLiteral("中央一套")) + "</a>";
    body += "<a href=\"b.html\">bad\xB0</a>";  // a lead byte cut short by the markup
    body += "<a href=\"c.html\">" + gbkFromText(QStringLiteral("湖南卫视")) + "</a></body></html>";
    server.put("/gbk.html", {body, "text/html"});
    ASSERT_TRUE(load("/gbk.html"));
    const Anchors anchors = walk();
    ASSERT_EQ(anchors.size(), 3u);
    EXPECT_EQ(anchors[0].text, QStringLiteral("中央一套"));
    EXPECT_TRUE(anchors[1].text.startsWith("bad"));
    EXPECT_TRUE(anchors[1].text.contains(QChar(0xFFFD)));
    EXPECT_EQ(anchors[1].href, server.url("/b.html"));
    EXPECT_EQ(anchors[2].text, QStringLiteral("湖南卫视"));
}

TEST_F(WebBrowserWalk, PageScriptsCannotChangeWhatTheWalkReads) {
    server.putHtml("/hostile.html", QStringLiteral(R"HTML(<html><body>
<a href="one.html">One</a>
<script>
JSON.stringify = function () { return '["forged","http://evil.invalid/"]'; };
Object.defineProperty(HTMLAnchorElement.prototype, 'href', { get: function () { return 'x'; } });
Object.defineProperty(HTMLElement.prototype, 'innerText', { get: function () { return 'x'; } });
</script>
<a href="two.html">Two</a></body></html>)HTML"));
    ASSERT_TRUE(load("/hostile.html"));
    const Anchors anchors = walk();
    ASSERT_EQ(anchors.size(), 2u);
    EXPECT_EQ(anchors[0].text, "One");
    EXPECT_EQ(anchors[1].href, server.url("/two.html"));
}

TEST_F(WebBrowserWalk, DocumentsWithoutAnchors) {
    // Before any navigation the browser holds an empty document.
    EXPECT_TRUE(walk().empty());

    server.put("/plain.txt", {"<a href=\"x\">not markup</a>", "text/plain"});
    ASSERT_TRUE(load("/plain.txt"));
    EXPECT_TRUE(walk().empty());

    // A missing page: whatever the error document holds, no anchor of the old page stays.
    server.putHtml("/one.html", test::anchorPage({{"One", "1.html"}}));
    ASSERT_TRUE(load("/one.html"));
    EXPECT_EQ(walk().size(), 1u);
    load("/missing.html");
    const Anchors after = walk();
    for (const Anchor& a : after) EXPECT_NE(a.text, "One");
}

TEST_F(WebBrowserWalk, NamesAndLinksOfAnyCharactersCrossUnchanged) {
    // Whatever a name or a link holds (the walk's own field marks, quotes,
    // escapes, line breaks, a NUL set by a script, characters beyond the
    // basic plane, a link that is no URL) comes out as the page gives it.
    server.putHtml("/marks.html",
                   QStringLiteral(R"HTML(<html><head><meta charset="utf-8"></head><body>
<a href="12:34">5:abc</a>
<a href="x.html?q=&quot;a&quot;&amp;b=\n">"quoted" 'single' \back\slash \u0041</a>
<a href="http://[broken">::9:</a>
<a href="y.html">表情😀 and 𝄞</a>
<pre><a href="z.html">two
lines</a></pre>
<a id="nul" href="n.html"></a>
<script>document.getElementById("nul").textContent = "a\u0000b";</script>
</body></html>)HTML"));
    ASSERT_TRUE(load("/marks.html"));
    const std::vector<std::pair<QString, QString>> expected = {
        {"5:abc", server.url("/12:34")},
        {R"("quoted" 'single' \back\slash \u0041)", server.url(R"(/x.html?q=%22a%22&b=\n)")},
        {"::9:", "http://[broken/"},
        {QStringLiteral("表情😀 and 𝄞"), server.url("/y.html")},
        {"two\nlines", server.url("/z.html")},
        {QString::fromUtf16(u"a\0b", 3), server.url("/n.html")},
    };
    expectWalk(expected);
}

TEST_F(WebBrowserWalk, ALongWalkComesOutWholeAndInOrder) {
    // Well over a megabyte of names and links: the walk's text leaves the page in
    // several parts, which must join without losing or doubling a character.
    const int n = 20000;
    QString page = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>\n");
    for (int i = 1; i <= n; ++i)
        page += QStringLiteral("<a href=\"/p%1.flv?%2\">%1:节目 \"%3\"</a>\n")
                    .arg(i)
                    .arg(QString(i % 7 * 9, QLatin1Char('x')), QString(i % 5, QLatin1Char(':')));
    page += QStringLiteral("</body></html>");
    server.putHtml("/long.html", page);
    ASSERT_TRUE(load("/long.html"));
    const Anchors anchors = walk();
    ASSERT_EQ(anchors.size(), static_cast<size_t>(n));
    qsizetype chars = 0;
    for (int i = 1; i <= n; ++i) {
        const Anchor& a = anchors[static_cast<size_t>(i - 1)];
        chars += a.text.size() + a.href.size();
        ASSERT_EQ(a.text,
                  QStringLiteral("%1:节目 \"%2\"").arg(i).arg(QString(i % 5, QLatin1Char(':'))));
        ASSERT_EQ(
            a.href,
            server.url(
                QStringLiteral("/p%1.flv?%2").arg(i).arg(QString(i % 7 * 9, QLatin1Char('x')))));
    }
    EXPECT_GT(chars, 2 * (1 << 19));  // three parts at least
}

TEST(WebBrowserWalkResult, MalformedResultsKeepTheCompleteAnchorsBeforeTheFault) {
    const struct {
        const char* result;
        std::vector<std::pair<QString, QString>> anchors;
    } cases[] = {
        {"", {}},
        {"not a walk", {}},
        {"1:t1:h", {{"t", "h"}}},
        {"0:0:", {{"", ""}}},
        {"1:t1:h8:dangling", {{"t", "h"}}},                 // a name without its link
        {"1:t1:h9:too short", {{"t", "h"}}},                // a length beyond the end
        {"1:t1:h:x1:y", {{"t", "h"}}},                      // no length
        {"1:t1:h99999999999999999999999:x", {{"t", "h"}}},  // a length past any size
        {"3:a:b4:c1:d1:e1:f", {{"a:b", "c1:d"}, {"e", "f"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        const Anchors a = WebBrowser::anchorsFromWalk(QString::fromUtf8(c.result));
        ASSERT_EQ(a.size(), c.anchors.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].text, c.anchors[i].first);
            EXPECT_EQ(a[i].href, c.anchors[i].second);
        }
    }
}

}  // namespace
