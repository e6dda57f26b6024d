/*
 * Answers /_fault/<mode>/... requests with responses that are slow, cut short, stalled, reset or
 * very large. answerFault splits the mode from the path. huge streams a generated page of links;
 * slow, stall, truncate and reset first resolve the rest of the path to a Body through targetOf (a
 * sample page, the gzipped guide or a site file). They then install an httplib content provider
 * that paces, halts, cuts short or resets the transfer. Query numbers come from numberParam, whose
 * -1 means present but unusable and becomes a 400.
 */
#include "Faults.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Body.h"
#include "IptvGuide.h"
#include "Pacing.h"
#include "SiteFile.h"
#include "SitePaths.h"

namespace quorvi::site {

namespace {

// Upper bound for the anchors parameter of the huge mode.
constexpr long kMaxAnchors = 200000;

// Returns fallback when the parameter is absent. It returns -1 when the value is empty, has a
// non-digit, is longer than 9 digits or falls outside [lo, hi]; nine digits keep std::stol within
// long. For example, anchors=abc gives -1 and a 400.
long numberParam(const httplib::Request& req, const char* name, long fallback, long lo, long hi) {
    if (!req.has_param(name)) return fallback;
    const std::string v = req.get_param_value(name);
    if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    const long n = std::stol(v);
    return (n < lo || n > hi) ? -1 : n;
}

std::string samplePage() {
    std::string page = "<html><head><meta charset=\"UTF-8\"><title>慢速页面</title></head><body>\n";
    for (int i = 1; i <= 40; ++i) {
        page += "<a href=\"/flv/demo" + std::to_string(i % 4 + 1) + ".flv\">测试节目 " +
                std::to_string(i) + "</a><br>\n";
    }
    page += "</body></html>\n";
    return page;
}

// The body named by the rest of the path after "/_fault/<mode>", or a small page.
struct Target {
    std::shared_ptr<Body> body;
    std::string type;
    bool found = false;
};

// found stays false when the path does not resolve under root or the file cannot be loaded, and
// answerFault answers that with 404.
Target targetOf(const std::string& root, const std::string& rest, const httplib::Request& req) {
    Target t;
    if (rest.empty() || rest == "/") {
        t.body = std::make_shared<Body>();
        t.body->addBytes(samplePage());
        t.type = "text/html; charset=UTF-8";
        t.found = true;
        return t;
    }
    if (rest == "/iptv/guide.xml.gz") {
        t.body = std::make_shared<Body>();
        t.body->addBytes(iptvGuideGz(std::time(nullptr)));
        t.type = "application/gzip";
        t.found = true;
        return t;
    }
    const auto file = resolveSitePath(root, rest);
    if (!file) return t;
    auto answer = SiteFile::load(*file, req);
    if (!answer) return t;
    t.body = answer->body;
    t.type = answer->type;
    t.found = true;
    return t;
}

// Resets this request's connection: it is found among the open sockets by
// its two port numbers.
void resetConnection(int localPort, int remotePort) {
    // Scans this process's descriptors and skips 0 to 2. A descriptor that is not a connected
    // socket fails getsockname or getpeername and is passed over.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        if (fd <= 2) continue;
        sockaddr_storage local{}, peer{};
        socklen_t ll = sizeof local, pl = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0) continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0) continue;
        auto port = [](const sockaddr_storage& a) -> int {
            if (a.ss_family == AF_INET)
                return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
            if (a.ss_family == AF_INET6) {
                return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
            }
            return -1;
        };
        // Sockets are matched only by their local and remote port numbers; the first match is
        // reset and the scan stops.
        if (port(local) == localPort && port(peer) == remotePort) {
            // Disconnecting a connected TCP socket sends a reset at once; the
            // descriptor itself stays open until its owner closes it.
            sockaddr unspec{};
            unspec.sa_family = AF_UNSPEC;
            connect(fd, &unspec, sizeof unspec);
            break;
        }
    }
    closedir(dir);
}

// next is captured mutable, so each call continues where the previous one stopped, writing at most
// 2000 anchors. For example, 5000 anchors take calls of 2000, 2000 and 1000, and the last adds the
// closing tags and ends the stream. With anchors 0, the first call writes the head and the tail.
// stopping() returning true ends the stream early.
void hugePage(long anchors, httplib::Response& res) {
    res.status = 200;
    res.set_chunked_content_provider(
        "text/html; charset=UTF-8",
        [anchors, next = 0L](std::size_t, httplib::DataSink& sink) mutable {
            if (stopping()) return false;
            std::string out;
            if (next == 0) {
                out = "<html><head><meta charset=\"UTF-8\"><title>大目录</title></head><body>\n";
            }
            const long end = std::min(anchors, next + 2000);
            for (; next < end; ++next) {
                const std::string n = std::to_string(next + 1);
                out += "<a href=\"http://127.0.0.1/flv/p" + n + ".flv\">节目" + n + "</a>\n";
            }
            if (!out.empty() && !sink.write(out.data(), out.size())) return false;
            if (next >= anchors) {
                const std::string tail = "</body></html>\n";
                sink.write(tail.data(), tail.size());
                sink.done();
            }
            return true;
        });
}

