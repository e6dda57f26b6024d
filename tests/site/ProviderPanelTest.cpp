// The demo site's provider panel: the player API's answers for the demo,
// expired and big accounts and a wrong password, the account's list and
// guide, and its films, live channels and archive at the panel's paths.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Fetch.h"
#include "sources/ProviderApi.h"
#include "support/DemoSiteSuite.h"

namespace quorvi::test {
namespace {

// Checks the demo site's imitation of a provider panel by fetching its player_api.php, get.php,
// xmltv.php, /movie/, /live/ and /timeshift/ paths, then reading the answers with the ProviderApi
// readers or as raw JSON. The tests give every account the same kPassword, so the user name alone
// picks the account state or, for a name such as big-2000-3000, the size of the catalogue. site_
// comes from DemoSiteSuite; each test only builds addresses on it and compares status codes,
// bodies and parsed values.
const QString kPassword = QStringLiteral("demo-Pw7x");

class ProviderPanelTest : public DemoSiteSuite {
  protected:
    // Builds a player API address. rest is appended as given, so it must begin with &, as in
    // "&action=get_live_streams". user and password are put in by arg without any escaping.
    static QString api(const QString& user, const QString& password, const QString& rest = {}) {
        return site_->url(
            QStringLiteral("/player_api.php?username=%1&password=%2%3").arg(user, password, rest));
    }
};

TEST_F(ProviderPanelTest, AccountStateOfEachAccount) {
    // One expected account state. status and expires are checked only when authorised is true,
    // because the loop moves on before reaching them.
    struct Case {
        const char* user;
        QString password;
        bool authorised;
        const char* status;
        qint64 expires;
    };
    const Case cases[] = {
        {"demo", kPassword, true, "Active", 1803902400},
        {"expired", kPassword, true, "Expired", 1748779200},
        {"disabled", kPassword, true, "Disabled", 1803902400},
        {"demo", QStringLiteral("wrong"), false, "", 0},
        {"nobody", kPassword, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // A wrong password or an unknown user still gets 200 and a readable body: the refusal
        // travels in the authorised flag, not in the HTTP status.
        const Fetched f = fetch(api(QString::fromLatin1(c.user), c.password));
        ASSERT_EQ(f.status, 200);
        const auto state = readAccountState(f.body);
        ASSERT_TRUE(state.value) << state.problem.toStdString();
        EXPECT_EQ(state.value->authorised, c.authorised);
        if (!c.authorised) continue;
        EXPECT_EQ(state.value->status, QString::fromLatin1(c.status));
        // value_or(0) lets a missing expiry compare equal to a 0 in the table.
        EXPECT_EQ(state.value->expires.value_or(0), c.expires);
        EXPECT_EQ(state.value->maxConnections, 2);
        // server_info names another host, for a player to show and not follow.
        EXPECT_EQ(state.value->serverUrl, QStringLiteral("panel.demo.invalid"));
    }
}

TEST_F(ProviderPanelTest, CategoriesStreamsAndFilmsInLooseShapes) {
    const auto categories =
        readCategories(fetch(api("demo", kPassword, "&action=get_live_categories")).body);
    ASSERT_TRUE(categories.value);
    // The panel gives five live categories, and 新闻 comes first in its order.
    ASSERT_EQ(categories.value->size(), 5u);
    EXPECT_EQ(categories.value->front().name, QStringLiteral("新闻"));

    const auto streams =
        readLiveStreams(fetch(api("demo", kPassword, "&action=get_live_streams")).body);
    ASSERT_TRUE(streams.value);
    // Six entries, one of them without a name.
    ASSERT_EQ(streams.value->size(), 5u);
    EXPECT_EQ(streams.value->at(1).id, 102);  // given as text
    EXPECT_TRUE(streams.value->at(0).archive);
    EXPECT_EQ(streams.value->at(2).archiveDays, 1);
    // category_id filters the same stream list: category 1 yields two streams and category 5 none.
    // An empty array must still parse to a value, not to a failure.
    const auto news = readLiveStreams(
        fetch(api("demo", kPassword, "&action=get_live_streams&category_id=1")).body);
    ASSERT_TRUE(news.value);
    EXPECT_EQ(news.value->size(), 2u);
    const auto none = readLiveStreams(
        fetch(api("demo", kPassword, "&action=get_live_streams&category_id=5")).body);
    ASSERT_TRUE(none.value);
    EXPECT_TRUE(none.value->empty());

    const auto films = readFilms(fetch(api("demo", kPassword, "&action=get_vod_streams")).body);
    ASSERT_TRUE(films.value);
    ASSERT_EQ(films.value->size(), 6u);
    EXPECT_EQ(films.value->at(2).extension, QStringLiteral("mkv"));
    // Film details are read as raw JSON; duration_secs sits inside the nested info object.
    const QJsonObject info =
        QJsonDocument::fromJson(
            fetch(api("demo", kPassword, "&action=get_vod_info&vod_id=202")).body)
            .object();
    EXPECT_EQ(info[QStringLiteral("info")].toObject()[QStringLiteral("duration_secs")].toInt(),
              132);

    const QJsonArray guide =
        QJsonDocument::fromJson(
            fetch(api("demo", kPassword, "&action=get_short_epg&stream_id=101&limit=3")).body)
            .object()[QStringLiteral("epg_listings")]
            .toArray();
    // limit=3 caps the short guide for stream 101 at three listings.
    ASSERT_EQ(guide.size(), 3);
    // Guide titles are base64 text, so the check decodes the first title and needs a non-empty
    // result.
    EXPECT_FALSE(
        QByteArray::fromBase64(guide[0].toObject()[QStringLiteral("title")].toString().toLatin1())
            .isEmpty());
}

// Expired and disabled accounts still log in, as the first test shows, but get no catalogue.
// readCategories yields no value, and the film path answers 403 rather than the 401 a wrong
// password gets.
TEST_F(ProviderPanelTest, NothingButTheStateForAnAccountThatIsNotActive) {
    for (const char* user : {"expired", "disabled"}) {
        const auto c = readCategories(
            fetch(api(QString::fromLatin1(user), kPassword, "&action=get_live_categories")).body);
        EXPECT_FALSE(c.value) << user;
        EXPECT_EQ(
            fetch(site_->url(QStringLiteral("/movie/%1/%2/201.mp4").arg(user, kPassword))).status,
            403);
    }
}

TEST_F(ProviderPanelTest, ListGuideFilmsAndRefusals) {
    const Fetched list = fetch(
        site_->url(QStringLiteral("/get.php?username=demo&password=%1&type=m3u_plus&output=ts")
                       .arg(kPassword)));
    ASSERT_EQ(list.status, 200);
    // get.php answers an M3U list whose links carry user and password in the panel's paths, each
    // film with its own extension, so 203 is listed as .mkv.
    EXPECT_TRUE(list.body.startsWith("#EXTM3U"));
    EXPECT_TRUE(list.body.contains("/live/demo/" + kPassword.toUtf8() + "/101.ts"));
    EXPECT_TRUE(list.body.contains("/movie/demo/" + kPassword.toUtf8() + "/203.mkv"));

    const Fetched guide =
        fetch(site_->url(QStringLiteral("/xmltv.php?username=demo&password=%1").arg(kPassword)));
    ASSERT_EQ(guide.status, 200);
    EXPECT_TRUE(guide.body.contains("<channel id=\"news.demo\">"));

    // A Range of bytes 0-99 on a film must come back as 206 with exactly 100 bytes.
    const Fetched film = fetch(site_->url(QStringLiteral("/movie/demo/%1/201.mp4").arg(kPassword)),
                               {"Range: bytes=0-99"});
    EXPECT_EQ(film.status, 206);
    EXPECT_EQ(film.body.size(), 100);

    struct Refused {
        QString path;
        long status;
    };
    // A wrong password gives 401 on every path. With the right password, a wrong extension, an
    // unknown stream (999) or stream 106 gives 404. The last archive request asks for month 13,
    // which no start time can have.
    const Refused refused[] = {
        {QStringLiteral("/get.php?username=demo&password=wrong"), 401},
        {QStringLiteral("/xmltv.php?username=demo&password=wrong"), 401},
        {QStringLiteral("/movie/demo/wrong/201.mp4"), 401},
        {QStringLiteral("/live/demo/wrong/101.ts"), 401},
        {QStringLiteral("/movie/demo/%1/201.mkv").arg(kPassword), 404},
        {QStringLiteral("/live/demo/%1/999.ts").arg(kPassword), 404},
        {QStringLiteral("/live/demo/%1/106.ts").arg(kPassword), 404},
        // 都市频道 keeps no archive; the news keeps three days, not ten.
        {QStringLiteral("/timeshift/demo/%1/30/2026-01-01:10-00/102.ts").arg(kPassword), 404},
        {QStringLiteral("/timeshift/demo/%1/30/2020-01-01:10-00/101.ts").arg(kPassword), 404},
        {QStringLiteral("/timeshift/demo/%1/30/2026-13-01:10-00/101.ts").arg(kPassword), 404},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(fetch(site_->url(r.path)).status, r.status) << r.path.toStdString();
}

TEST_F(ProviderPanelTest, LiveAndArchivePlayFromThePanelsPaths) {
    // The archive start is one hour back in local time, in the panel's yyyy-MM-dd:HH-mm form, so
    // it lies inside the news channel's archive whenever the test runs.
    const QString hourAgo =
        QDateTime::currentDateTime().addSecs(-3600).toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
    for (const QString& path :
         {QStringLiteral("/live/demo/%1/101.ts").arg(kPassword),
          QStringLiteral("/timeshift/demo/%1/30/%2/101.ts").arg(kPassword, hourAgo)}) {
        // A live answer never ends: its first bytes are enough.
        const Fetched f = fetch(site_->url(path), {}, false, 1500);
        EXPECT_EQ(f.status, 200) << path.toStdString();
        // An MPEG-TS packet is 188 bytes and starts with the byte G, so these two checks accept
        // the start of a transport stream.
        EXPECT_GE(f.body.size(), 188) << path.toStdString();
        EXPECT_EQ(f.body.left(1), QByteArray("G")) << path.toStdString();
    }
}

TEST_F(ProviderPanelTest, BigAccountHasTheSizeItsNameAsks) {
    // The user name big-A-B asks for A live streams and B films; here that is 2000 and 3000.
    const auto streams =
        readLiveStreams(fetch(api("big-2000-3000", kPassword, "&action=get_live_streams")).body);
    ASSERT_TRUE(streams.value);
    EXPECT_EQ(streams.value->size(), 2000u);
    const auto films =
        readFilms(fetch(api("big-2000-3000", kPassword, "&action=get_vod_streams")).body);
    ASSERT_TRUE(films.value);
    EXPECT_EQ(films.value->size(), 3000u);
    // A name asking for 999999 streams does not come back authorised.
    EXPECT_FALSE(readAccountState(fetch(api("big-999999-1", kPassword)).body).value->authorised);
}

}  // namespace
}  // namespace quorvi::test
