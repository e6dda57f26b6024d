/*
 * Runs one libtorrent session with its own alert thread; each torrent's data goes in a folder
 * named by its info-hash under the cache folder. start() makes a TorrentFilm and reuses a torrent
 * still in the session, or else merges saved resume data and adds the torrent asynchronously.
 * Alerts then attach handles, prepare the chosen file once metadata is known, and pass pieces,
 * faults and rates to the film. finish() cancels a film, then removes a failed torrent or pauses a
 * good one and asks for resume data, which the alert thread writes. mutex_ guards the maps and
 * lists shared by the caller's thread and the alert thread.
 */
#include "controls/modules/p2p/TorrentSession.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <libtorrent/alert_types.hpp>
#include <libtorrent/error_code.hpp>
#include <libtorrent/posix_disk_io.hpp>
#include <libtorrent/read_resume_data.hpp>
#include <libtorrent/settings_pack.hpp>
#include <libtorrent/torrent_flags.hpp>
#include <libtorrent/torrent_info.hpp>
#include <libtorrent/torrent_status.hpp>
#include <libtorrent/write_resume_data.hpp>
#include <sstream>

#include "controls/modules/p2p/FilmFiles.h"

namespace quorvi::p2p {

namespace fs = std::filesystem;

namespace {

// Writes the best of the torrent's hashes as 40 lowercase hex characters, two per byte of the
// 20-byte SHA-1 value. This key names the folder and the resume file, and keys torrents_ and
// removing_.
std::string hexOf(const lt::info_hash_t& hashes) {
    static const char digits[] = "0123456789abcdef";
    const lt::sha1_hash h = hashes.get_best();
    std::string out;
    for (char c : h) {
        out += digits[(static_cast<unsigned char>(c) >> 4) & 0xf];
        out += digits[static_cast<unsigned char>(c) & 0xf];
    }
    return out;
}

// An absent or unreadable file yields an empty buffer.
std::vector<char> readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Written beside and renamed into place, so a kill never leaves half a file.
void writeAtomically(const fs::path& file, const std::vector<char>& bytes) {
    const fs::path tmp = file.string() + ".new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        // A failed write returns before the rename, so any earlier resume file stays as it was.
        if (!out) return;
    }
    std::error_code ec;
    // A failed rename is ignored; the earlier file, if any, stays.
    fs::rename(tmp, file, ec);
}

// Sums regular files recursively. An error ends the walk early, so the total can come out short,
// and an absent folder counts 0.
std::int64_t folderBytes(const fs::path& dir) {
    std::int64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (it->is_regular_file(e)) total += static_cast<std::int64_t>(it->file_size(e));
    }
    return total;
}

lt::settings_pack packFor(const SessionConfig& c) {
    lt::settings_pack p;
    p.set_str(lt::settings_pack::listen_interfaces, c.listen);
    p.set_bool(lt::settings_pack::enable_dht, c.dht);
    p.set_bool(lt::settings_pack::enable_lsd, c.localDiscovery);
    p.set_bool(lt::settings_pack::enable_upnp, c.portMapping);
    p.set_bool(lt::settings_pack::enable_natpmp, c.portMapping);
    // A negative limit becomes 0, which libtorrent takes as no limit.
    p.set_int(lt::settings_pack::upload_rate_limit, std::max(0, c.uploadBytesPerSecond));
    // Ending the program must not wait long for trackers.
    p.set_int(lt::settings_pack::stop_tracker_timeout, 1);
    // A web seed is often a film's only source: one whose connection broke
    // is tried again after seconds, not libtorrent's half a minute, while
    // the picture waits for it.
    p.set_int(lt::settings_pack::urlseed_wait_retry, 5);
    // Only the categories whose alerts handle() acts on; piece_progress carries the
    // piece_finished_alert that waiting reads depend on.
    p.set_int(lt::settings_pack::alert_mask,
              lt::alert_category::status | lt::alert_category::error | lt::alert_category::storage |
                  lt::alert_category::piece_progress);
    return p;
}

// The films are read from their files while they arrive (TorrentFilm::read),
// as soon as libtorrent reports a piece. The default disk back-end (memory
// mapped files) reports a piece once its hash matched, possibly while its
// blocks still wait in memory to be written: a read then found zeros or no
// file at all, and the player gave up a film it had. The plain one writes
// every block before the piece is hashed from the file.
lt::session_params paramsFor(const SessionConfig& c) {
    lt::session_params params(packFor(c));
    params.disk_io_constructor = lt::posix_disk_io_constructor;
    return params;
}

}  // namespace

