#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace quorvi::site {

// The demo site's channel lists under "/iptv/".
//
// index.m3u: the live channels with groups, logos and tvg-ids; one of them
// ("/iptv/locked/<channel>.ts") is served only to a request whose Referer is
// the site's "/iptv/" page, and the list says so with #EXTVLCOPT.
// big.m3u?entries=N: N channels (at most 200,000; about 150 bytes each),
// without groups, for speed tests.
std::string iptvIndex(const std::string& site);
std::string iptvBig(const std::string& site, long entries);
// A list naming two guides (url-tvg, comma separated): guide.xml.gz first,
// then guide-extra.xml.gz; its cinema has no tvg-id and is found in the
// second guide by its display name.
std::string iptvTwoGuides(const std::string& site);
// The logo picture of a channel (SVG).
std::string iptvLogo(const std::string& channel);
// hls: a live HLS playlist (one programme, not a channel list) of the news
// channel, at an address without extension.
std::string iptvHls(const std::string& site);
// Whether a request for the locked channel carries the right Referer.
bool iptvRefererAccepted(const std::string& site, const std::string& referer);

// forms.m3u: one channel for each way a list gives a channel's request
// headers (#EXTVLCOPT, #EXTHTTP, #KODIPROP, the link's "|k=v" suffix, the
// #EXTINF attributes), and a separator line. Channel <form> is
// "/iptv/form/<form>.ts", served only to a request with every header its form
// gives (iptvFormAccepted).
std::string iptvForms(const std::string& site);
// Whether a request for form channel `form` carries its headers; `header`
// gives a request header's value by name. False for an unknown form.
bool iptvFormAccepted(const std::string& site, const std::string& form,
                      const std::function<std::string(const char*)>& header);

// sources.m3u: one channel given three times under one tvg-id, whose
// sources fail each another way ("/iptv/source/down.ts" answers 503,
// "stall.ts" plays a few seconds and then sends nothing without closing,
// "good.ts" plays), and one channel whose link line joins two links with "#"
// and names its second source with a 线路 mark, and one whose two sources
// both answer 503.
std::string iptvSources(const std::string& site);
// sources2.m3u: another list, with a further source of the channel of
// several sources under its id in other case.
std::string iptvSourcesElsewhere(const std::string& site);

// The archive of the demo site's live channels, in the form of Chinese
// lists: "/iptv/archive/<channel>.ts?playseek=B-E" with B and E as
// yyyyMMddHHmmss in the server's local time. The seconds of the programme
// `playseek` names when the archive holds it (a start before its end, both
// past at `now`), else 0.
std::int64_t iptvArchiveLength(const std::string& playseek, std::time_t now);

}  // namespace quorvi::site
