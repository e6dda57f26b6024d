#pragma once
#include <httplib.h>

#include <ctime>
#include <string>

namespace quorvi::site {

// The demo site's programme guides (XMLTV, gzip), written at request time.
//
// guide.xml.gz: the channels of index.m3u (their tvg-ids), 30-minute
// programmes with Chinese titles and descriptions from six hours before `now`
// to the end of the day after tomorrow (UTC), times written in +0800.
// guide-extra.xml.gz: a second guide of two-guides.m3u, the same for a whole
// day (UTC): hour-long programmes of news.demo overlapping guide.xml.gz's
// (the list's first guide wins there), and "演示影院" known only by its
// display name "演示影院 HD" (the list gives no tvg-id), with times in the
// forms real guides write: "+08:00" offsets, zone names, no stop times.
// Both guides carry an ETag and answer 304 to a matching If-None-Match.
// big-guide.xml.gz?programmes=N: N programmes (at most 10,000,000) over 1,000
// channels "ch<N>.big" (those of big.m3u), streamed, for speed tests.
std::string iptvGuideXml(std::time_t now);
// The same, gzip-compressed.
std::string iptvGuideGz(std::time_t now);
std::string iptvExtraGuideXml(std::time_t now);
// Answers either of them compressed; false when `path` is neither. `programmes`
// is the parameter as given (empty: the default).
// `ifNoneMatch` is the request's If-None-Match (empty when none).
bool answerIptvGuide(const std::string& path, const std::string& programmes, std::time_t now,
                     httplib::Response& res, const std::string& ifNoneMatch = {});

}  // namespace quorvi::site