// The alert thread starts last, once the session and the cache folder exist; a folder that cannot
// be created is not reported here.
TorrentSession::TorrentSession(SessionConfig config)
    : config_(std::move(config)), session_(paramsFor(config_)) {
    std::error_code ec;
    fs::create_directories(config_.folder, ec);
    thread_ = std::thread([this] { run(); });
}

// Finishing every film first queues their resume saves, which the wait below lets the alert thread
// write before quit_ ends its loop. films_ is copied because finish() locks mutex_ and erases from
// films_.
TorrentSession::~TorrentSession() {
    std::vector<std::shared_ptr<TorrentFilm>> films;
    {
        std::lock_guard lock(mutex_);
        films = films_;
    }
    for (const auto& f : films) finish(f);
    {
        // Resume data is written by the alert thread; a bounded wait for it.
        std::unique_lock lock(mutex_);
        saved_.wait_for(lock, std::chrono::seconds(3), [this] { return saving_.empty(); });
    }
    quit_ = true;
    // The posted stats make an alert, so wait_for_alert returns even during its one-hour wait and
    // the loop sees quit_.
    session_.post_session_stats();  // wakes the alert thread
    thread_.join();
}

std::shared_ptr<TorrentFilm> TorrentSession::start(lt::add_torrent_params params,
                                                   std::vector<int> wanted,
                                                   TorrentFilm::Listener listener) {
    std::string name = params.ti ? params.ti->name() : params.name;
    auto film = std::make_shared<TorrentFilm>(name, std::move(wanted), config_.stallTimeoutMs);
    film->setListener(std::move(listener));
    const lt::info_hash_t hashes = params.ti ? params.ti->info_hashes() : params.info_hashes;
    // The key comes from metadata for a .torrent, and from the link's hashes for a magnet, so both
    // forms of one torrent share a folder.
    const std::string key = hexOf(hashes);
    const fs::path folder = fs::path(config_.folder) / key;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The fresh folder time marks it as recently used for makeRoom's oldest-first eviction.
    fs::last_write_time(folder, fs::file_time_type::clock::now(), ec);

    lt::torrent_handle existing;
    {
        std::lock_guard lock(mutex_);
        const auto it = torrents_.find(key);
        if (it != torrents_.end()) existing = it->second;
    }
    // The resume and prepare are left to the alert thread, through restarted_, and not done on the
    // caller's thread.
    if (existing.is_valid()) {
        // Still in the session from an earlier play: it goes on from there.
        {
            std::lock_guard lock(mutex_);
            films_.push_back(film);
            folders_[film.get()] = key;
            restarted_.push_back(film);
        }
        film->attach(existing);
        session_.post_session_stats();  // wakes the alert thread
        return film;
    }

    // A film seen before starts from what it already has.
    const fs::path resume = fs::path(config_.folder) / (key + ".resume");
    if (fs::exists(resume, ec)) {
        const std::vector<char> bytes = readAll(resume);
        lt::error_code bad;
        lt::add_torrent_params saved = lt::read_resume_data(
            lt::span<char const>(bytes.data(), std::ptrdiff_t(bytes.size())), bad);
        // Saved data is used only if it parses and belongs to the same hash. Peers, web seeds and
        // trackers from the new link replace the saved ones, and the link's metadata fills in when
        // the saved data has none.
        if (!bad && hexOf(saved.ti ? saved.ti->info_hashes() : saved.info_hashes) == key) {
            saved.peers = params.peers;
            saved.url_seeds = params.url_seeds;
            saved.trackers = params.trackers;
            saved.tracker_tiers = params.tracker_tiers;
            if (!saved.ti && params.ti) saved.ti = params.ti;
            params = std::move(saved);
        }
    }
    params.save_path = folder.string();
    // Priorities are set by prepare() once the chosen file is known.
    params.file_priorities.clear();
    // So a resumed torrent fetches at once, not left paused, queued by auto-management,
    // upload-only or taken as complete.
    params.flags &= ~(lt::torrent_flags::paused | lt::torrent_flags::auto_managed |
                      lt::torrent_flags::upload_mode | lt::torrent_flags::seed_mode);
    params.flags |= lt::torrent_flags::sequential_download;
    if (!config_.trackers) {
        params.trackers.clear();
        params.tracker_tiers.clear();
    }
    if (!config_.dht) params.dht_nodes.clear();
    // The raw pointer lets add_torrent_alert find the film, and it is matched only against films_,
    // so a film finished before the alert is never used through it.
    params.userdata = lt::client_data_t(film.get());
    {
        std::lock_guard lock(mutex_);
        films_.push_back(film);
        folders_[film.get()] = key;
        const auto gone = removing_.find(key);
        // A torrent with this hash is still being removed by finish(), so the params are parked
        // here and added once torrent_removed_alert arrives.
        if (gone != removing_.end()) {
            gone->second = std::make_unique<lt::add_torrent_params>(std::move(params));
            return film;
        }
    }
    session_.async_add_torrent(std::move(params));
    return film;
}

