#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <libtorrent/torrent_handle.hpp>
#include <mutex>
#include <string>
#include <vector>

namespace quorvi::p2p {

// Why a film could not be played.
enum class FilmFault { None, NoMetadata, NoVideo, BadTorrent, Storage, TooLarge, Stalled };

// One film being streamed from a torrent: the chosen file, which of its
// pieces are on disk, and the reads of the player's stream, which block only
// on pieces not yet there. Shared by the session's alert thread (which
// reports pieces and faults), the player's stream thread (which reads) and
// the window's thread (which asks for progress). After cancel() no read
// waits and no call reaches the torrent any more.
class TorrentFilm {
  public:
    using Clock = std::chrono::steady_clock;
    // Called on the alert thread when the film is ready to be read or failed.
    using Listener = std::function<void()>;

    TorrentFilm(std::string name, std::vector<int> wantedFiles, int stallTimeoutMs);

    void setListener(Listener listener);
    // --- from the alert thread
    void attach(lt::torrent_handle handle);
    // The chosen file: its place in the torrent and on disk.
    void setFile(int pieceLength, int pieces, std::int64_t offset, std::int64_t size,
                 std::string path, std::string name);
    void setHave(const std::vector<bool>& have);
    void pieceFinished(int piece);
    void setRate(int bytesPerSecond) { rate_ = bytesPerSecond; }
    void fail(FilmFault fault);

    // --- from anywhere
    lt::torrent_handle handle() const;
    const std::vector<int>& wantedFiles() const { return wantedFiles_; }
    bool isReady() const { return ready_; }
    FilmFault fault() const { return fault_; }
    std::string name() const;
    int downPercent() const { return percent_; }
    int rate() const { return rate_; }
    void cancel();

    // --- from the stream thread: the chosen file as a byte stream
    std::int64_t size() const { return size_; }
    // Reads at `pos`; 0 at the end, -1 on a fault, after cancel() or `abort`,
    // or when no piece came for the stall time. `fd` is the reader's own file.
    std::int64_t read(std::int64_t pos, char* buffer, std::uint64_t bytes, int& fd,
                      const std::atomic<bool>& abort);
    // Wakes the waiting reads (to look at their `abort`).
    void wake() { changed_.notify_all(); }
    // A jump of the reader: the pieces wanted first move there.
    void seekTo(std::int64_t pos);

  private:
    int pieceAt(std::int64_t pos) const { return static_cast<int>((offset_ + pos) / pieceLength_); }
    void moveWindow(int piece, bool jump);  // with mutex_ held
    void updatePercent();                   // with mutex_ held
    void notify();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Listener listener_;
    lt::torrent_handle handle_;
    std::string name_;
    std::vector<int> wantedFiles_;
    const int stallTimeoutMs_;
    std::vector<bool> have_;
    int pieceLength_ = 1;
    int firstPiece_ = 0;
    int lastPiece_ = -1;
    std::int64_t offset_ = 0;
    std::atomic<std::int64_t> size_{0};
    std::string path_;
    int windowPiece_ = -1;
    Clock::time_point lastProgress_ = Clock::now();
    bool cancelled_ = false;
    std::atomic<bool> ready_{false};
    std::atomic<FilmFault> fault_{FilmFault::None};
    std::atomic<int> percent_{0};
    std::atomic<int> rate_{0};
};

}  // namespace quorvi::p2p
