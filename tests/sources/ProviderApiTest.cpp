// A provider's player API as real panels answer it: loose types, nulls,
// missing fields, empty lists, and answers too large or too deep to read.

#include <gtest/gtest.h>

#include "sources/ProviderApi.h"

using namespace quorvi;

// Panels send numbers as strings or as numbers, auth as 1, "1" or true, and a null end date
// meaning no date. A field that cannot be read ("yes", "soon", the overflowing "1e400", the
// negative -3) takes its default instead of failing the answer. The ASSERT inside the loop needs
// value to be set for every row.
TEST(ProviderApiTest, AccountStateInThePanelsShapes) {
    struct Row {
        const char* what;
        QByteArray json;
        bool authorised;
        const char* status;
        std::optional<qint64> expires;
        int max;
        int active;
    };
    const Row rows[] = {
        {"numbers as strings",
         R"({"user_info":{"auth":1,"status":"Active","exp_date":"1803859200",
             "max_connections":"2","active_cons":"1"},"server_info":{"port":"8080"}})",
         true, "Active", 1803859200, 2, 1},
        {"numbers as numbers, auth as true",
         R"({"user_info":{"auth":true,"status":"Active","exp_date":1803859200,
             "max_connections":3,"active_cons":0}})",
         true, "Active", 1803859200, 3, 0},
        {"no end date: null", R"({"user_info":{"auth":"1","status":"Active","exp_date":null,
             "max_connections":"1","active_cons":"0"}})",
         true, "Active", std::nullopt, 1, 0},
        {"expired", R"({"user_info":{"auth":1,"status":"Expired","exp_date":"1600000000",
             "max_connections":"1","active_cons":"0"}})",
         true, "Expired", 1600000000, 1, 0},
        {"wrong password", R"({"user_info":{"auth":0}})", false, "", std::nullopt, 0, 0},
        {"garbage in the numbers", R"({"user_info":{"auth":"yes","exp_date":"soon",
             "max_connections":"1e400","active_cons":-3}})",
         false, "", std::nullopt, 0, 0},
    };
    for (const Row& row : rows) {
        const auto answer = readAccountState(row.json);
        ASSERT_TRUE(answer.value) << row.what << ": " << answer.problem.toStdString();
        const AccountState& s = *answer.value;
        EXPECT_EQ(s.authorised, row.authorised) << row.what;
        EXPECT_EQ(s.status.toStdString(), row.status) << row.what;
        EXPECT_EQ(s.expires, row.expires) << row.what;
        EXPECT_EQ(s.maxConnections, row.max) << row.what;
        EXPECT_EQ(s.activeConnections, row.active) << row.what;
    }
    // The string port "8080" and the numeric 443 both become ints, and allowed_output_formats
    // keeps its order.
    const auto server = readAccountState(
        R"({"user_info":{"auth":1,"allowed_output_formats":["m3u8","ts"]},
            "server_info":{"url":"cdn.example","port":"8080","https_port":443,
            "server_protocol":"http"}})");
    ASSERT_TRUE(server.value);
    EXPECT_EQ(server.value->formats, (QStringList{"m3u8", "ts"}));
    EXPECT_EQ(server.value->serverUrl, "cdn.example");
    EXPECT_EQ(server.value->serverPort, 8080);
    EXPECT_EQ(server.value->serverHttpsPort, 443);
}

TEST(ProviderApiTest, StreamListsKeepEveryEntryWithAnIdAndAName) {
    const QByteArray live = R"([
        {"num":1,"name":"CCTV-1","stream_id":101,"stream_icon":"http://l/1.png",
         "epg_channel_id":"cctv1.cn","category_id":"3","tv_archive":1,"tv_archive_duration":"7"},
        {"num":"2","name":"湖南卫视","stream_id":"102","category_id":3,"tv_archive":"0",
         "epg_channel_id":null,"stream_icon":null},
        {"name":"no id","category_id":"3"},
        {"stream_id":104,"name":""},
        {"stream_id":"x","name":"bad id"},
        {"stream_id":105,"name":"  Sport\u0007 HD  ","tv_archive":true,"tv_archive_duration":2}
    ])";
    const auto streams = readLiveStreams(live);
    ASSERT_TRUE(streams.value) << streams.problem.toStdString();
    ASSERT_EQ(streams.value->size(), 3u);
    const ProviderLiveStream& a = streams.value->at(0);
    EXPECT_EQ(a.id, 101);
    EXPECT_EQ(a.name, "CCTV-1");
    EXPECT_EQ(a.epgChannelId, "cctv1.cn");
    EXPECT_EQ(a.categoryId, "3");
    EXPECT_TRUE(a.archive);
    EXPECT_EQ(a.archiveDays, 7);
    const ProviderLiveStream& b = streams.value->at(1);
    EXPECT_EQ(b.id, 102);
    EXPECT_EQ(b.number, 2);
    EXPECT_EQ(b.categoryId, "3");
    EXPECT_FALSE(b.archive);
    EXPECT_TRUE(b.epgChannelId.isEmpty());
    EXPECT_EQ(streams.value->at(2).name, "Sport HD");
    EXPECT_TRUE(streams.value->at(2).archive);

    // A missing container_extension, or one that is not a plain extension such as "../../x", falls
    // back to "mp4".
    const auto films = readFilms(R"([
        {"stream_id":"9","name":"A Film","container_extension":"mkv","category_id":"7"},
        {"stream_id":10,"name":"No extension"},
        {"stream_id":11,"name":"Odd extension","container_extension":"../../x"}])");
    ASSERT_TRUE(films.value);
    ASSERT_EQ(films.value->size(), 3u);
    EXPECT_EQ(films.value->at(0).extension, "mkv");
    EXPECT_EQ(films.value->at(1).extension, "mp4");
    EXPECT_EQ(films.value->at(2).extension, "mp4");
}

