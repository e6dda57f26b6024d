/*
 * Builds the demo site's M3U channel lists as text and answers the checks that guard some of their
 * channels. Each list is written with a "{SITE}" placeholder that replaceAll swaps for the site
 * address at the end. The forms list also uses "{ESITE}", the percent-encoded address, and
 * "{LINK}", the channel URL. One forms table serves both iptvForms, which writes each form's
 * headers in a player's list syntax, and iptvFormAccepted, which checks a request against the same
 * headers given plainly. iptvArchiveLength reads a playseek range of local times and gives its
 * length in seconds.
 */
#include "Iptv.h"

#include <cctype>
#include <vector>

namespace quorvi::site {

namespace {

// One live channel; the part of its id before the first dot also names its logo file.
struct Entry {
    const char* id;
    const char* name;
    const char* group;
    const char* path;  // as written in the list (one is relative)
};

// The live channels of the site, as a provider's list gives them.
const Entry kEntries[] = {
    {"news.demo", "演示新闻台", "新闻", "{SITE}/live/news.ts"},
    {"city.demo", "都市频道", "综合", "../live/city.ts"},
    {"sport.demo", "体育频道", "体育", "{SITE}/live/sport.ts"},
    {"radio.demo", "音乐广播", "广播", "{SITE}/live/radio.ts"},
    {"world.demo", "新闻直播间", "新闻", "{SITE}/live/news.ts"},
};

// Scanning resumes after the inserted text, so a replacement that itself contains `from` is not
// replaced again.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string iptvIndex(const std::string& site) {
    std::string out = "#EXTM3U url-tvg=\"{SITE}/iptv/guide.xml.gz\"\n";
    for (const Entry& e : kEntries) {
        // "news.demo" gives "news", so the logo is "{SITE}/iptv/logo/news.svg"; an id without a
        // dot would be used whole.
        const std::string channel = std::string(e.id).substr(0, std::string(e.id).find('.'));
        out += "#EXTINF:-1 tvg-id=\"" + std::string(e.id) + "\" tvg-name=\"" + e.name +
               "\" tvg-logo=\"{SITE}/iptv/logo/" + channel + ".svg\" group-title=\"" + e.group +
               "\"," + e.name + "\n" + e.path + "\n";
    }
    // The channel a provider protects against players that do not say where
    // they come from.
    out +=
        "#EXTINF:-1 tvg-id=\"locked.demo\" tvg-name=\"加密体育\" "
        "tvg-logo=\"{SITE}/iptv/logo/sport.svg\" group-title=\"体育\",加密体育\n"
        "#EXTVLCOPT:http-referrer={SITE}/iptv/\n"
        "#EXTVLCOPT:http-user-agent=QUORVI-IPTV/1.0\n"
        "{SITE}/iptv/locked/sport.ts\n";
    // One pass at the end covers both the loop's entries and the locked channel; "../live/city.ts"
    // holds no placeholder and stays relative.
    replaceAll(out, "{SITE}", site);
    return out;
}

std::string iptvTwoGuides(const std::string& site) {
    std::string out =
        "#EXTM3U url-tvg=\"{SITE}/iptv/guide.xml.gz,{SITE}/iptv/guide-extra.xml.gz\"\n"
        "#EXTINF:-1 tvg-id=\"news.demo\" tvg-name=\"演示新闻台\" group-title=\"新闻\",演示新闻台\n"
        "{SITE}/live/news.ts\n"
        "#EXTINF:-1 group-title=\"电影\",演示影院\n"
        "{SITE}/live/city.ts\n";
    replaceAll(out, "{SITE}", site);
    return out;
}

std::string iptvBig(const std::string& site, long entries) {
    // Out-of-range counts are clamped to 0..200000 rather than refused.
    if (entries < 0) entries = 0;
    if (entries > 200000) entries = 200000;
    std::string out = "#EXTM3U\n";
    // About 160 bytes per entry are reserved ahead, so large lists do not regrow the string again
    // and again.
    out.reserve(static_cast<size_t>(entries) * 160 + 16);
    static const char* kChannels[] = {"news", "city", "sport", "radio"};
    for (long i = 1; i <= entries; ++i) {
        const std::string n = std::to_string(i);
        // i % 4 cycles through the four streams, starting at "city" for entry 1 and reaching
        // "news" at entry 4.
        const char* ch = kChannels[i % 4];
        // Each link carries ?ch=N, so every entry is a distinct URL although all use four streams.
        // The site is inserted directly here, with no placeholder pass.
        out += "#EXTINF:-1 tvg-id=\"ch" + n + ".big\" tvg-name=\"频道" + n + "\" tvg-logo=\"" +
               site + "/iptv/logo/" + ch + ".svg\",频道 " + n + " 高清直播\n" + site + "/live/" +
               ch + ".ts?ch=" + n + "\n";
    }
    return out;
}

// A one-segment HLS media playlist with no #EXT-X-ENDLIST, pointing at the live news stream.
std::string iptvHls(const std::string& site) {
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:1\n"
           "#EXTINF:10.0,\n" +
           site + "/live/news.ts\n";
}

std::string iptvLogo(const std::string& channel) {
    unsigned hue = 0;
    // The hue comes from a multiplicative hash of the name's bytes in wrapping unsigned
    // arithmetic. For "ab": 97*31+98 = 3105, and 3105 % 360 = 225. The label is the name's first
    // two bytes, written into the SVG as they are.
    for (char c : channel) hue = hue * 31 + static_cast<unsigned char>(c);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
           "<rect width=\"64\" height=\"64\" rx=\"12\" fill=\"hsl(" +
           std::to_string(hue % 360) +
           ",60%,45%)\"/><text x=\"32\" y=\"40\" font-size=\"20\" text-anchor=\"middle\" "
           "fill=\"white\">" +
           channel.substr(0, 2) + "</text></svg>\n";
}

bool iptvRefererAccepted(const std::string& site, const std::string& referer) {
    const std::string page = site + "/iptv/";
    return referer.compare(0, page.size(), page) == 0;
}

namespace {

// A header that a form channel requires, with its exact expected value.
struct FormHeader {
    const char* name;
    const char* value;  // "{SITE}" stands for the site's address
};

// `lines` gives the headers in one player's list syntax and `headers` gives the same requirements
// plainly. If one changes without the other, a player that follows the list is refused.
struct Form {
    const char* name;
    const char* title;
    const char* lines;  // the lines before the link ("{LINK}" when the link carries them)
    std::vector<FormHeader> headers;
};

// Built on first use as a function-local static, so iptvForms and iptvFormAccepted read the same
// table.
const std::vector<Form>& forms() {
    static const std::vector<Form> kForms = {
        {"vlcopt",
         "VLC 选项",
         "#EXTINF:-1 tvg-id=\"form-vlcopt.demo\" group-title=\"选项\",VLC 选项\n"
         "#EXTVLCOPT:http-referrer={SITE}/iptv/vlc\n"
         "#EXTVLCOPT:http-user-agent=\"QUORVI-Forms/1.0 (vlc, quoted)\"\n"
         "#EXTVLCOPT:http-origin={SITE}\n{LINK}\n",
         {{"Referer", "{SITE}/iptv/vlc"},
          {"User-Agent", "QUORVI-Forms/1.0 (vlc, quoted)"},
          {"Origin", "{SITE}"}}},
        {"exthttp",
         "HTTP 头",
         "#EXTINF:-1 tvg-id=\"form-exthttp.demo\" group-title=\"选项\",HTTP 头\n"
         "#EXTHTTP:{\"referer\":\"{SITE}/iptv/http\",\"user-agent\":\"QUORVI-Forms/1.0 (http)\","
         "\"origin\":\"{SITE}\",\"cookie\":\"form=exthttp; seen=1, 2\"}\n{LINK}\n",
         {{"Referer", "{SITE}/iptv/http"},
          {"User-Agent", "QUORVI-Forms/1.0 (http)"},
          {"Origin", "{SITE}"},
          {"Cookie", "form=exthttp; seen=1, 2"}}},
        {"kodiprop",
         "Kodi 属性",
         "#EXTINF:-1 tvg-id=\"form-kodiprop.demo\" group-title=\"选项\",Kodi 属性\n"
         "#KODIPROP:inputstream.adaptive.license_type=none\n"
         "#KODIPROP:inputstream.adaptive.stream_headers=Referer={ESITE}%2Fiptv%2Fkodi"
         "&User-Agent=QUORVI-Forms%2F1.0%20(kodi)&Cookie=form%3Dkodiprop\n{LINK}\n",
         {{"Referer", "{SITE}/iptv/kodi"},
          {"User-Agent", "QUORVI-Forms/1.0 (kodi)"},
          {"Cookie", "form=kodiprop"}}},
        {"suffix",
         "链接后缀",
         "#EXTINF:-1 tvg-id=\"form-suffix.demo\" group-title=\"选项\",链接后缀\n"
         "{LINK}|user-agent=QUORVI-Forms%2F1.0%20(suffix)&Referer={ESITE}%2Fiptv%2Fsuffix"
         "&X-Form=suffix\n",
         {{"Referer", "{SITE}/iptv/suffix"},
          {"User-Agent", "QUORVI-Forms/1.0 (suffix)"},
          {"X-Form", "suffix"}}},
        {"extinf",
         "EXTINF 属性",
         "#EXTINF:-1 tvg-id=\"form-extinf.demo\" referrer=\"{SITE}/iptv/extinf\" "
         "user-agent=\"QUORVI-Forms/1.0 (extinf)\" group-title=\"选项\",EXTINF 属性\n{LINK}\n",
         {{"Referer", "{SITE}/iptv/extinf"}, {"User-Agent", "QUORVI-Forms/1.0 (extinf)"}}},
    };
    return kForms;
}

// The site's address percent-encoded as a query value.
std::string encoded(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            static const char* kHex = "0123456789ABCDEF";
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string iptvForms(const std::string& site) {
    std::string out = "#EXTM3U\n#PLAYLIST:选项演示\n=====选项=====\n";
    for (const Form& f : forms()) {
        std::string lines = f.lines;
        // {LINK} is replaced first because its replacement contains "{SITE}", which the final
        // passes then fill in.
        replaceAll(lines, "{LINK}", "{SITE}/iptv/form/" + std::string(f.name) + ".ts");
        out += lines;
    }
    // The encoded address holds no braces, so the "{SITE}" pass that follows cannot alter it.
    replaceAll(out, "{ESITE}", encoded(site));
    replaceAll(out, "{SITE}", site);
    return out;
}

bool iptvFormAccepted(const std::string& site, const std::string& form,
                      const std::function<std::string(const char*)>& header) {
    // Only the headers listed for the named form are compared, each for exact equality once the
    // site is filled in; other request headers are ignored. For example, "kodiprop" needs Referer,
    // User-Agent and Cookie but no Origin.
    for (const Form& f : forms()) {
        if (form != f.name) continue;
        for (const FormHeader& h : f.headers) {
            std::string value = h.value;
            replaceAll(value, "{SITE}", site);
            if (header(h.name) != value) return false;
        }
        return true;
    }
    return false;
}

// The last entry's two links differ only in their query (?a and ?b), so they are distinct URLs
// that both reach down.ts.
std::string iptvSources(const std::string& site) {
    std::string out =
        "#EXTM3U\n#PLAYLIST:多线路演示\n"
        "#EXTINF:-1 tvg-id=\"multi.demo\" group-title=\"多线路\",多线路台\n"
        "{SITE}/iptv/source/down.ts\n"
        "#EXTINF:-1 tvg-id=\"multi.demo\" group-title=\"多线路\",多线路台 [线路2]\n"
        "{SITE}/iptv/source/stall.ts\n"
        "#EXTINF:-1 tvg-id=\"multi.demo\" group-title=\"多线路\",多线路台 [线路3]\n"
        "{SITE}/iptv/source/good.ts\n"
        "#EXTINF:-1 group-title=\"多线路\",合并台\n"
        "{SITE}/iptv/source/down.ts#{SITE}/iptv/source/good.ts\n"
        "#EXTINF:-1 group-title=\"多线路\",合并台$线路3\n"
        "{SITE}/iptv/source/good.ts\n"
        "#EXTINF:-1 group-title=\"多线路\",无信号台\n"
        "{SITE}/iptv/source/down.ts?a#{SITE}/iptv/source/down.ts?b\n";
    replaceAll(out, "{SITE}", site);
    return out;
}

// Its tvg-id "MULTI.demo" differs from "multi.demo" only in case. The "?elsewhere" query keeps its
// good.ts link distinct from the one in sources.m3u.
std::string iptvSourcesElsewhere(const std::string& site) {
    std::string out =
        "#EXTM3U\n#PLAYLIST:另一份列表\n"
        "#EXTINF:-1 tvg-id=\"MULTI.demo\" group-title=\"备用\",多线路台 (备用)\n"
        "{SITE}/iptv/source/good.ts?elsewhere\n"
        "#EXTINF:-1 group-title=\"备用\",别处台\n"
        "{SITE}/live/news.ts?elsewhere\n";
    replaceAll(out, "{SITE}", site);
    return out;
}

namespace {

// yyyyMMddHHmmss in local time; -1 when the text is not one.
std::time_t localTime(const std::string& text) {
    // Exactly 14 digits are required, so std::stoi below never sees a sign or a non-digit, and
    // each part fits an int.
    if (text.size() != 14) return -1;
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    const auto part = [&text](std::size_t at, std::size_t n) {
        return std::stoi(text.substr(at, n));
    };
    std::tm t{};
    t.tm_year = part(0, 4) - 1900;
    t.tm_mon = part(4, 2) - 1;
    t.tm_mday = part(6, 2);
    t.tm_hour = part(8, 2);
    t.tm_min = part(10, 2);
    t.tm_sec = part(12, 2);
    // -1 lets mktime decide whether daylight saving applies at that moment.
    t.tm_isdst = -1;
    // Only upper bounds and a day of at least 1 are checked. A day such as 31 in a 30-day month
    // passes, and std::mktime carries it into the next month.
    if (t.tm_mon > 11 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 || t.tm_min > 59 ||
        t.tm_sec > 59)
        return -1;
    // mktime itself returns -1 for a time it cannot represent, which callers treat like bad text.
    return std::mktime(&t);
}

}  // namespace

std::int64_t iptvArchiveLength(const std::string& playseek, std::time_t now) {
    // Splits at the first '-', and both halves must be valid. A "B-E" with E thirty minutes after
    // B, both already past, gives 1800. A missing dash, an end not after the start, or an end
    // still ahead of now gives 0.
    const std::size_t dash = playseek.find('-');
    if (dash == std::string::npos) return 0;
    const std::time_t start = localTime(playseek.substr(0, dash));
    const std::time_t end = localTime(playseek.substr(dash + 1));
    return start >= 0 && end > start && end <= now ? std::int64_t(end - start) : 0;
}

}  // namespace quorvi::site
