/*
 * Appends one line per request to a file opened in append mode; if the open failed, every write
 * returns without doing anything. The line is built outside the lock, and the mutex only
 * serialises the fwrite and fflush.
 */
#include "AccessLog.h"

#include <httplib.h>

namespace quorvi::site {

AccessLog::AccessLog(const std::string& file) {
    out_ = std::fopen(file.c_str(), "a");
}

AccessLog::~AccessLog() {
    if (out_) std::fclose(out_);
}

void AccessLog::write(const std::string& method, const std::string& pathWithQuery, int status) {
    if (!out_) return;
    std::string line = method + ' ';
    // A line break inside a decoded path would forge a second log line.
    for (char c : pathWithQuery) line += (c == '\n' || c == '\r') ? ' ' : c;
    line += ' ' + std::to_string(status) + '\n';
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

// Splits at the first '?', so the path and the query are decoded separately and that '?' stays
// literal even if the query decodes to more of them.
std::string AccessLog::loggedTarget(const std::string& target) {
    const auto q = target.find('?');
    if (q == std::string::npos) return httplib::detail::decode_url(target, false);
    return httplib::detail::decode_url(target.substr(0, q), false) + '?' +
           httplib::detail::decode_url(target.substr(q + 1), false);
}

}  // namespace quorvi::site
