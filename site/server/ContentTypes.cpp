/*
 * Chooses a Content-Type from the lower-cased extension after the last dot of the final path
 * segment. HTML-like pages are also checked for a GBK-family charset declaration near their start.
 */
#include "ContentTypes.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace quorvi::site {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A dot that appears only in a directory name, as in a.b/file, gives no extension and therefore
// application/octet-stream.
std::string extensionOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return lower(path.substr(dot + 1));
}

bool declaresGbk(const std::string& head) {
    // Only the first 2048 bytes are lower-cased and searched. It matches charset=gbk, gb2312 or
    // gb18030, with or without an opening double quote.
    const std::string h = lower(head.substr(0, 2048));
    for (const char* name : {"charset=gbk", "charset=\"gbk", "charset=gb2312", "charset=\"gb2312",
                             "charset=gb18030", "charset=\"gb18030"}) {
        if (h.find(name) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::string contentTypeFor(const std::string& path, const std::string& head) {
    static const std::map<std::string, std::string> types = {
        {"css", "text/css; charset=UTF-8"},
        {"js", "application/javascript; charset=UTF-8"},
        {"json", "application/json"},
        {"xml", "application/xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"bmp", "image/bmp"},
        {"ico", "image/x-icon"},
        {"svg", "image/svg+xml"},
        {"flv", "video/x-flv"},
        {"mp4", "video/mp4"},
        {"m4v", "video/mp4"},
        {"mkv", "video/x-matroska"},
        {"ts", "video/mp2t"},
        {"m3u8", "application/vnd.apple.mpegurl"},
        {"mp3", "audio/mpeg"},
        {"swf", "application/x-shockwave-flash"},
        {"she", "application/octet-stream"},
        {"zip", "application/zip"},
        {"exe", "application/octet-stream"},
    };
    const std::string ext = extensionOf(path);
    if (ext == "html" || ext == "htm" || ext == "asp") {
        return declaresGbk(head) ? "text/html; charset=GBK" : "text/html; charset=UTF-8";
    }
    // .txt files are always announced as GBK, without looking at head.
    if (ext == "txt") return "text/plain; charset=GBK";
    const auto it = types.find(ext);
    // An unknown or empty extension falls back to application/octet-stream.
    return it == types.end() ? "application/octet-stream" : it->second;
}

}  // namespace quorvi::site