void TorrentSession::finish(const std::shared_ptr<TorrentFilm>& film) {
    if (!film) return;
    // The handle is taken before cancel(), which clears it.
    const lt::torrent_handle h = film->handle();
    film->cancel();
    std::lock_guard lock(mutex_);
    const auto it = std::find(films_.begin(), films_.end(), film);
    if (it == films_.end()) return;
    const std::string key = folders_[film.get()];
    films_.erase(it);
    folders_.erase(film.get());
    // With no handle yet, add_torrent_alert will not find the film in films_ and pauses the
    // torrent.
    if (!h.is_valid()) return;  // still being added: paused when its handle comes
    if (film->fault() != FilmFault::None) {
        // A torrent that failed starts afresh the next time.
        torrents_.erase(key);
        // A film refused (too big, or no video in it) may have had its first
        // pieces written in the moment between the metadata and the refusal:
        // they go with it.
        const bool refused =
            film->fault() == FilmFault::TooLarge || film->fault() == FilmFault::NoVideo;
        try {
            session_.remove_torrent(h, refused ? lt::session::delete_files : lt::remove_flags_t{});
            // The null entry marks a removal in progress, so a start() of the same hash parks its
            // params until torrent_removed_alert.
            removing_.emplace(key, nullptr);
        } catch (...) {
        }
        return;
    }
    // The save is registered before it is asked for, so its alert always finds the entry; if the
    // calls throw, it is taken back.
    saving_.emplace_back(h, (fs::path(config_.folder) / (key + ".resume")).string());
    try {
        // A good torrent is only paused, so it stays in torrents_ and a later start() of the same
        // film resumes it.
        h.pause();
        h.save_resume_data(lt::torrent_handle::save_info_dict |
                           lt::torrent_handle::flush_disk_cache);
    } catch (...) {
        saving_.pop_back();
    }
}

// Linear search by handle; films whose handle is not yet attached, or was cleared by cancel(),
// never match.
std::shared_ptr<TorrentFilm> TorrentSession::filmOf(const lt::torrent_handle& h) {
    std::lock_guard lock(mutex_);
    for (const auto& f : films_)
        if (f->handle() == h) return f;
    return {};
}

void TorrentSession::run() {
    auto lastUpdate = std::chrono::steady_clock::now();
    while (!quit_) {
        bool busy = false;
        {
            std::lock_guard lock(mutex_);
            busy = !films_.empty();
        }
        // Progress is asked for once a second while a film is on; otherwise
        // the thread sleeps until libtorrent has something to say.
        session_.wait_for_alert(busy ? std::chrono::milliseconds(500) : std::chrono::hours(1));
        std::vector<lt::alert*> alerts;
        session_.pop_alerts(&alerts);
        for (lt::alert* a : alerts) handle(a);
        std::vector<std::shared_ptr<TorrentFilm>> again;
        {
            std::lock_guard lock(mutex_);
            again.swap(restarted_);
        }
        for (const auto& film : again) {
            const lt::torrent_handle h = film->handle();
            if (!h.is_valid()) continue;  // finished meanwhile
            try {
                // Clears any error left from earlier and resumes the torrent paused by finish(),
                // then prepares the film as if metadata had just come.
                h.clear_error();
                h.resume();
            } catch (...) {
            }
            prepare(film, h);
        }
        const auto now = std::chrono::steady_clock::now();
        if (busy && now - lastUpdate >= std::chrono::seconds(1)) {
            lastUpdate = now;
            // The resulting state_update_alert carries each torrent's download rate to its film.
            session_.post_torrent_updates();
        }
    }
}

