/*
 * Loads one site file as a Body with its Content-Type. For pages that contain "{{", it replaces
 * the address placeholders with the host the request was sent to. requestHost decides that host:
 * the Host header when it looks plain, otherwise the socket's local address. The seeder port is
 * process-wide state: setSeederPort writes it and every page load reads it, so it stays 0 in
 * {{SEEDER}} until setSeederPort is called.
 */
#include "SiteFile.h"

#include <algorithm>
#include <filesystem>

#include "ContentTypes.h"

namespace quorvi::site {

namespace {

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isPage(const std::string& file) {
    return endsWith(file, ".html") || endsWith(file, ".htm") || endsWith(file, ".asp");
}

// The next search starts after the inserted text, so a replacement that itself contains `from` is
// not expanded again; for example, after putting "a:80" at pos, the search resumes at pos + 4.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (auto pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

int& seederPort() {
    static int port = 0;
    return port;
}

// The host part of "host:port" ("[::1]:80" gives "[::1]").
std::string hostOnly(const std::string& host) {
    // The last colon is a port separator only when no ']' follows it. "[::1]" is returned whole
    // because its last colon sits inside the brackets, "[::1]:80" is cut to "[::1]", and "name"
    // without a colon is returned unchanged.
    const auto colon = host.rfind(':');
    if (colon == std::string::npos || host.find(']', colon) != std::string::npos) return host;
    return host.substr(0, colon);
}

}  // namespace

void setSeederPort(int port) {
    seederPort() = port;
}

std::string requestHost(const httplib::Request& req) {
    const std::string host = req.get_header_value("Host");
    // A missing header, one of 256 or more characters, or one with any other character (a slash or
    // a space, say) falls back to the connection's local address and port; an IPv6 address is
    // bracketed, so "::1" on 8066 gives "[::1]:8066".
    const bool plainHost = !host.empty() && host.size() < 256 &&
                           host.find_first_not_of(
                               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRST"
                               "UVWXYZ0123456789.-:[]") == std::string::npos;
    if (plainHost) return host;
    const bool v6 = req.local_addr.find(':') != std::string::npos;
    return (v6 ? "[" + req.local_addr + "]" : req.local_addr) + ':' +
           std::to_string(req.local_port);
}

std::optional<SiteFile> SiteFile::load(const std::string& file, const httplib::Request& req) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    SiteFile out;
    out.body = std::make_shared<Body>();
    out.body->addFile(file, 0, size);
    // The type is chosen from the name and at most the first 2048 bytes.
    out.type = contentTypeFor(file, out.body->read(0, std::min<std::uint64_t>(size, 2048)));
    if (isPage(file)) {
        // The whole page is read into memory; the file-backed Body is replaced only when a
        // placeholder marker is present, otherwise the file is served from disk as loaded.
        std::string text = out.body->read(0, size);
        if (text.find("{{") != std::string::npos) {
            const std::string host = requestHost(req);
            replaceAll(text, "{{SITE}}", "http://" + host);
            replaceAll(text, "{{HOST}}", host);
            replaceAll(text, "{{SEEDER}}", hostOnly(host) + ':' + std::to_string(seederPort()));
            out.body = std::make_shared<Body>();
            out.body->addBytes(std::move(text));
        }
    }
    return out;
}

}  // namespace quorvi::site
