/*
 * Routes every request through handle, where the first match wins. The order is: method and path
 * checks, fault modes, the provider panel, live channels and relays, IPTV lists, generated
 * torrents, then plain site files. Each serving method returns the status it set, so the wrapper
 * installed in the constructor can log the request at once, even for live answers that never end.
 * The thread-local flag then tells httplib's logger, which runs later on the same worker, to skip
 * that request. Live channels use chunked providers that block their worker for the whole stream.
 */
#include "SiteServer.h"

#include <filesystem>

#include "Body.h"
#include "Faults.h"
#include "FlvSeek.h"
#include "Iptv.h"
#include "IptvGuide.h"
#include "LiveChannel.h"
#include "ProviderPanel.h"
#include "SiteFile.h"
#include "SitePaths.h"
#include "TorrentFile.h"

namespace quorvi::site {

namespace {

// Requests answered by a handler are logged there, as soon as the status is
// known (a live channel's answer never ends); the logger after the answer
// covers only what httplib refused before routing.
thread_local bool loggedByHandler = false;

// A prefix longer than s compares unequal, so short strings simply do not match.
bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Returns the status so callers can end with `return plain(...)` and have it logged.
int plain(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(
        "<html><body><h1>" + std::to_string(status) + ' ' + text + "</h1></body></html>\n",
        "text/html; charset=UTF-8");
    return status;
}

}  // namespace

SiteServer::SiteServer(std::string root, AccessLog& log, bool faults)
    : root_(std::move(root)), log_(log), faults_(faults) {
    // Live channels and slow answers hold a worker each for as long as they run.
    server_.new_task_queue = [] { return new httplib::ThreadPool(96); };
    server_.set_keep_alive_timeout(5);
    server_.set_read_timeout(10);
    server_.set_write_timeout(10);
    // Bodies over 1 MiB are refused by httplib before routing, so only the logger records them.
    server_.set_payload_max_length(1 << 20);
    // Address reuse only: with port reuse a second server could bind the same
    // port and share its requests instead of failing.
    server_.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    // The flag is set before handling so the logger, which runs after the answer on this same
    // thread, knows the request was already written.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        loggedByHandler = true;
        const int status = handle(req, res);
        log_.write(req.method, AccessLog::loggedTarget(req.target), status);
    };
    // Every method is routed to handle so that methods other than GET and HEAD get a 405 with an
    // Allow header.
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    server_.Put(".*", handler);
    server_.Delete(".*", handler);
    server_.Options(".*", handler);
    server_.Patch(".*", handler);
    server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        // The flag is cleared here so the next request on this worker thread starts unlogged.
        if (loggedByHandler) {
            loggedByHandler = false;
            return;
        }
        // An unparsable request may leave target, path or method empty; "-" fills those fields.
        const std::string target = req.target.empty() ? req.path : req.target;
        log_.write(req.method.empty() ? "-" : req.method,
                   target.empty() ? "-" : AccessLog::loggedTarget(target), res.status);
    });
}

int SiteServer::handle(const httplib::Request& req, httplib::Response& res) {
    // Byte ranges are answered here; httplib's own handling must not apply twice.
    const_cast<httplib::Request&>(req).ranges.clear();
    if (req.method != "GET" && req.method != "HEAD") {
        res.set_header("Allow", "GET, HEAD");
        return plain(res, 405, "Method Not Allowed");
    }
    // Done before any routing, so ".." segments or back slashes never reach the panel, live or
    // IPTV lookups.
    if (isForbiddenPath(req.path)) return plain(res, 403, "Forbidden");
    if (startsWith(req.path, "/_fault/")) {
        // Without fault mode, these paths look like missing files.
        if (!faults_) return plain(res, 404, "Not Found");
        return answerFault(root_, req, res);
    }
    // Checked before "/live/" because the panel's streams, "/live/U/P/ID.ts", share that prefix; 0
    // falls through to the other routes.
    if (const int status = servePanel(req, res)) return status;
    if (startsWith(req.path, "/live/")) return serveLive(req, res);
    // A router's multicast relay (/rtp/239.x.x.x:port): the news channel.
    if (startsWith(req.path, "/rtp/")) return serveLive(req, res, "/live/news.ts");
    if (startsWith(req.path, "/iptv/")) return serveIptv(req, res);
    if (startsWith(req.path, "/p2p/") && endsWith(req.path, ".torrent")) {
        // Built per request from the Host, so the web seed names the port the client actually
        // used.
        const auto torrent = torrentFor(root_, req.path, requestHost(req));
        if (!torrent) return plain(res, 404, "Not Found");
        auto body = std::make_shared<Body>();
        body->addBytes(*torrent);
        serveBody(req, res, body, "application/x-bittorrent");
        // serveBody sets the status (for example for a byte range), so that status is returned for
        // logging.
        return res.status;
    }
    const auto file = resolveSitePath(root_, req.path);
    if (!file) return plain(res, 404, "Not Found");
    return serveFile(*file, req, res);
}

