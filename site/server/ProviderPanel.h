#pragma once
#include <ctime>
#include <functional>
#include <string>

namespace quorvi::site {

// The demo site's IPTV provider panel: the player API of an Xtream-Codes
// style panel at the site's root.
//
//   /player_api.php?username=U&password=P[&action=…]
//       no action: the account's state (user_info, server_info);
//       get_live_categories, get_live_streams[&category_id=C],
//       get_vod_categories, get_vod_streams[&category_id=C],
//       get_vod_info&vod_id=N, get_short_epg&stream_id=N[&limit=K]
//   /get.php?username=U&password=P[&type=m3u_plus][&output=ts|m3u8]
//   /xmltv.php?username=U&password=P
//   /live/U/P/ID.ts, /movie/U/P/ID.EXT,
//   /timeshift/U/P/MINUTES/YYYY-MM-DD:HH-MM/ID.ts (server's local time)
//
// Accounts (every password is kDemoPassword):
//   "demo"      active until 2027-03-01, 1 of 2 connections in use: five live
//               channels in four categories and an empty one, six films
//               (the site's own media) in two categories;
//   "expired"   the same account, expired in 2025;
//   "disabled"  the same account, disabled;
//   "big-L-F"   active, L live channels and F films (each at most 200,000),
//               for speed tests.
// Any other user or password: `{"user_info":{"auth":0}}` from the player
// API and 401 elsewhere. An account that is not active answers its state
// but nothing else.
//
// The answers use the panels' loose typing on purpose: ids and counts as
// strings or numbers, true/false for 1/0, nulls, and one stream without a
// name.
inline constexpr const char* kDemoPassword = "demo-Pw7x";

struct PanelAnswer {
    int status = 0;  // 0: not a panel address
    std::string type;
    std::string body;
    std::string livePath;  // set: play this live channel ("/live/news.ts")
    std::string filePath;  // set: serve this site file ("/media/film/storm.mp4")
};

// `param` gives a query parameter's value by name ("" when absent).
PanelAnswer answerPanel(const std::string& site, const std::string& path,
                        const std::function<std::string(const char*)>& param, std::time_t now);

}  // namespace quorvi::site