void TorrentSession::handle(lt::alert* a) {
    if (auto* added = lt::alert_cast<lt::add_torrent_alert>(a)) {
        auto* raw = added->params.userdata.get<TorrentFilm>();
        std::shared_ptr<TorrentFilm> film;
        {
            std::lock_guard lock(mutex_);
            for (const auto& f : films_)
                if (f.get() == raw) film = f;
        }
        const bool duplicate = added->error == lt::errors::duplicate_torrent;
        // A duplicate with a valid handle means the torrent is already in the session and is taken
        // as added; any other error fails the film as BadTorrent.
        if (added->error && !(duplicate && added->handle.is_valid())) {
            if (film) film->fail(FilmFault::BadTorrent);
            return;
        }
        const lt::info_hash_t hashes =
            added->params.ti ? added->params.ti->info_hashes() : added->params.info_hashes;
        {
            std::lock_guard lock(mutex_);
            // The handle is kept by hash even when its film is gone, so a later start() can reuse
            // it.
            torrents_[hexOf(hashes)] = added->handle;
        }
        if (!film) {
            // Finished before it was added.
            added->handle.pause();
            return;
        }
        film->attach(added->handle);
        // The duplicate may be a torrent paused by an earlier finish(), so it is set running
        // again.
        if (duplicate) {
            added->handle.clear_error();
            added->handle.resume();
        }
        // Metadata is already there for a .torrent or for resume data that saved it; a magnet
        // waits for metadata_received_alert.
        if (added->handle.torrent_file()) prepare(film, added->handle);
    } else if (auto* removed = lt::alert_cast<lt::torrent_removed_alert>(a)) {
        std::unique_ptr<lt::add_torrent_params> again;
        {
            std::lock_guard lock(mutex_);
            const auto gone = removing_.find(hexOf(removed->info_hashes));
            // Only removals started by finish() are in removing_; makeRoom's removals and others
            // end here.
            if (gone == removing_.end()) return;
            again = std::move(gone->second);
            removing_.erase(gone);
        }
        if (again) session_.async_add_torrent(std::move(*again));
    } else if (auto* meta = lt::alert_cast<lt::metadata_received_alert>(a)) {
        if (auto film = filmOf(meta->handle)) prepare(film, meta->handle);
    } else if (auto* piece = lt::alert_cast<lt::piece_finished_alert>(a)) {
        if (auto film = filmOf(piece->handle))
            film->pieceFinished(static_cast<int>(piece->piece_index));
    } else if (auto* checked = lt::alert_cast<lt::torrent_checked_alert>(a)) {
        // After the check, the pieces found on disk reach the film, so reads and percent use them.
        if (auto film = filmOf(checked->handle)) refreshHave(film, checked->handle);
    } else if (auto* fileError = lt::alert_cast<lt::file_error_alert>(a)) {
        if (auto film = filmOf(fileError->handle)) film->fail(FilmFault::Storage);
    } else if (auto* error = lt::alert_cast<lt::torrent_error_alert>(a)) {
        if (auto film = filmOf(error->handle)) film->fail(FilmFault::Storage);
    } else if (auto* updates = lt::alert_cast<lt::state_update_alert>(a)) {
        for (const lt::torrent_status& st : updates->status)
            if (auto film = filmOf(st.handle)) film->setRate(st.download_payload_rate);
    } else if (auto* saved = lt::alert_cast<lt::save_resume_data_alert>(a)) {
        resumeSaved(saved->handle, &saved->params);
    } else if (auto* failed = lt::alert_cast<lt::save_resume_data_failed_alert>(a)) {
        // A failed save writes nothing but still frees the entry and wakes the destructor's wait.
        resumeSaved(failed->handle, nullptr);
    }
}

// Acts only for handles finish() registered in saving_. The file is written outside the lock, and
// the notify lets the destructor stop waiting once saving_ is empty.
void TorrentSession::resumeSaved(const lt::torrent_handle& h,
                                 const lt::add_torrent_params* params) {
    std::string file;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(saving_.begin(), saving_.end(),
                                     [&](const auto& s) { return s.first == h; });
        if (it == saving_.end()) return;
        file = it->second;
        saving_.erase(it);
    }
    if (params) writeAtomically(file, lt::write_resume_data_buf(*params));
    saved_.notify_all();
}

void TorrentSession::refreshHave(const std::shared_ptr<TorrentFilm>& film,
                                 const lt::torrent_handle& h) {
    try {
        const lt::torrent_status st = h.status(lt::torrent_handle::query_pieces);
        std::vector<bool> have(static_cast<std::size_t>(st.pieces.size()), false);
        // Bits are only added by setHave; a handle gone meanwhile throws and is ignored.
        for (int i = 0; i < st.pieces.size(); ++i) have[i] = st.pieces[lt::piece_index_t(i)];
        film->setHave(have);
    } catch (...) {
    }
}

