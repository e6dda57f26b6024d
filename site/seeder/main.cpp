// quorvi-seeder: the demo publisher's BitTorrent seeder. It shares every film
// of the generated site (one torrent per "p2p/<film>.info", the files from
// "media/film/") on loopback, with no DHT, local discovery or port mapping:
// players reach it only through the magnets' x.pe= address.
//
//   quorvi-seeder [--port N] [--root DIR] [--bind ADDR] [--upload-kib N]
//
// --port 0 picks a free port; the first line printed is "PORT <n>".
// --upload-kib holds the upload to N KiB/s, loopback peers included (a slow
// peer for tests).

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/alert_types.hpp>
#include <libtorrent/ip_filter.hpp>
#include <libtorrent/session.hpp>
#include <libtorrent/settings_pack.hpp>
#include <libtorrent/torrent_flags.hpp>
#include <libtorrent/torrent_info.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Finds the site root from the executable's own path: it goes up two directories and appends
// site/root, so /x/build/quorvi-seeder gives /x/site/root. If readlink fails, it falls back to the
// relative path site/root. readlink does not terminate its result, which is why at most PATH_MAX-1
// bytes are read and a terminator is written at n.
fs::path defaultRoot() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return fs::path("site/root");
    self[n] = '\0';
    return fs::path(self).parent_path().parent_path() / "site" / "root";
}

// Prints the reason and the usage line to stderr and returns 2; main returns that as the exit
// status for every bad option.
int usage(const std::string& why) {
    std::cerr << "quorvi-seeder: " << why << "\n"
              << "usage: quorvi-seeder [--port N] [--root DIR] [--bind ADDR] [--upload-kib N]\n";
    return 2;
}

// Returns the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    int port = 8067;
    fs::path root = defaultRoot();
    std::string bind = "127.0.0.1";
    int uploadKiB = 0;
    // Every option takes a value, so arguments are consumed in pairs; an option with no value
    // after it fails before its name is even checked.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage("missing value after " + a);
        const std::string v = argv[++i];
        if (a == "--port") {
            try {
                // std::stoi throws when the text does not start with a number, and the catch turns
                // that into a usage error. Port 0 passes the range check and leaves the choice of
                // port to the session.
                port = std::stoi(v);
            } catch (...) {
                return usage("--port needs a number");
            }
            if (port < 0 || port > 65535) return usage("--port out of range");
        } else if (a == "--root") {
            root = v;
        } else if (a == "--upload-kib") {
            try {
                uploadKiB = std::stoi(v);
            } catch (...) {
                return usage("--upload-kib needs a number");
            }
            // The cap of 1 << 20 KiB/s keeps uploadKiB * 1024 at or below 2^30, inside int.
            if (uploadKiB < 0 || uploadKiB > 1 << 20) return usage("--upload-kib out of range");
        } else if (a == "--bind") {
            bind = v;
        } else {
            return usage("unknown option " + a);
        }
    }
    const fs::path infos = root / "p2p";
    const fs::path films = root / "media" / "film";
    std::error_code ec;
    // Both directories must exist; if either is missing, the program exits with status 1 before
    // any session is created.
    if (!fs::is_directory(infos, ec) || !fs::is_directory(films, ec)) {
        std::cerr << "quorvi-seeder: no films in " << root << " (generate them with: make site)\n";
        return 1;
    }

    // SIGINT and SIGTERM are blocked before the session starts, so threads created afterwards
    // inherit the mask and the signals stay pending for the sigwait at the end, which is where
    // main returns 0.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    lt::settings_pack pack;
    pack.set_str(lt::settings_pack::listen_interfaces, bind + ':' + std::to_string(port));
    pack.set_bool(lt::settings_pack::enable_dht, false);
    pack.set_bool(lt::settings_pack::enable_lsd, false);
    pack.set_bool(lt::settings_pack::enable_upnp, false);
    pack.set_bool(lt::settings_pack::enable_natpmp, false);
    pack.set_bool(lt::settings_pack::allow_multiple_connections_per_ip, true);
    pack.set_int(lt::settings_pack::alert_mask,
                 lt::alert_category::error | lt::alert_category::status);
    // With no --upload-kib the limit is 0, which libtorrent treats as unlimited.
    pack.set_int(lt::settings_pack::upload_rate_limit, uploadKiB * 1024);
    lt::session session(lt::session_params(std::move(pack)));
    if (uploadKiB > 0) {
        // Loopback peers are local ones, which libtorrent exempts from limits:
        // every address goes into the global class instead.
        lt::ip_filter classes;
        // The peer class filter maps address ranges to a bitmask of class ids; giving every IPv4
        // and IPv6 address only the global class bit puts loopback peers under the global upload
        // limit.
        const std::uint32_t global =
            1u << static_cast<std::uint32_t>(lt::session::global_peer_class_id);
        classes.add_rule(lt::make_address("0.0.0.0"), lt::make_address("255.255.255.255"), global);
        classes.add_rule(lt::make_address("::"),
                         lt::make_address("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"), global);
        session.set_peer_class_filter(classes);
    }

    int shared = 0;
    for (const auto& entry : fs::directory_iterator(infos, ec)) {
        if (entry.path().extension() != ".info") continue;
        // A .info file holds only the bencoded info dictionary; wrapping it as d4:info...e makes a
        // one-key dictionary that torrent_info loads as a complete torrent.
        const std::string torrent = "d4:info" + readFile(entry.path()) + 'e';
        lt::error_code bad;
        auto info = std::make_shared<lt::torrent_info>(
            lt::span<char const>(torrent.data(), static_cast<std::ptrdiff_t>(torrent.size())), bad,
            lt::from_span);
        if (bad) {
            std::cerr << "quorvi-seeder: " << entry.path() << ": " << bad.message() << "\n";
            continue;
        }
        lt::add_torrent_params p;
        p.ti = info;
        p.save_path = films.string();
        // seed_mode makes libtorrent take the files under save_path as complete instead of hashing
        // them first. Clearing auto_managed and paused starts each torrent at once, so the queue
        // cannot pause it.
        p.flags |= lt::torrent_flags::seed_mode;
        p.flags &= ~lt::torrent_flags::auto_managed;
        p.flags &= ~lt::torrent_flags::paused;
        // A torrent that fails to add is reported and skipped; shared counts only those that were
        // added.
        session.add_torrent(std::move(p), bad);
        if (bad)
            std::cerr << "quorvi-seeder: " << entry.path() << ": " << bad.message() << "\n";
        else
            ++shared;
    }

    // The port is known once the session listens.
    for (int i = 0; i < 100 && !session.is_listening(); ++i) usleep(50000);
    // If the session is still not listening after 100 waits of 50 ms, about 5 s, the program exits
    // with status 1.
    if (!session.is_listening()) {
        std::cerr << "quorvi-seeder: cannot listen on " << bind << ':' << port << "\n";
        return 1;
    }
    // std::endl flushes, so a parent reading stdout sees the PORT line at once. listen_port gives
    // the real port when --port 0 was used.
    std::cout << "PORT " << session.listen_port() << std::endl;
    std::cerr << "quorvi-seeder: sharing " << shared << " films from " << films << " on " << bind
              << ':' << session.listen_port() << "\n";
    int sig = 0;
    // Blocks until SIGINT or SIGTERM arrives; returning then destroys the session.
    sigwait(&signals, &sig);
    return 0;
}
