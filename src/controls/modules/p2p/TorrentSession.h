#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/session.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controls/modules/p2p/TorrentFilm.h"

namespace quorvi::p2p {

struct SessionConfig {
    // Downloads: one folder per torrent (named by its info-hash) and its
    // resume data beside it.
    std::string folder;
    std::int64_t capBytes = std::int64_t(10) << 30;
    int uploadBytesPerSecond = 0;  // 0: no limit
    bool dht = true;
    bool localDiscovery = true;
    bool trackers = true;
    bool portMapping = true;
    std::string listen = "0.0.0.0:6881,[::]:6881";
    int stallTimeoutMs = 60000;
};

// The player's BitTorrent session. Its own thread takes libtorrent's alerts
// and turns them into the state of the films; the session ends with this
// object (no seeding after the program), after saving the films' resume data
// so a film played again is not fetched twice.
class TorrentSession {
  public:
    explicit TorrentSession(SessionConfig config);
    ~TorrentSession();
    TorrentSession(const TorrentSession&) = delete;
    TorrentSession& operator=(const TorrentSession&) = delete;

    // Starts a film from a magnet's or a .torrent's parameters. `wanted`
    // limits the choice of the file to these indices (a magnet's so=).
    std::shared_ptr<TorrentFilm> start(lt::add_torrent_params params, std::vector<int> wanted,
                                       TorrentFilm::Listener listener);
    // Ends a film: its reads end at once, its resume data is written and its
    // torrent pauses (in the background); the same film started again goes on
    // from there.
    void finish(const std::shared_ptr<TorrentFilm>& film);

  private:
    void run();
    void handle(lt::alert* a);
    void prepare(const std::shared_ptr<TorrentFilm>& film, const lt::torrent_handle& h);
    void refreshHave(const std::shared_ptr<TorrentFilm>& film, const lt::torrent_handle& h);
    std::shared_ptr<TorrentFilm> filmOf(const lt::torrent_handle& h);
    bool makeRoom(const std::string& keep, std::int64_t bytes);
    void resumeSaved(const lt::torrent_handle& h, const lt::add_torrent_params* params);
    void adopt(const std::shared_ptr<TorrentFilm>& film, const lt::torrent_handle& h);

    const SessionConfig config_;
    lt::session session_;
    std::mutex mutex_;
    std::condition_variable saved_;
    std::vector<std::shared_ptr<TorrentFilm>> films_;
    // Torrents whose resume data is being saved, with the file it goes to.
    std::vector<std::pair<lt::torrent_handle, std::string>> saving_;
    // Each film's folder name (its info-hash in hex).
    std::map<const TorrentFilm*, std::string> folders_;
    // The torrents in the session, by folder name.
    std::map<std::string, lt::torrent_handle> torrents_;
    // Films started again whose torrent was still in the session: the alert
    // thread prepares them.
    std::vector<std::shared_ptr<TorrentFilm>> restarted_;
    // Failed torrents on their way out of the session, by folder name, with
    // the film's torrent to add again once it has gone (an add before that
    // would join the torrent being removed).
    std::map<std::string, std::unique_ptr<lt::add_torrent_params>> removing_;
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

}  // namespace quorvi::p2p