int SiteServer::serveFile(const std::string& file, const httplib::Request& req,
                          httplib::Response& res) {
    // "start" is honoured only for .flv files: a value parseStartSeconds rejects gives 400, and a
    // file without an FLV index gives 415.
    if (endsWith(file, ".flv") && req.has_param("start")) {
        const auto seconds = parseStartSeconds(req.get_param_value("start"));
        if (!seconds) return plain(res, 400, "Bad Request");
        const auto index = flvIndexFor(file);
        if (!index) return plain(res, 415, "Not an FLV file");
        serveBody(req, res, flvFromTime(file, *index, *seconds), "video/x-flv");
        return res.status;
    }
    // load fails when the file's size cannot be read, for instance if it vanished after being
    // resolved.
    const auto answer = SiteFile::load(file, req);
    if (!answer) return plain(res, 404, "Not Found");
    serveBody(req, res, answer->body, answer->type);
    return res.status;
}

int SiteServer::serveIptv(const httplib::Request& req, httplib::Response& res) {
    const std::string site = "http://" + requestHost(req);
    const std::string playlist = "audio/x-mpegurl; charset=UTF-8";
    if (req.path == "/iptv/index.m3u") {
        res.status = 200;
        res.set_content(iptvIndex(site), playlist);
        return 200;
    }
    // The index at addresses without extension, as paid lists give theirs:
    // a list only its first bytes tell apart from a stream.
    if (req.path == "/iptv/playlist" || req.path == "/iptv/get.php") {
        res.status = 200;
        res.set_content(iptvIndex(site), "application/octet-stream");
        return 200;
    }
    if (req.path == "/iptv/two-guides.m3u") {
        res.status = 200;
        res.set_content(iptvTwoGuides(site), playlist);
        return 200;
    }
    if (req.path == "/iptv/hls") {
        res.status = 200;
        res.set_content(iptvHls(site), "application/vnd.apple.mpegurl");
        return 200;
    }
    if (req.path == "/iptv/big.m3u") {
        long entries = 1000;
        // Without the parameter 1000 entries are made; std::stol throws on text without a leading
        // number or on overflow, which gives 400, while "12abc" is read as 12.
        if (req.has_param("entries")) {
            try {
                entries = std::stol(req.get_param_value("entries"));
            } catch (...) {
                return plain(res, 400, "Bad Request");
            }
        }
        res.status = 200;
        res.set_content(iptvBig(site, entries), playlist);
        return 200;
    }
    // The helper returns true when it answered the path itself, having filled res; the
    // If-None-Match header is passed on for its conditional answers, and "programmes" goes as ""
    // when absent.
    if (answerIptvGuide(req.path,
                        req.has_param("programmes") ? req.get_param_value("programmes") : "",
                        std::time(nullptr), res, req.get_header_value("If-None-Match")))
        return res.status;
    const std::string logo = "/iptv/logo/";
    if (startsWith(req.path, logo) && endsWith(req.path, ".svg")) {
        // The name is what lies between "/iptv/logo/" and ".svg": "/iptv/logo/news.svg" gives
        // "news". An empty name ("/iptv/logo/.svg") or a nested one gives 404.
        const std::string channel = req.path.substr(logo.size(), req.path.size() - logo.size() - 4);
        if (channel.empty() || channel.find('/') != std::string::npos)
            return plain(res, 404, "Not Found");
        res.status = 200;
        res.set_content(iptvLogo(channel), "image/svg+xml");
        return 200;
    }
    if (req.path == "/iptv/forms.m3u") {
        res.status = 200;
        res.set_content(iptvForms(site), playlist);
        return 200;
    }
    if (req.path == "/iptv/sources.m3u") {
        res.status = 200;
        res.set_content(iptvSources(site), playlist);
        return 200;
    }
    if (req.path == "/iptv/sources2.m3u") {
        res.status = 200;
        res.set_content(iptvSourcesElsewhere(site), playlist);
        return 200;
    }
    // Test sources: "down" always fails with 503, "stall" plays the news channel with a stall
    // after 3 seconds, and "good" plays it unchanged.
    if (req.path == "/iptv/source/down.ts") return plain(res, 503, "Service Unavailable");
    if (req.path == "/iptv/source/stall.ts") return serveLive(req, res, "/live/news.ts", 3);
    if (req.path == "/iptv/source/good.ts") return serveLive(req, res, "/live/news.ts");
    const std::string archive = "/iptv/archive/";
    if (startsWith(req.path, archive) && endsWith(req.path, ".ts")) {
        // The programme's part of the recording: as long as the times asked.
        const std::int64_t length =
            iptvArchiveLength(req.get_param_value("playseek"), std::time(nullptr));
        if (length <= 0) return plain(res, 404, "Not Found");
        return serveLive(req, res, "/live/" + req.path.substr(archive.size()), -1, length);
    }
    const std::string form = "/iptv/form/";
    if (startsWith(req.path, form) && endsWith(req.path, ".ts")) {
        // "/iptv/form/a.ts" gives the name "a". Request headers are looked up by name through the
        // lambda; once accepted, every form plays the news channel.
        const std::string name = req.path.substr(form.size(), req.path.size() - form.size() - 3);
        const auto header = [&req](const char* name) { return req.get_header_value(name); };
        if (!iptvFormAccepted(site, name, header)) return plain(res, 403, "Forbidden");
        return serveLive(req, res, "/live/news.ts");
    }
    const std::string locked = "/iptv/locked/";
    if (startsWith(req.path, locked)) {
        if (!iptvRefererAccepted(site, req.get_header_value("Referer")))
            return plain(res, 403, "Forbidden");
        // The rest of the path picks the channel: "/iptv/locked/news.ts" plays "/live/news.ts",
        // and serveLive gives 404 for names that are not .ts files.
        return serveLive(req, res, "/live/" + req.path.substr(locked.size()));
    }
    return plain(res, 404, "Not Found");
}

