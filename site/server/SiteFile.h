#pragma once
#include <httplib.h>

#include <memory>
#include <optional>
#include <string>

#include "Body.h"

namespace quorvi::site {

// One file of the site as it is answered: its body and Content-Type. Pages
// (.html, .htm, .asp) write the site's own address as {{SITE}}
// ("http://host:port"), {{HOST}} ("host:port") and the demo seeder's address
// as {{SEEDER}} ("host:seeder port"); these are filled in with the address the
// request was sent to, so that the site works on any port.
struct SiteFile {
    std::shared_ptr<Body> body;
    std::string type;

    static std::optional<SiteFile> load(const std::string& file, const httplib::Request& req);
};

// The port the demo seeder listens on, named in pages as {{SEEDER}}.
void setSeederPort(int port);

// "host:port" as the client addressed the server. The Host header is taken
// only when it is a plain host name or address with an optional port.
std::string requestHost(const httplib::Request& req);

}  // namespace quorvi::site
