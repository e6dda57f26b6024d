// quorvi-site: the demo publisher's web server.
//
//   quorvi-site [--port N] [--root DIR] [--log FILE] [--bind ADDR] [--faults]
//               [--seeder-port N]
//
// --port 0 picks a free port and prints "PORT <n>" as the first line.
// --faults answers the test fault modes under "/_fault/"; without it those
// paths are not found.
// --seeder-port names the demo seeder's port in the magnets of the pages
// (default: the site's own port + 1).

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "AccessLog.h"
#include "Pacing.h"
#include "SiteFile.h"
#include "SitePaths.h"
#include "SiteServer.h"

namespace {

namespace fs = std::filesystem;

// The build tree's "site" folder, next to the "bin" folder of this program.
fs::path defaultSiteFolder() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return fs::path("site");
    self[n] = '\0';
    return fs::path(self).parent_path().parent_path() / "site";
}

int usage(const char* why) {
    std::cerr << "quorvi-site: " << why << "\n"
              << "usage: quorvi-site [--port N] [--root DIR] [--log FILE] [--bind ADDR] "
                 "[--faults] [--seeder-port N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 8066;
    std::string root = (defaultSiteFolder() / "root").string();
    std::string logFile = (defaultSiteFolder() / "access.log").string();
    std::string bind = "127.0.0.1";
    bool faults = false;
    int seederPort = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--faults") {
            faults = true;
            continue;
        }
        if (i + 1 >= argc) return usage(("missing value after " + a).c_str());
        const std::string v = argv[++i];
        if (a == "--port") {
            try {
                port = std::stoi(v);
            } catch (...) {
                return usage("--port needs a number");
            }
            if (port < 0 || port > 65535) return usage("--port out of range");
        } else if (a == "--root") {
            root = v;
        } else if (a == "--log") {
            logFile = v;
        } else if (a == "--seeder-port") {
            try {
                seederPort = std::stoi(v);
            } catch (...) {
                return usage("--seeder-port needs a number");
            }
            if (seederPort <= 0 || seederPort > 65535) return usage("--seeder-port out of range");
        } else if (a == "--bind") {
            bind = v;
        } else {
            return usage(("unknown option " + a).c_str());
        }
    }

    const auto canonical = quorvi::site::canonicalRoot(root);
    if (!canonical) {
        std::cerr << "quorvi-site: site root " << root
                  << " is not a folder (generate it with: make site)\n";
        return 1;
    }
    std::error_code ec;
    fs::create_directories(fs::path(logFile).parent_path(), ec);
    quorvi::site::AccessLog log(logFile);
    if (!log.isOpen()) {
        std::cerr << "quorvi-site: cannot write the access log " << logFile << "\n";
        return 1;
    }

    // SIGINT and SIGTERM are taken by a thread of their own, which stops the server.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    quorvi::site::SiteServer site(*canonical, log, faults);
    auto& http = site.http();
    int bound = port;
    if (port == 0) {
        bound = http.bind_to_any_port(bind);
        if (bound <= 0) {
            std::cerr << "quorvi-site: cannot listen on " << bind << "\n";
            return 1;
        }
    } else if (!http.bind_to_port(bind, port)) {
        std::cerr << "quorvi-site: cannot listen on " << bind << ':' << port
                  << " (is another demo site running?)\n";
        return 1;
    }
    quorvi::site::setSeederPort(seederPort > 0 ? seederPort : bound + 1);
    std::cout << "PORT " << bound << std::endl;
    std::cerr << "quorvi-site: serving " << *canonical << " at http://" << bind << ':' << bound
              << "/ (log " << logFile << ")\n";

    std::thread waiter([&http, signals] {
        int sig = 0;
        sigwait(&signals, &sig);
        quorvi::site::stopping() = true;
        http.stop();
    });
    const bool ok = http.listen_after_bind();
    if (!quorvi::site::stopping()) {
        // Ended for another reason: let the signal thread go.
        quorvi::site::stopping() = true;
        kill(getpid(), SIGTERM);
    }
    waiter.join();
    return ok ? 0 : 1;
}