int SiteServer::servePanel(const httplib::Request& req, httplib::Response& res) {
    const auto param = [&req](const char* name) { return req.get_param_value(name); };
    const PanelAnswer answer =
        answerPanel("http://" + requestHost(req), req.path, param, std::time(nullptr));
    if (answer.status == 0) return 0;
    if (!answer.livePath.empty()) return serveLive(req, res, answer.livePath);
    if (!answer.filePath.empty()) {
        // Panel files are resolved under the root like any request path, with the same containment
        // checks.
        const auto file = resolveSitePath(root_, answer.filePath);
        if (!file) return plain(res, 404, "Not Found");
        return serveFile(*file, req, res);
    }
    res.status = answer.status;
    res.set_header("Cache-Control", "no-cache");
    // Sent as it is, with its length: httplib would compress a JSON body on
    // the fly, which takes half a minute for a big account's lists.
    auto body = std::make_shared<const std::string>(answer.body);
    // The shared pointer captured by the provider keeps the text alive after `answer` goes out of
    // scope, until httplib has written it.
    res.set_content_provider(
        body->size(), answer.type,
        [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // An offset past the end returns false, which stops the provider.
            if (offset >= body->size()) return false;
            return sink.write(body->data() + offset, std::min(length, body->size() - offset));
        });
    return answer.status;
}

int SiteServer::serveLive(const httplib::Request& req, httplib::Response& res) {
    return serveLive(req, res, req.path);
}

int SiteServer::serveLive(const httplib::Request&, httplib::Response& res, const std::string& path,
                          int stallAfterSeconds, std::int64_t endAfterSeconds) {
    const auto file = resolveSitePath(root_, path);
    // Only .ts files inside the root are channels; a file tsLoopFor cannot loop gives 500 instead.
    if (!file || !endsWith(*file, ".ts")) return plain(res, 404, "Not Found");
    const auto loop = tsLoopFor(*file);
    if (!loop) return plain(res, 500, "Broken Channel");
    res.status = 200;
    res.set_header("Cache-Control", "no-cache");
    // The provider blocks in stream for as long as the channel plays. done() marks a clean end,
    // and returning false ends the provider in either case. stall.ts passes 3 and archives pass
    // their length; other callers keep the -1 defaults.
    res.set_chunked_content_provider("video/mp2t", [loop, stallAfterSeconds, endAfterSeconds](
                                                       std::size_t, httplib::DataSink& sink) {
        if (loop->stream(sink, stallAfterSeconds, endAfterSeconds)) sink.done();
        return false;
    });
    return 200;
}

}  // namespace quorvi::site
