#pragma once
#include <string>

namespace quorvi::site {

// Content-Type of a site file. `head` is the start of the file: HTML pages
// that declare GBK (or GB2312/GB18030) in a meta tag are announced as GBK.
std::string contentTypeFor(const std::string& path, const std::string& head);

}  // namespace quorvi::site
