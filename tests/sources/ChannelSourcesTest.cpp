// Which entries of a list are one channel with several sources.

#include <gtest/gtest.h>

#include "sources/ChannelLogos.h"
#include "sources/ChannelNames.h"
#include "sources/ChannelSources.h"

using namespace quorvi;

namespace {

struct Entry {
    const char* name;
    const char* tvgId = "";
};

struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::vector<ChannelSourceIndices> channels;
};

TEST(ChannelSources, EntriesThatAreOneChannel) {
    const Case cases[] = {
        {"different names stay apart", {{"CCTV-1"}, {"CCTV-2"}}, {{0}, {1}}},
        {"the same name in another case, width, spacing and quality",
         {{"CCTV-1 综合"}, {"湖南卫视"}, {"ｃｃｔｖ１综合 HD"}, {"cctv1综合高清"}},
         {{0, 2, 3}, {1}}},
        {"source marks of every form",
         {{"CCTV-1$线路2"}, {"CCTV-1 [线路3]"}, {"CCTV-1（备用）"}, {"CCTV-1【线路1】"}},
         {{0, 1, 2, 3}}},
        {"the same id whatever the names",
         {{"翡翠台", "jade.hk"}, {"TVB Jade", "JADE.hk"}},
         {{0, 1}}},
        {"different ids stay apart under one name",
         {{"新闻", "news.a"}, {"新闻", "news.b"}, {"新闻"}},
         {{0}, {1}, {2}}},
        {"a name without id joins the one id of that name, found later",
         {{"Sport"}, {"Other"}, {"SPORT", "sport.tv"}},
         {{0, 2}, {1}}},
        {"entries without a name never merge", {{""}, {""}}, {{0}, {1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Channel> entries;
        for (const Entry& e : c.entries) {
            Channel ch;
            ch.name = QString::fromUtf8(e.name);
            ch.tvgId = QString::fromUtf8(e.tvgId);
            entries.push_back(ch);
        }
        EXPECT_EQ(channelSources(entries), c.channels);
    }
}

// Channels of other lists join a shown channel by id, or by name when one
// side has no id; the links it has already are not added twice.
TEST(ChannelSources, OtherListsJoinTheShownChannelsOfTheirIdOrName) {
    const auto channel = [](const char* name, const char* id, const char* link) {
        Channel c;
        c.name = QString::fromUtf8(name);
        c.tvgId = QString::fromUtf8(id);
        c.link = QString::fromUtf8(link);
        return c;
    };
    std::vector<std::vector<Channel>> shown = {
        {channel("CCTV-1", "cctv1", "http://a/1"), channel("CCTV-1$线路2", "", "http://a/2")},
        {channel("湖南卫视", "", "http://a/3")},
        {channel("新闻", "news.a", "http://a/4")},
    };
    const std::vector<Channel> others = {
        channel("CCTV1 高清", "CCTV1", "http://b/1"),   // the same id
        channel("CCTV-1", "", "http://a/2"),            // a link it has already
        channel("湖南卫视 HD", "hunan", "http://b/3"),  // a name, the shown one has no id
        channel("新闻", "news.b", "http://b/4"),        // another id under the same name
        channel("新闻", "", "http://b/5"),              // a name, the shown one's id kept
        channel("体育", "", "http://b/6"),              // no such channel shown
    };
    joinSourcesOfOtherLists(shown, others);
    const auto links = [](const std::vector<Channel>& sources) {
        QStringList out;
        for (const Channel& c : sources) out << c.link;
        return out;
    };
    EXPECT_EQ(links(shown[0]), (QStringList{"http://a/1", "http://a/2", "http://b/1"}));
    EXPECT_EQ(links(shown[1]), (QStringList{"http://a/3", "http://b/3"}));
    EXPECT_EQ(links(shown[2]), (QStringList{"http://a/4", "http://b/5"}));
}

TEST(ChannelSources, ShownNameLeavesTheSourceMarkOut) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"CCTV-1$线路2", "CCTV-1"}, {"CCTV-1 [线路2]", "CCTV-1"},
        {"CCTV-1(备用)", "CCTV-1"}, {"CCTV-1 (HD)", "CCTV-1 (HD)"},
        {"[线路2]", "[线路2]"},     {"新闻 [直播]", "新闻 [直播]"},
    };
    for (const auto& c : cases) {
        Channel ch;
        ch.name = QString::fromUtf8(c.name);
        EXPECT_EQ(channelShownName(ch), QString::fromUtf8(c.shown)) << c.name;
    }
}

// Where a list's tvg-logo is fetched from: resolved against the list, web
// addresses only for a list from the network.
TEST(ChannelLogos, AddressesOfListLogos) {
    const QUrl web(QStringLiteral("http://lists.example/tv/index.m3u"));
    const QUrl local = QUrl::fromLocalFile(QStringLiteral("/home/u/tv/index.m3u"));
    const struct {
        const char* logo;
        QUrl list;
        const char* address;
    } cases[] = {
        {"http://img.example/a.png", web, "http://img.example/a.png"},
        {"logos/a.png", web, "http://lists.example/tv/logos/a.png"},
        {"  https://img.example/b.svg ", local, "https://img.example/b.svg"},
        {"logos/a.png", local, "file:///home/u/tv/logos/a.png"},
        {"file:///etc/a.png", local, "file:///etc/a.png"},
        {"file:///etc/a.png", web, ""},
        {"/etc/a.png", web, "http://lists.example/etc/a.png"},
        {" :", web, ""},
        {"", web, ""},
        {"javascript:alert(1)", web, ""},
        {"http://", web, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChannelLogos::address(QString::fromUtf8(c.logo), c.list),
                  QString::fromUtf8(c.address))
            << c.logo;
}

}  // namespace
