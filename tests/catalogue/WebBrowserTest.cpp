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
    const Anchors anchors = walk();
    ASSERT_EQ(anchors.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(anchors[i].text, expected[i].first);
        EXPECT_EQ(anchors[i].href, expected[i].second);
    }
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

TEST(WebBrowserWalkResult, MalformedResultsGiveNoAnchors) {
    EXPECT_TRUE(WebBrowser::anchorsFromWalk({}).empty());
    EXPECT_TRUE(WebBrowser::anchorsFromWalk("not json").empty());
    EXPECT_TRUE(WebBrowser::anchorsFromWalk("{\"a\":1}").empty());
    // An odd element count keeps the complete pairs only.
    const Anchors a = WebBrowser::anchorsFromWalk(R"(["t","h","dangling"])");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].text, "t");
    EXPECT_EQ(a[0].href, "h");
}

}  // namespace