void notFound(httplib::Response& res) {
    res.status = 404;
    res.set_content("<html><body><h1>404 Not Found</h1></body></html>\n",
                    "text/html; charset=UTF-8");
}

}  // namespace

int answerFault(const std::string& root, const httplib::Request& req, httplib::Response& res) {
    const std::string prefix = "/_fault/";
    std::string rest = req.path.substr(prefix.size());
    const auto slash = rest.find('/');
    // The mode is the text up to the next slash, and rest keeps its leading slash:
    // /_fault/slow/flv/a.flv gives mode slow and rest /flv/a.flv.
    const std::string mode = rest.substr(0, slash);
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    auto bad = [&res]() {
        res.status = 400;
        res.set_content("bad parameter\n", "text/plain");
        return 400;
    };

    if (mode == "huge") {
        // The anchors parameter defaults to 1000 and is accepted from 0 to kMaxAnchors.
        const long n = numberParam(req, "anchors", 1000, 0, kMaxAnchors);
        if (n < 0) return bad();
        hugePage(n, res);
        return 200;
    }
    if (mode != "slow" && mode != "reset" && mode != "truncate" && mode != "stall") {
        notFound(res);
        return 404;
    }
    Target t = targetOf(root, rest, req);
    if (!t.found) {
        notFound(res);
        return 404;
    }
    const std::uint64_t size = t.body->size();
    std::shared_ptr<const Body> body = t.body;

    if (mode == "slow") {
        const long chunk = numberParam(req, "chunk", 256, 1, 1 << 20);
        const long delay = numberParam(req, "delay", 100, 0, 10000);
        if (chunk < 0 || delay < 0) return bad();
        res.status = 200;
        res.set_content_provider(
            static_cast<std::size_t>(size), t.type,
            [body, chunk, delay](std::size_t offset, std::size_t len, httplib::DataSink& sink) {
                // Each provider call writes at most chunk bytes, and every call after the first
                // waits delay ms beforehand. With 1000 bytes and chunk 256, that is four writes
                // and three delays. A false from waitUntil ends the transfer.
                const auto n = std::min<std::size_t>(len, static_cast<std::size_t>(chunk));
                if (offset > 0 &&
                    !waitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(delay),
                               sink)) {
                    return false;
                }
                return body->write(offset, n, sink);
            });
        return 200;
    }

    // after defaults to 0 for stall and to half the body for truncate and reset. It is then
    // clamped to the size, so after=10 on a 4-byte body sends all 4 bytes.
    const long after =
        numberParam(req, "after", mode == "stall" ? 0 : static_cast<long>(size / 2), 0, 1L << 40);
    if (after < 0) return bad();
    const std::uint64_t sent = std::min<std::uint64_t>(static_cast<std::uint64_t>(after), size);
    res.status = 200;
    if (mode == "stall") {
        // The connection stays open and silent: no reset, no close, no end.
        res.set_content_provider(
            static_cast<std::size_t>(size), t.type,
            [body, sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The first call writes up to sent. Later calls wait one second at a time for as
                // long as waitUntil returns true, and return false only when it does not.
                if (offset < sent) return body->write(offset, sent - offset, sink);
                while (
                    waitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(1), sink)) {
                }
                return false;
            });
        return 200;
    }
    if (mode == "truncate") {
        // Content-Length says `size`; the connection closes after `sent` bytes.
        res.set_content_provider(
            static_cast<std::size_t>(size), t.type,
            [body, sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // Returning false even after a successful partial write ends the response short of
                // the Content-Length announced for the full size.
                if (offset < sent && !body->write(offset, sent - offset, sink)) return false;
                return false;
            });
        return 200;
    }
    // reset: no length is announced (chunked), part of the body, then a reset.
    res.set_chunked_content_provider(
        t.type, [body, sent, lp = req.local_port, rp = req.remote_port](std::size_t offset,
                                                                        httplib::DataSink& sink) {
            // After the partial write, the connection is reset using this request's two ports, and
            // false ends the provider.
            if (offset < sent && !body->write(offset, sent - offset, sink)) return false;
            resetConnection(lp, rp);
            return false;
        });
    return 200;
}

}  // namespace quorvi::site
