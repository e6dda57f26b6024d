#pragma once
#include <httplib.h>

#include <memory>
#include <string>

#include "AccessLog.h"

namespace quorvi::site {

// The demo publisher's web server: site files with byte ranges, FLV
// pseudo-streaming ("?start=SECONDS"), live channels under "/live/", and the
// fault modes under "/_fault/" when asked for (tests only; otherwise those
// paths are not found). Every request is logged.
class SiteServer {
  public:
    SiteServer(std::string root, AccessLog& log, bool faults = false);

    httplib::Server& http() { return server_; }

  private:
    int handle(const httplib::Request& req, httplib::Response& res);
    int serveFile(const std::string& file, const httplib::Request& req, httplib::Response& res);
    int serveLive(const httplib::Request& req, httplib::Response& res);
    int serveLive(const httplib::Request& req, httplib::Response& res, const std::string& path,
                  int stallAfterSeconds = -1, std::int64_t endAfterSeconds = -1);
    // The provider panel's player API and streams (see ProviderPanel.h);
    // 0 when the request is none of its addresses.
    int servePanel(const httplib::Request& req, httplib::Response& res);
    // Channel lists under "/iptv/" (see Iptv.h).
    int serveIptv(const httplib::Request& req, httplib::Response& res);

    std::string root_;
    AccessLog& log_;
    bool faults_ = false;
    httplib::Server server_;
};

}  // namespace quorvi::site