// An empty array, an empty object and null each give an empty list with value set. Categories may
// also come as an object keyed by id, read here as 5 then 6, and a null name falls back to the id.
// An answer holding user_info instead of a list is refused with a problem text.
TEST(ProviderApiTest, EmptyAndOddListShapes) {
    const std::pair<const char*, QByteArray> empty[] = {
        {"empty array", "[]"}, {"empty object", "{}"}, {"null", "null"}};
    for (const auto& [what, json] : empty) {
        const auto c = readCategories(json);
        ASSERT_TRUE(c.value) << what;
        EXPECT_TRUE(c.value->empty()) << what;
    }
    const auto keyed = readCategories(
        R"({"5":{"category_id":"5","category_name":"新闻"},"6":{"category_id":6,"category_name":null}})");
    ASSERT_TRUE(keyed.value);
    ASSERT_EQ(keyed.value->size(), 2u);
    EXPECT_EQ(keyed.value->at(0).name, "新闻");
    EXPECT_EQ(keyed.value->at(1).name, "6");
    // A list asked with a wrong password answers with the account's state.
    const auto refused = readLiveStreams(R"({"user_info":{"auth":0}})");
    EXPECT_FALSE(refused.value);
    EXPECT_FALSE(refused.problem.isEmpty());
}

// 1003 bytes against maxBytes 1000 is refused, and so are 9 nested brackets against maxDepth 8.
// Three entries against maxEntries 2 keep the first two and set problem beside value. Text is cut
// to five characters, so the ten-bracket name becomes "[[[[[". Truncated JSON is refused.
TEST(ProviderApiTest, AnswersOutsideTheBoundsAreRefusedOrCut) {
    ProviderLimits limits;
    limits.maxBytes = 1000;
    limits.maxDepth = 8;
    limits.maxEntries = 2;
    limits.maxTextLength = 5;
    EXPECT_FALSE(readCategories(QByteArray(1001, ' ') + "[]", limits).value);
    EXPECT_FALSE(readCategories(QByteArray(9, '[') + QByteArray(9, ']'), limits).value);
    // Brackets inside strings do not count as depth.
    const auto quoted =
        readCategories(R"([{"category_id":"1","category_name":"[[[[[[[[[[\"{{{{"}])", limits);
    ASSERT_TRUE(quoted.value) << quoted.problem.toStdString();
    EXPECT_EQ(quoted.value->at(0).name, "[[[[[");
    const auto many =
        readCategories(R"([{"category_id":"1"},{"category_id":"2"},{"category_id":"3"}])", limits);
    ASSERT_TRUE(many.value);
    EXPECT_EQ(many.value->size(), 2u);
    EXPECT_FALSE(many.problem.isEmpty());
    EXPECT_FALSE(readCategories("[{\"category_id\":", limits).value);
}

// Server, user and password come from a get.php address that has both username and password.
// "s%26cret" decodes to "s&cret" and is encoded again in every built address. The cases below
// refuse an address without a password, an ftp address, and a path other than get.php.
TEST(ProviderApiTest, AccountAddressesAndWhatAPersonSees) {
    const auto account = accountFromListAddress(
        QUrl("http://tv.example:8080/get.php?username=me&password=s%26cret&type=m3u_plus"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->server.toString(), "http://tv.example:8080/");
    EXPECT_EQ(account->user, "me");
    EXPECT_EQ(account->password, "s&cret");
    EXPECT_EQ(liveStreamAddress(*account, 101), "http://tv.example:8080/live/me/s%26cret/101.ts");
    EXPECT_EQ(movieAddress(*account, 9, "mkv"), "http://tv.example:8080/movie/me/s%26cret/9.mkv");
    EXPECT_EQ(playerApiAddress(*account, "get_live_streams").toString(),
              "http://tv.example:8080/player_api.php?username=me&password=s%26cret"
              "&action=get_live_streams");
    for (const char* other :
         {"http://tv.example/get.php?username=me", "ftp://h/get.php?username=a&password=b",
          "http://h/list.m3u?username=a&password=b"})
        EXPECT_FALSE(accountFromListAddress(QUrl(other))) << other;

    // withoutPasswords replaces with "***" the password in a get.php query and the segment after
    // the user in /live/, /movie/ and /timeshift/ paths, even inside surrounding text. It leaves
    // other paths untouched.
    const std::pair<const char*, const char*> shown[] = {
        {"http://h/get.php?username=me&password=p4ss&type=m3u",
         "http://h/get.php?username=me&password=***&type=m3u"},
        {"http://h:8080/live/me/p4ss/101.ts", "http://h:8080/live/me/***/101.ts"},
        {"http://h/movie/me/p4ss/9.mkv", "http://h/movie/me/***/9.mkv"},
        {"http://h/timeshift/me/p4ss/60/2026-03-01:20-00/1.ts",
         "http://h/timeshift/me/***/60/2026-03-01:20-00/1.ts"},
        {"正在播放：http://h/live/me/p4ss/1.m3u8 失败",
         "正在播放：http://h/live/me/***/1.m3u8 失败"},
        {"http://h/other/a/b/c.ts", "http://h/other/a/b/c.ts"},
    };
    for (const auto& [text, want] : shown)
        EXPECT_EQ(withoutPasswords(QString::fromUtf8(text)).toStdString(), want);
}
