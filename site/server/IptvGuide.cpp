/*
 * Produces gzip-compressed XMLTV programme guides for the IPTV lists. iptvGuideXml and
 * iptvExtraGuideXml build whole documents in memory from the current time. answerIptvGuide serves
 * them with an entity tag taken from an FNV-1a hash of the compressed bytes, so a client holding
 * the same guide gets 304. The big guide is instead generated and compressed piece by piece inside
 * a chunked content provider, with one Gzip stream kept in shared state across the provider's
 * calls. That stream must be fed in order and finished once with `last` set.
 */
#include "IptvGuide.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "Pacing.h"

namespace quorvi::site {

namespace {

struct GuideChannel {
    const char* id;
    const char* name;
    const char* titles[4];
};

// The channels of index.m3u (the locked one shows the sports programmes).
const GuideChannel kChannels[] = {
    {"news.demo", "演示新闻台", {"整点新闻", "财经报道", "天气预报", "新闻联播"}},
    {"city.demo", "都市频道", {"都市晨光", "家庭剧场", "美食地图", "城市夜话"}},
    {"sport.demo", "体育频道", {"体育快讯", "足球之夜", "篮球集锦", "赛事直播"}},
    {"radio.demo", "音乐广播", {"清晨音乐", "流行榜单", "经典老歌", "夜色旋律"}},
    {"world.demo", "新闻直播间", {"环球视线", "新闻直播间", "国际时讯", "深度观察"}},
    {"locked.demo", "加密体育", {"冠军时刻", "网球公开赛", "田径世界", "体育人物"}},
};

// Length of one programme slot in seconds: half an hour.
constexpr std::time_t kSlot = 30 * 60;
constexpr std::time_t kZone = 8 * 3600;  // times are written in +0800

// "20261213143000 +0800"
std::string xmltvTime(std::time_t utc) {
    // Shifting by eight hours before gmtime_r prints +0800 wall-clock time, whatever the server's
    // own zone is.
    const std::time_t local = utc + kZone;
    std::tm tm{};
    gmtime_r(&local, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S +0800", &tm);
    return buf;
}

void addProgramme(std::string& out, const std::string& channel, std::time_t start,
                  const std::string& title, const std::string& desc) {
    out += "  <programme start=\"" + xmltvTime(start) + "\" stop=\"" + xmltvTime(start + kSlot) +
           "\" channel=\"" + channel + "\">\n    <title lang=\"zh\">" + title +
           "</title>\n    <desc lang=\"zh\">" + desc + "</desc>\n  </programme>\n";
}

// A gzip stream written a piece at a time.
class Gzip {
  public:
    explicit Gzip(int level) {
        // Window bits 15 + 16 ask zlib for a gzip wrapper instead of a zlib one. ok_ records
        // whether set-up worked, and the destructor frees the stream only then.
        ok_ = deflateInit2(&z_, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Gzip() {
        if (ok_) deflateEnd(&z_);
    }
    Gzip(const Gzip&) = delete;
    Gzip& operator=(const Gzip&) = delete;

    bool ok() const { return ok_; }
    // The compressed bytes for `text` (all of it when `last`).
    std::string add(const std::string& text, bool last) {
        std::string out;
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        z_.avail_in = static_cast<uInt>(text.size());
        char buf[64 * 1024];
        int rc = Z_OK;
        do {
            z_.next_out = reinterpret_cast<Bytef*>(buf);
            z_.avail_out = sizeof buf;
            rc = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buf, sizeof buf - z_.avail_out);
        } while (z_.avail_out == 0 || (last && rc != Z_STREAM_END && rc != Z_STREAM_ERROR));
        return out;
    }

  private:
    z_stream z_{};
    bool ok_ = false;
};

const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"QUORVI demo\">\n";

// "20261213143000 +08:00", "20261213063000 UTC" or "20261213073000 BST".
std::string formTime(std::time_t utc, int form) {
    static const struct {
        std::time_t offset;
        const char* suffix;
    } kForms[] = {{8 * 3600, " +08:00"}, {0, " UTC"}, {3600, " BST"}};
    // form % 3 picks the notation: 0 is +08:00, 1 is UTC, 2 is BST. Each writes the same instant
    // on that offset's clock, so 06:30 UTC prints as 143000 +08:00, 063000 UTC or 073000 BST.
    const auto& f = kForms[form % 3];
    const std::time_t local = utc + f.offset;
    std::tm tm{};
    gmtime_r(&local, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
    return buf + std::string(f.suffix);
}

// A quoted tag naming the bytes of an answer (FNV-1a).
std::string entityTag(const std::string& body) {
    // 64-bit FNV-1a with its standard offset basis and prime. Equal bodies give equal tags, and
    // the quoted 16 hex digits fit in buf.
    unsigned long long h = 1469598103934665603ULL;
    for (unsigned char c : body) h = (h ^ c) * 1099511628211ULL;
    char buf[24];
    std::snprintf(buf, sizeof buf, "\"%016llx\"", h);
    return buf;
}

// Answers `body` with its tag, or 304 when the client has it.
void answerTagged(httplib::Response& res, const std::string& body, const std::string& ifNoneMatch) {
    const std::string tag = entityTag(body);
    res.set_header("ETag", tag);
    res.set_header("Cache-Control", "no-cache");
    // A tag found anywhere in the header matches, so a list of tags works, and so does "*"; the
    // 304 carries no body. Cache-Control no-cache makes clients revalidate each time.
    if (!ifNoneMatch.empty() &&
        (ifNoneMatch.find(tag) != std::string::npos || ifNoneMatch == "*")) {
        res.status = 304;
        return;
    }
    res.status = 200;
    res.set_content(body, "application/gzip");
}

}  // namespace

std::string iptvExtraGuideXml(std::time_t now) {
    std::string out = kHead;
    out +=
        "  <channel id=\"news.demo\">\n    <display-name>演示新闻台</display-name>\n  "
        "</channel>\n"
        "  <channel id=\"movie.extra\">\n    <display-name lang=\"zh\">演示影院 HD</display-name>\n"
        "    <display-name lang=\"en\">Demo Cinema</display-name>\n  </channel>\n";
    // UTC midnight of the current day. The whole document depends only on this day, so its tag
    // stays the same until the next UTC day.
    const std::time_t day = now / 86400 * 86400;
    // Yesterday to the end of the day after tomorrow, the same all day long.
    const std::time_t first = day - 86400;
    const std::time_t last = day + 3 * 86400;
    int n = 0;
    // Hourly news over four days, 96 entries. Each stop uses form n+1 while its start uses form n,
    // so one programme writes its two times in different notations.
    for (std::time_t t = first; t < last; t += 3600, ++n)
        out += "  <programme start=\"" + formTime(t, n) + "\" stop=\"" + formTime(t + 3600, n + 1) +
               "\" channel=\"news.demo\">\n    <title lang=\"zh\">二号指南新闻</title>\n"
               "    <desc lang=\"zh\">第二个节目指南的新闻节目。</desc>\n  </programme>\n";
    static const char* kFilms[] = {"午夜影院", "经典电影回顾", "动画剧场", "纪录片时间"};
    n = 0;
    // Two-hour films without stop times: each ends where the next begins.
    for (std::time_t t = first; t < last; t += 2 * 3600, ++n)
        out += "  <programme start=\"" + formTime(t, n) +
               "\" channel=\"movie.extra\">\n"
               "    <title lang=\"zh\">" +
               std::string(kFilms[n % 4]) + "</title>\n  </programme>\n";
    out += "</tv>\n";
    return out;
}

std::string iptvGuideXml(std::time_t now) {
    std::string out = kHead;
    for (const GuideChannel& c : kChannels)
        out += "  <channel id=\"" + std::string(c.id) + "\">\n    <display-name lang=\"zh\">" +
               c.name + "</display-name>\n  </channel>\n";
    // Starts six hours back, rounded down to a half hour, so the document and its tag change every
    // half hour. At 12:10 UTC, first is 06:00 and last is midnight three days on: 66 hours, or 132
    // programmes per channel.
    const std::time_t first = (now - 6 * 3600) / kSlot * kSlot;
    // The end of the day after tomorrow (UTC) covers the end of tomorrow anywhere.
    const std::time_t last = (now / 86400 + 3) * 86400;
    for (const GuideChannel& c : kChannels) {
        int n = 0;
        for (std::time_t t = first; t < last; t += kSlot, ++n) {
            const std::string title = c.titles[n % 4];
            addProgramme(out, c.id, t, title,
                         std::string(c.name) + "为您播出《" + title + "》第 " +
                             std::to_string(n + 1) + " 期，敬请收看。");
        }
    }
    out += "</tv>\n";
    return out;
}

std::string iptvGuideGz(std::time_t now) {
    Gzip gzip(6);
    // When zlib cannot be set up, the body is empty but is still answered with 200 and a tag.
    return gzip.ok() ? gzip.add(iptvGuideXml(now), true) : std::string();
}

bool answerIptvGuide(const std::string& path, const std::string& programmes, std::time_t now,
                     httplib::Response& res, const std::string& ifNoneMatch) {
    const char* type = "application/gzip";
    if (path == "/iptv/guide.xml.gz") {
        answerTagged(res, iptvGuideGz(now), ifNoneMatch);
        return true;
    }
    if (path == "/iptv/guide-extra.xml.gz") {
        Gzip gzip(6);
        answerTagged(res, gzip.ok() ? gzip.add(iptvExtraGuideXml(now), true) : std::string(),
                     ifNoneMatch);
        return true;
    }
    if (path != "/iptv/big-guide.xml.gz") return false;
    // No value means 100000. More than eight characters or any non-digit gives 400, and that
    // length limit keeps std::stol in range.
    long total = 100000;
    if (!programmes.empty()) {
        if (programmes.size() > 8 ||
            programmes.find_first_not_of("0123456789") != std::string::npos)
            total = -1;
        else
            total = std::stol(programmes);
    }
    if (total < 0 || total > 10000000) {
        res.status = 400;
        res.set_content("bad parameter\n", "text/plain");
        return true;
    }
    // Channel by channel, as guides usually come; each channel's programmes
    // follow one another from six hours ago.
    constexpr long kBigChannels = 1000;
    const std::time_t first = (now - 6 * 3600) / kSlot * kSlot;
    struct State {
        // Level 1 favours speed for this large output. The state is shared, so every call of the
        // provider, which httplib may copy, continues the same stream and position.
        Gzip gzip{1};
        long next = -1;  // -1: the channels still to write
    };
    auto state = std::make_shared<State>();
    res.status = 200;
    res.set_chunked_content_provider(
        type, [state, total, first](std::size_t, httplib::DataSink& sink) {
            // When stopping() is true, the provider returns false, and httplib then abandons the
            // response.
            if (stopping()) return false;
            std::string text;
            // The first call writes the head and all 1000 channel entries before any programme.
            if (state->next < 0) {
                text = kHead;
                for (long c = 1; c <= kBigChannels; ++c) {
                    const std::string n = std::to_string(c);
                    text += "  <channel id=\"ch" + n + ".big\"><display-name>频道" + n +
                            "</display-name></channel>\n";
                }
                state->next = 0;
            }
            // Programmes are spread evenly. perChannel = ceil(total / 1000), and programme `next`
            // goes to channel next / perChannel + 1 at slot next % perChannel. With total 100000,
            // perChannel is 100 and next 250 is channel 3, slot 50. With total 1500, perChannel is
            // 2 and channels above 750 get none.
            const long perChannel = (total + kBigChannels - 1) / kBigChannels;
            // At most 2000 programmes per call, which bounds each chunk's text.
            const long end = std::min(total, state->next + 2000);
            for (; state->next < end; ++state->next) {
                // max(1, ...) covers total 0, whose perChannel is 0. In that case no programme is
                // written, and the first call already ends the document.
                const long channel = state->next / std::max(1L, perChannel) + 1;
                const long slot = state->next % std::max(1L, perChannel);
                addProgramme(text, "ch" + std::to_string(channel) + ".big", first + slot * kSlot,
                             "节目 " + std::to_string(slot + 1),
                             "频道" + std::to_string(channel) + "的第 " + std::to_string(slot + 1) +
                                 " 个节目，内容简介。");
            }
            const bool last = state->next >= total;
            if (last) text += "</tv>\n";
            const std::string bytes = state->gzip.add(text, last);
            // Empty output from a Gzip still holding input back is not sent; a failed write
            // returns false to drop the connection.
            if (!bytes.empty() && !sink.write(bytes.data(), bytes.size())) return false;
            // done() is called only after the gzip trailer has been written, so the client
            // receives a complete stream.
            if (last) sink.done();
            return true;
        });
    return true;
}

}  // namespace quorvi::site
