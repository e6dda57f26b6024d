/*
 * Answers the player API of an IPTV panel for the demo site. answerPanel dispatches on the path:
 * JSON actions under /player_api.php, a playlist under /get.php, the XMLTV guide under /xmltv.php,
 * and streams under /live, /movie and /timeshift. Each route first resolves the user name and
 * password through accountFor, which knows fixed demo, expired and disabled users plus generated
 * big-L-F accounts with L channels and F films. Small accounts list the fixed kLive and kFilms
 * tables; big accounts get numbered entries built on the fly that map onto four real channels and
 * films. Stream routes answer with a live channel path or a media file path instead of a body.
 */
#include "ProviderPanel.h"

#include "IptvGuide.h"

#include <cstdio>
#include <iterator>
#include <optional>
#include <vector>

namespace quorvi::site {

namespace {

// Upper bound on L and F in a big account name; with about 260 bytes reserved per channel, a
// channel list stays near 52 MB at most.
constexpr long kMostEntries = 200000;

// expires is a Unix time; most becomes max_connections, with 0 written as null; live and films are
// the generated entry counts of a big account.
struct Account {
    std::string user;
    std::string status;  // "Active", "Expired", "Disabled"
    long expires = 0;
    int active = 0;
    int most = 0;
    bool big = false;
    long live = 0;
    long films = 0;
};

struct LiveEntry {
    long id;
    const char* name;  // empty: an entry a player drops
    const char* category;
    const char* epg;
    const char* channel;  // the site's live channel it plays
    int archiveDays;      // 0: no archive
};

// Entry 106 has no name, so demoLive and m3u skip it while liveStreams still lists it with a null
// name; 101 and 105 play the same news channel under different guide ids.
const LiveEntry kLive[] = {
    {101, "演示新闻台", "1", "news.demo", "news", 3},
    {102, "都市频道", "2", "city.demo", "city", 0},
    {103, "体育频道", "3", "sport.demo", "sport", 1},
    {104, "音乐广播", "4", "radio.demo", "radio", 0},
    {105, "新闻直播间", "1", "world.demo", "news", 0},
    {106, "", "1", "", "news", 0},
};

// Category ids are strings and are matched by text against each entry's category.
const char* const kLiveCategories[][2] = {
    {"1", "新闻"}, {"2", "综合"}, {"3", "体育"}, {"4", "广播"}, {"5", "少儿"}};

struct FilmEntry {
    long id;
    const char* name;
    const char* category;
    const char* file;  // under /media/film/
    int seconds;
    const char* plot;
};

const FilmEntry kFilms[] = {
    {201, "风暴", "10", "storm.mp4", 120, "海上风暴来临之前，一座小岛上的人们。"},
    {202, "轨道", "11", "orbit.mp4", 132, "一艘飞船在轨道上等待回家的信号。"},
    {203, "港湾", "10", "harbor.mkv", 144, "老港湾里的最后一个夏天。"},
    {204, "灯笼", "10", "lantern.mp4", 156, "元宵夜，一盏走失的灯笼。"},
    {205, "河流", "11", "river.mkv", 168, "沿着河流寻找源头的旅程。"},
    {206, "山巅", "11", "summit.mp4", 180, "登上山巅只需要最后一步。"},
};

const char* const kFilmCategories[][2] = {{"10", "剧情"}, {"11", "科幻"}};
// Big accounts pick from these by id % 4, so ids 4, 8, 12 and so on use the first name.
const char* const kBigChannels[] = {"news", "city", "sport", "radio"};
const char* const kBigFilms[] = {"storm.mp4", "orbit.mp4", "lantern.mp4", "summit.mp4"};
constexpr long kBigLiveCategories = 20;
constexpr long kBigFilmCategories = 10;

std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char* kHex = "0123456789abcdef";
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Standard base64 with '=' padding: a 1-byte tail gives two digits and "==", a 2-byte tail three
// digits and "=". E.g. "ab" gives "YWI=".
std::string base64(const std::string& text) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        const unsigned n = (static_cast<unsigned char>(text[i]) << 16) |
                           (static_cast<unsigned char>(text[i + 1]) << 8) |
                           static_cast<unsigned char>(text[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kDigits[(n >> s) & 63];
    }
    if (i + 1 == text.size()) {
        const unsigned n = static_cast<unsigned char>(text[i]) << 16;
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == text.size()) {
        const unsigned n = (static_cast<unsigned char>(text[i]) << 16) |
                           (static_cast<unsigned char>(text[i + 1]) << 8);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += kDigits[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

// Accepts only 1 to 9 decimal digits, so stol never sees a sign and can't overflow a long, then
// rejects values above most. E.g. "050" gives 50, while "-1" and "1e3" give nothing.
std::optional<long> number(const std::string& text, long most) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long n = std::stol(text);
    if (n > most) return std::nullopt;
    return n;
}

// The account a user name and password open; nothing for a wrong pair.
std::optional<Account> accountFor(const std::string& user, const std::string& password) {
    // All accounts share one password; the user name picks the profile, and any name other than
    // the three fixed ones must have the form big-L-F.
    if (password != kDemoPassword) return std::nullopt;
    Account a;
    a.user = user;
    a.status = "Active";
    a.expires = 1803902400;  // 2027-03-01 12:00 UTC
    a.active = 1;
    a.most = 2;
    if (user == "demo") return a;
    if (user == "expired") {
        a.status = "Expired";
        a.expires = 1748779200;  // 2025-06-01
        a.active = 0;
        return a;
    }
    if (user == "disabled") {
        a.status = "Disabled";
        a.active = 0;
        return a;
    }
    // big-L-F
    if (user.rfind("big-", 0) != 0) return std::nullopt;
    // L and F may each be 0 to kMostEntries, e.g. big-1000-50; a name with a non-digit or a
    // further dash in either part is refused.
    const std::size_t dash = user.find('-', 4);
    if (dash == std::string::npos) return std::nullopt;
    const auto live = number(user.substr(4, dash - 4), kMostEntries);
    const auto films = number(user.substr(dash + 1), kMostEntries);
    if (!live || !films) return std::nullopt;
    a.big = true;
    a.live = *live;
    a.films = *films;
    a.most = 0;  // no limit said
    return a;
}

PanelAnswer json(std::string body) {
    return {200, "application/json", std::move(body), {}, {}};
}

PanelAnswer refused(int status) {
    return {status, "text/plain; charset=UTF-8", std::to_string(status) + " refused\n", {}, {}};
}

std::string portOf(const std::string& site) {
    const std::size_t at = site.find("://");
    const std::string host = at == std::string::npos ? site : site.substr(at + 3);
    const std::size_t colon = host.rfind(':');
    return colon == std::string::npos ? "80" : host.substr(colon + 1);
}

std::string accountState(const Account& a, const std::string& password, const std::string& site,
                         std::time_t now) {
    // server_info names another host: a player shows it and keeps to the
    // server its user gave.
    (void)site;
    // Fields that panels send as text (exp_date, max_connections, port) are quoted;
    // max_connections becomes null when most is 0.
    return "{\"user_info\":{\"username\":" + jsonText(a.user) +
           ",\"password\":" + jsonText(password) +
           ",\"message\":\"\",\"auth\":1,\"status\":" + jsonText(a.status) + ",\"exp_date\":\"" +
           std::to_string(a.expires) +
           "\",\"is_trial\":\"0\",\"active_cons\":" + std::to_string(a.active) +
           ",\"created_at\":\"1704067200\",\"max_connections\":" +
           (a.most ? "\"" + std::to_string(a.most) + "\"" : std::string("null")) +
           ",\"allowed_output_formats\":[\"m3u8\",\"ts\"]},\"server_info\":{\"url\":"
           "\"panel.demo.invalid\",\"port\":\"" +
           portOf(site) +
           "\",\"https_port\":\"8443\",\"server_protocol\":\"http\",\"rtmp_port\":\"8880\","
           "\"timezone\":\"Asia/Shanghai\",\"timestamp_now\":" +
           std::to_string(now) + ",\"process\":true}}";
}

// Big accounts get bigCount generated categories with ids 1..bigCount, named bigName plus the
// number; others get the fixed table. These ids match the (i - 1) % count + 1 given to big
// entries, so a category filter finds them.
std::string categories(const char* const (*list)[2], std::size_t n, long bigCount,
                       const char* bigName, bool big) {
    std::string out = "[";
    if (big) {
        for (long i = 1; i <= bigCount; ++i) {
            if (i > 1) out += ',';
            out += "{\"category_id\":\"" + std::to_string(i) + "\",\"category_name\":\"" + bigName +
                   ' ' + std::to_string(i) + "\",\"parent_id\":0}";
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            if (i) out += ',';
            out += "{\"category_id\":" + jsonText(list[i][0]) +
                   ",\"category_name\":" + jsonText(list[i][1]) + ",\"parent_id\":0}";
        }
    }
    return out + "]";
}

// An empty category lists every entry; otherwise only entries whose category id text equals it are
// listed.
std::string liveStreams(const Account& a, const std::string& site, const std::string& category) {
    std::string out = "[";
    bool first = true;
    auto add = [&](const std::string& entry) {
        if (!first) out += ',';
        first = false;
        out += entry;
    };
    if (a.big) {
        out.reserve(static_cast<std::size_t>(a.live) * 260);
        for (long i = 1; i <= a.live; ++i) {
            const std::string cat = std::to_string((i - 1) % kBigLiveCategories + 1);
            if (!category.empty() && category != cat) continue;
            const std::string n = std::to_string(i);
            add("{\"num\":" + n + ",\"name\":\"频道 " + n +
                " 高清\",\"stream_type\":\"live\",\"stream_id\":" + n + ",\"stream_icon\":\"" +
                site + "/iptv/logo/" + kBigChannels[i % 4] + ".svg\",\"epg_channel_id\":\"ch" + n +
                ".big\",\"added\":\"1704067200\",\"category_id\":\"" + cat +
                "\",\"custom_sid\":null,\"tv_archive\":0,\"direct_source\":\"\","
                "\"tv_archive_duration\":0}");
        }
        return out + "]";
    }
    // k counts entries in table order, including those filtered out, so an entry's num stays the
    // same under any category filter.
    int k = 0;
    for (const LiveEntry& e : kLive) {
        ++k;
        if (!category.empty() && category != e.category) continue;
        const std::string id = std::to_string(e.id);
        const std::string channel = e.channel;
        // Loose typing as panels send it: every other id and flag as text.
        const bool asText = k % 2 == 0;
        add("{\"num\":" + std::to_string(k) +
            ",\"name\":" + (*e.name ? jsonText(e.name) : std::string("null")) +
            ",\"stream_type\":\"live\",\"stream_id\":" + (asText ? "\"" + id + "\"" : id) +
            ",\"stream_icon\":\"" + site + "/iptv/logo/" + channel +
            ".svg\",\"epg_channel_id\":" + (*e.epg ? jsonText(e.epg) : std::string("null")) +
            ",\"added\":\"1704067200\",\"category_id\":" + jsonText(e.category) +
            ",\"custom_sid\":null,\"tv_archive\":" +
            (e.archiveDays ? (asText ? "\"1\"" : "true") : "0") +
            ",\"direct_source\":\"\",\"tv_archive_duration\":" +
            (asText ? "\"" + std::to_string(e.archiveDays) + "\"" : std::to_string(e.archiveDays)) +
            "}");
    }
    return out + "]";
}

std::string films(const Account& a, const std::string& category) {
    std::string out = "[";
    bool first = true;
    auto add = [&](const std::string& entry) {
        if (!first) out += ',';
        first = false;
        out += entry;
    };
    if (a.big) {
        out.reserve(static_cast<std::size_t>(a.films) * 220);
        for (long i = 1; i <= a.films; ++i) {
            const std::string cat = std::to_string((i - 1) % kBigFilmCategories + 1);
            if (!category.empty() && category != cat) continue;
            const std::string n = std::to_string(i);
            add("{\"num\":" + n + ",\"name\":\"影片 " + n +
                "\",\"stream_type\":\"movie\",\"stream_id\":" + n +
                ",\"stream_icon\":\"\",\"rating\":\"6.5\",\"rating_5based\":3.3,\"added\":"
                "\"1704067200\",\"category_id\":\"" +
                cat + "\",\"container_extension\":\"mp4\",\"custom_sid\":null}");
        }
        return out + "]";
    }
    int k = 0;
    for (const FilmEntry& f : kFilms) {
        ++k;
        if (!category.empty() && category != f.category) continue;
        const std::string file = f.file;
        // The extension comes from the file name, e.g. harbor.mkv gives "mkv".
        const std::string ext = file.substr(file.rfind('.') + 1);
        add("{\"num\":" + std::to_string(k) + ",\"name\":" + jsonText(f.name) +
            ",\"stream_type\":\"movie\",\"stream_id\":" +
            (k % 2 ? std::to_string(f.id) : "\"" + std::to_string(f.id) + "\"") +
            ",\"stream_icon\":null,\"rating\":\"7.2\",\"added\":\"1704067200\",\"category_id\":" +
            jsonText(f.category) + ",\"container_extension\":" + jsonText(ext) +
            ",\"custom_sid\":\"\",\"direct_source\":\"\"}");
    }
    return out + "]";
}

const FilmEntry* demoFilm(long id) {
    for (const FilmEntry& f : kFilms)
        if (f.id == id) return &f;
    return nullptr;
}

// Unnamed entries are skipped, so id 106 can't be played or given a short guide.
const LiveEntry* demoLive(long id) {
    for (const LiveEntry& e : kLive)
        if (e.id == id && *e.name) return &e;
    return nullptr;
}

// An unknown id gives an empty JSON array. Big films all run 120 s and reuse the four files in
// kBigFilms by id % 4.
std::string filmInfo(const Account& a, long id) {
    std::string name, file, category, plot;
    int seconds = 0;
    if (a.big) {
        if (id < 1 || id > a.films) return "[]";
        name = "影片 " + std::to_string(id);
        file = kBigFilms[id % 4];
        category = std::to_string((id - 1) % kBigFilmCategories + 1);
        seconds = 120;
        plot = "测试影片。";
    } else {
        const FilmEntry* f = demoFilm(id);
        if (!f) return "[]";
        name = f->name;
        file = f->file;
        category = f->category;
        seconds = f->seconds;
        plot = f->plot;
    }
    char duration[48];
    // Written as HH:MM:SS, e.g. 132 s gives 00:02:12.
    std::snprintf(duration, sizeof duration, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return "{\"info\":{\"name\":" + jsonText(name) + ",\"plot\":" + jsonText(plot) +
           ",\"genre\":\"剧情\",\"releasedate\":\"2024-01-01\",\"rating\":\"7.2\","
           "\"duration_secs\":" +
           std::to_string(seconds) + ",\"duration\":\"" + duration +
           "\",\"movie_image\":\"\",\"cast\":null},\"movie_data\":{\"stream_id\":" +
           std::to_string(id) + ",\"name\":" + jsonText(name) +
           ",\"container_extension\":" + jsonText(file.substr(file.rfind('.') + 1)) +
           ",\"category_id\":" + jsonText(category) + "}}";
}

// Formats in the server's local time zone, unlike the Unix times written beside it.
std::string clock(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Gives limit programmes of 30 minutes, starting with the slot that contains now; e.g. now = 4000
// gives slots starting at 3600 and 5400. Titles cycle by slot number plus id, and titles and
// descriptions are sent base64-encoded.
std::string shortGuide(const Account& a, long id, long limit, std::time_t now) {
    static const char* const kTitles[] = {"整点新闻", "午间剧场", "体育快讯", "夜色旋律"};
    std::string epg;
    if (a.big) {
        if (id < 1 || id > a.live) return "{\"epg_listings\":[]}";
        epg = "ch" + std::to_string(id) + ".big";
    } else {
        const LiveEntry* e = demoLive(id);
        if (!e) return "{\"epg_listings\":[]}";
        epg = e->epg;
    }
    constexpr std::time_t kSlot = 30 * 60;
    std::string out = "{\"epg_listings\":[";
    const std::time_t first = now / kSlot * kSlot;
    for (long i = 0; i < limit; ++i) {
        const std::time_t start = first + i * kSlot;
        const std::string title = kTitles[(start / kSlot + id) % 4];
        if (i) out += ',';
        out += "{\"id\":\"" + std::to_string(id * 1000 + i) + "\",\"epg_id\":\"1\",\"title\":\"" +
               base64(title) + "\",\"lang\":\"zh\",\"start\":\"" + clock(start) + "\",\"end\":\"" +
               clock(start + kSlot) + "\",\"description\":\"" +
               base64(title + "，精彩内容敬请收看。") + "\",\"channel_id\":" + jsonText(epg) +
               ",\"start_timestamp\":\"" + std::to_string(start) + "\",\"stop_timestamp\":\"" +
               std::to_string(start + kSlot) + "\"}";
    }
    return out + "]}";
}

// An output of m3u8 or hls gives .m3u8 URLs, anything else gives .ts. URLs carry the user and
// password as path segments, which streamAnswer reads back. Big accounts list only channels; small
// ones list the named channels and then all films.
std::string m3u(const Account& a, const std::string& site, const std::string& password,
                const std::string& output) {
    const std::string ext = output == "m3u8" || output == "hls" ? "m3u8" : "ts";
    const std::string base = "/" + a.user + "/" + password + "/";
    std::string out = "#EXTM3U url-tvg=\"" + site + "/xmltv.php?username=" + a.user +
                      "&password=" + password + "\"\n";
    if (a.big) {
        for (long i = 1; i <= a.live; ++i) {
            const std::string n = std::to_string(i);
            out += "#EXTINF:-1 tvg-id=\"ch" + n + ".big\" tvg-name=\"频道 " + n +
                   "\" group-title=\"分类 " + std::to_string((i - 1) % kBigLiveCategories + 1) +
                   "\",频道 " + n + " 高清\n" + site + "/live" + base + n + "." + ext + "\n";
        }
        return out;
    }
    for (const LiveEntry& e : kLive) {
        if (!*e.name) continue;
        const char* group = "";
        for (const auto& c : kLiveCategories)
            if (std::string(c[0]) == e.category) group = c[1];
        out += "#EXTINF:-1 tvg-id=\"" + std::string(e.epg) + "\" tvg-name=\"" + e.name +
               "\" tvg-logo=\"" + site + "/iptv/logo/" + e.channel + ".svg\" group-title=\"" +
               group + "\"," + e.name + "\n" + site + "/live" + base + std::to_string(e.id) + "." +
               ext + "\n";
    }
    for (const FilmEntry& f : kFilms) {
        const std::string file = f.file;
        const char* group = "";
        for (const auto& c : kFilmCategories)
            if (std::string(c[0]) == f.category) group = c[1];
        out += "#EXTINF:-1 tvg-name=\"" + std::string(f.name) + "\" group-title=\"" + group +
               "\"," + f.name + "\n" + site + "/movie" + base + std::to_string(f.id) +
               file.substr(file.rfind('.')) + "\n";
    }
    return out;
}

// Splits after the leading slash: "/live/u/p/101.ts" gives live, u, p, 101.ts; a trailing slash
// yields an empty last segment.
std::vector<std::string> segments(const std::string& path) {
    std::vector<std::string> out;
    std::size_t at = 1;
    while (at <= path.size()) {
        const std::size_t next = path.find('/', at);
        out.push_back(path.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return out;
}

// "ID.ext" as its id and extension.
bool splitName(const std::string& name, long& id, std::string& ext) {
    // The last dot splits the name, and the part before it must be a plain number, so "1.2.ts" is
    // refused.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const auto n = number(name.substr(0, dot), 999999999);
    if (!n) return false;
    id = *n;
    ext = name.substr(dot + 1);
    return true;
}

// "YYYY-MM-DD:HH-MM" in the server's local time; -1 when it is not one.
std::time_t archiveStart(const std::string& text) {
    std::tm tm{};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    char tail = 0;
    // Requires exactly 16 characters, and the trailing %c must match nothing, so extra text makes
    // the count 6 and the input is refused.
    if (text.size() != 16 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d:%2d-%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5)
        return -1;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59) return -1;
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    // -1 lets mktime decide whether daylight saving applies; it also carries a day past the
    // month's end into the next month.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Big ids map onto one of four channels by id % 4; ids outside 1..live get 404.
PanelAnswer liveFor(const Account& a, long id) {
    PanelAnswer out{200, {}, {}, {}, {}};
    if (a.big) {
        if (id < 1 || id > a.live) return refused(404);
        out.livePath = std::string("/live/") + kBigChannels[id % 4] + ".ts";
        return out;
    }
    const LiveEntry* e = demoLive(id);
    if (!e) return refused(404);
    out.livePath = std::string("/live/") + e->channel + ".ts";
    return out;
}

PanelAnswer streamAnswer(const std::vector<std::string>& s, std::time_t now) {
    // s[0]: live, movie or timeshift; s[1]: user; s[2]: password
    const auto account = accountFor(s[1], s[2]);
    if (!account) return refused(401);
    if (account->status != "Active") return refused(403);
    long id = 0;
    std::string ext;
    if (s[0] == "live" && s.size() == 4) {
        if (!splitName(s[3], id, ext) || ext != "ts") return refused(404);
        return liveFor(*account, id);
    }
    if (s[0] == "movie" && s.size() == 4) {
        if (!splitName(s[3], id, ext)) return refused(404);
        std::string file;
        if (account->big) {
            if (id < 1 || id > account->films || ext != "mp4") return refused(404);
            file = kBigFilms[id % 4];
        } else {
            const FilmEntry* f = demoFilm(id);
            if (!f) return refused(404);
            file = f->file;
            if (file.substr(file.rfind('.') + 1) != ext) return refused(404);
        }
        return {200, {}, {}, {}, "/media/film/" + file};
    }
    // /timeshift/USER/PASS/MINUTES/START/ID.ts: minutes must be 1 to 1440, and start must lie
    // before now and within the channel's archive days. Big accounts and unknown ids have 0 days,
    // so every start is refused for them. An accepted request plays the channel's live loop.
    if (s[0] == "timeshift" && s.size() == 6) {
        if (!splitName(s[5], id, ext) || ext != "ts") return refused(404);
        const auto minutes = number(s[3], 24 * 60);
        const std::time_t start = archiveStart(s[4]);
        if (!minutes || *minutes < 1 || start < 0 || start >= now) return refused(404);
        int days = 0;
        if (!account->big) {
            const LiveEntry* e = demoLive(id);
            days = e ? e->archiveDays : 0;
        }
        if (start < now - days * 86400L) return refused(404);
        return liveFor(*account, id);
    }
    return refused(404);
}

}  // namespace

// A failed login gets auth 0 in JSON from player_api but 401 elsewhere. An account that isn't
// active still gets its account state when no action is given, so its status shows; every other
// action then answers auth 0.
PanelAnswer answerPanel(const std::string& site, const std::string& path,
                        const std::function<std::string(const char*)>& param, std::time_t now) {
    if (path == "/player_api.php") {
        const std::string password = param("password");
        const auto account = accountFor(param("username"), password);
        if (!account) return json("{\"user_info\":{\"auth\":0}}");
        const std::string action = param("action");
        if (action.empty()) return json(accountState(*account, password, site, now));
        if (account->status != "Active") return json("{\"user_info\":{\"auth\":0}}");
        const std::string category = param("category_id");
        const bool big = account->big;
        if (action == "get_live_categories")
            return json(categories(kLiveCategories, std::size(kLiveCategories), kBigLiveCategories,
                                   "分类", big));
        if (action == "get_vod_categories")
            return json(categories(kFilmCategories, std::size(kFilmCategories), kBigFilmCategories,
                                   "影片分类", big));
        if (action == "get_live_streams") return json(liveStreams(*account, site, category));
        if (action == "get_vod_streams") return json(films(*account, category));
        if (action == "get_vod_info") {
            const auto id = number(param("vod_id"), 999999999);
            return json(id ? filmInfo(*account, *id) : "[]");
        }
        if (action == "get_short_epg") {
            const auto id = number(param("stream_id"), 999999999);
            // The limit defaults to 4 when it is absent or not a number from 0 to 50.
            const auto limit = number(param("limit"), 50);
            return json(id ? shortGuide(*account, *id, limit.value_or(4), now)
                           : "{\"epg_listings\":[]}");
        }
        return json("[]");
    }
    if (path == "/get.php" || path == "/xmltv.php") {
        const std::string password = param("password");
        const auto account = accountFor(param("username"), password);
        if (!account) return refused(401);
        if (account->status != "Active") return refused(403);
        if (path == "/xmltv.php")
            return {200, "application/xml; charset=UTF-8", iptvGuideXml(now), {}, {}};
        return {200,
                "audio/x-mpegurl; charset=UTF-8",
                m3u(*account, site, password, param("output")),
                {},
                {}};
    }
    // Other paths need at least four segments under live, movie or timeshift; anything else gets
    // an empty answer.
    const std::vector<std::string> s = segments(path);
    if (s.size() >= 4 && (s[0] == "live" || s[0] == "movie" || s[0] == "timeshift"))
        return streamAnswer(s, now);
    return {};
}

}  // namespace quorvi::site
