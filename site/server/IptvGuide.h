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
// big-guide.xml.gz?programmes=N: N programmes (at most 10,000,000) over 1,000
// channels "ch<N>.big" (those of big.m3u), streamed, for speed tests.
std::string iptvGuideXml(std::time_t now);
// The same, gzip-compressed.
std::string iptvGuideGz(std::time_t now);
// Answers either of them compressed; false when `path` is neither. `programmes`
// is the parameter as given (empty: the default).
bool answerIptvGuide(const std::string& path, const std::string& programmes, std::time_t now,
                     httplib::Response& res);

}  // namespace quorvi::site