void TorrentSession::prepare(const std::shared_ptr<TorrentFilm>& film,
                             const lt::torrent_handle& h) {
    // Called from the add alert, the metadata alert and restarts; once the film is ready, further
    // calls do nothing.
    if (film->isReady()) return;
    std::shared_ptr<const lt::torrent_info> ti;
    try {
        ti = h.torrent_file();
    } catch (...) {
    }
    if (!ti) return;
    const lt::file_storage& files = ti->files();
    // An index below zero means no file was chosen, and the film is refused as NoVideo.
    const int index = chooseFilmFile(files, film->wantedFiles());
    // A refused film stops fetching at once.
    const auto refuse = [&](FilmFault fault) {
        try {
            h.pause();
        } catch (...) {
        }
        film->fail(fault);
    };
    if (index < 0) {
        refuse(FilmFault::NoVideo);
        return;
    }
    const lt::file_index_t fi(index);
    const std::int64_t size = files.file_size(fi);
    std::string key;
    {
        std::lock_guard lock(mutex_);
        key = folders_[film.get()];
    }
    // Refused when the file alone exceeds the cap, or when evicting every unused folder still
    // cannot make it fit.
    if (size > config_.capBytes || !makeRoom(key, size)) {
        refuse(FilmFault::TooLarge);
        return;
    }
    // Only the chosen file is fetched.
    std::vector<lt::download_priority_t> priorities(static_cast<std::size_t>(files.num_files()),
                                                    lt::dont_download);
    priorities[static_cast<std::size_t>(index)] = lt::default_priority;
    try {
        h.prioritize_files(priorities);
        h.set_flags(lt::torrent_flags::sequential_download);
    } catch (...) {
        // A handle gone meanwhile returns without making the film ready or failing it.
        return;
    }
    // Pieces already on disk are known before setFile, so its deadlines skip them and its percent
    // counts them.
    refreshHave(film, h);
    const std::string path = files.file_path(fi, (fs::path(config_.folder) / key).string());
    film->setFile(ti->piece_length(), ti->num_pieces(), files.file_offset(fi), size, path,
                  ti->name());
}

// Every folder counts toward the total, but only folders of no running film, other than `keep`,
// may be evicted. Returns false when the file cannot fit under the cap or on the disk.
bool TorrentSession::makeRoom(const std::string& keep, std::int64_t bytes) {
    struct Entry {
        fs::path dir;
        fs::file_time_type time;
        std::int64_t bytes;
    };
    std::vector<Entry> others;
    std::int64_t total = 0;
    std::error_code ec;
    std::vector<std::string> inUse;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [film, key] : folders_) inUse.push_back(key);
    }
    for (const auto& entry : fs::directory_iterator(config_.folder, ec)) {
        std::error_code e;
        if (!entry.is_directory(e)) continue;
        const std::string name = entry.path().filename().string();
        const std::int64_t b = folderBytes(entry.path());
        total += b;
        if (name == keep || std::find(inUse.begin(), inUse.end(), name) != inUse.end()) continue;
        others.push_back({entry.path(), entry.last_write_time(e), b});
    }
    // The oldest go first until the new film fits under the cap.
    std::sort(others.begin(), others.end(),
              [](const Entry& a, const Entry& b) { return a.time < b.time; });
    // The kept folder's bytes are taken out of the total because the whole file size is added
    // instead. Example: cap 10 GiB, total 9 GiB of which own is 1 GiB, file 3 GiB: 9 − 1 + 3 = 11
    // > 10, so the oldest go until the sum is at most 10.
    const std::int64_t own = folderBytes(fs::path(config_.folder) / keep);
    for (const Entry& e : others) {
        if (total - own + bytes <= config_.capBytes) break;
        {
            // A torrent of the session whose files go leaves the session too.
            std::lock_guard lock(mutex_);
            const auto t = torrents_.find(e.dir.filename().string());
            if (t != torrents_.end()) {
                // Removed without deleting files, since remove_all below deletes them; it is not
                // put in removing_, so its removal alert is ignored.
                session_.remove_torrent(t->second);
                torrents_.erase(t);
            }
        }
        std::error_code r;
        fs::remove_all(e.dir, r);
        fs::remove(e.dir.string() + ".resume", r);
        total -= e.bytes;
    }
    if (total - own + bytes > config_.capBytes) return false;
    // The disk must hold what is still to come.
    const fs::space_info space = fs::space(config_.folder, ec);
    // The disk must have free at least the part of the file not yet in its folder.
    if (!ec && static_cast<std::int64_t>(space.available) < bytes - own) return false;
    return true;
}

}  // namespace quorvi::p2p
