/*
 * Streams one file of a torrent as a byte stream. A stream position maps to a piece as (offset_ +
 * pos) / pieceLength_, one have_ bit is kept per piece, and libtorrent deadlines are set on a
 * window of pieces ahead of the reader. The alert thread feeds it through attach, setFile,
 * setHave, pieceFinished and fail, and each of these wakes changed_. read() waits on changed_ in
 * slices until its piece is on disk, then preads the file as far as consecutive finished pieces
 * reach. Reads work only after setFile sets ready_; cancel() drops the handle and listener, so
 * later calls neither reach the torrent nor call back.
 */
#include "controls/modules/p2p/TorrentFilm.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quorvi::p2p {

namespace {

// How far ahead of the reader pieces get deadlines, and how they are spaced.
constexpr std::int64_t kWindowBytes = 4 << 20;
// The i-th piece of the window is due i × 150 ms from now, so the piece under the reader comes
// first.
constexpr int kDeadlineStepMs = 150;
// A waiting read looks at cancel and the stall time this often.
constexpr auto kWaitSlice = std::chrono::milliseconds(200);

}  // namespace

// The stall time is at least 1 ms, so a zero or negative setting does not make every wait fail at
// once.
TorrentFilm::TorrentFilm(std::string name, std::vector<int> wantedFiles, int stallTimeoutMs)
    : name_(std::move(name)),
      wantedFiles_(std::move(wantedFiles)),
      stallTimeoutMs_(std::max(1, stallTimeoutMs)) {}

void TorrentFilm::setListener(Listener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

// The listener runs with mutex_ held, so it must not call this film's locking members such as
// name() or handle() directly.
void TorrentFilm::notify() {
    std::lock_guard lock(mutex_);
    if (listener_) listener_();
}

// After cancel() the handle is not stored, so no later deadline call can reach the torrent.
void TorrentFilm::attach(lt::torrent_handle handle) {
    std::lock_guard lock(mutex_);
    if (!cancelled_) handle_ = std::move(handle);
}

lt::torrent_handle TorrentFilm::handle() const {
    std::lock_guard lock(mutex_);
    return handle_;
}

std::string TorrentFilm::name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

void TorrentFilm::setFile(int pieceLength, int pieces, std::int64_t offset, std::int64_t size,
                          std::string path, std::string name) {
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        pieceLength_ = std::max(1, pieceLength);
        offset_ = offset;
        size_ = size;
        path_ = std::move(path);
        if (!name.empty()) name_ = std::move(name);
        // have_ is reset only when the piece count differs, so bits already given by setHave
        // survive.
        if (have_.size() != static_cast<std::size_t>(pieces)) have_.assign(pieces, false);
        firstPiece_ = pieceAt(0);
        // Example: pieces of 1 MiB, offset 3.5 MiB, size 2 MiB gives firstPiece_ 3 and lastPiece_
        // (5.5 MiB − 1) / 1 MiB = 5. A size of 0 leaves lastPiece_ below firstPiece_, an empty
        // range.
        lastPiece_ = size > 0 ? pieceAt(size - 1) : firstPiece_ - 1;
        lastProgress_ = Clock::now();
        updatePercent();
        // The start first, and the end, where some containers keep their index.
        moveWindow(firstPiece_, true);
        if (lastPiece_ >= firstPiece_ && !have_[lastPiece_]) {
            try {
                handle_.set_piece_deadline(lt::piece_index_t(lastPiece_), kDeadlineStepMs);
            } catch (...) {
            }
        }
        // ready_ is set only after the layout and deadlines are in place, so open() and read()
        // never see a half-set file.
        ready_ = true;
    }
    changed_.notify_all();
    notify();
}

void TorrentFilm::setHave(const std::vector<bool>& have) {
    {
        std::lock_guard lock(mutex_);
        // Bits are only added, never cleared, and the vector only grows.
        if (have_.size() < have.size()) have_.resize(have.size(), false);
        for (std::size_t i = 0; i < have.size(); ++i)
            if (have[i]) have_[i] = true;
        updatePercent();
    }
    changed_.notify_all();
}

void TorrentFilm::pieceFinished(int piece) {
    {
        std::lock_guard lock(mutex_);
        if (piece < 0) return;
        if (static_cast<std::size_t>(piece) >= have_.size()) have_.resize(piece + 1, false);
        have_[piece] = true;
        // Any finished piece resets the stall clock, not only the one a read waits for: a stall
        // means the whole torrent brought nothing for the stall time.
        lastProgress_ = Clock::now();
        updatePercent();
    }
    changed_.notify_all();
}

// Counts only the chosen file's bytes inside each finished piece. With the example in setFile,
// piece 3 adds 3.5–4 MiB, piece 4 adds a full MiB and piece 5 adds 5–5.5 MiB, for 2 MiB, which is
// 100 percent.
void TorrentFilm::updatePercent() {
    const std::int64_t size = size_;
    if (size <= 0 || lastPiece_ < firstPiece_) return;
    std::int64_t have = 0;
    for (int p = firstPiece_; p <= lastPiece_ && p < static_cast<int>(have_.size()); ++p) {
        if (!have_[p]) continue;
        const std::int64_t start = std::max<std::int64_t>(std::int64_t(p) * pieceLength_, offset_);
        const std::int64_t end =
            std::min<std::int64_t>(std::int64_t(p + 1) * pieceLength_, offset_ + size);
        if (end > start) have += end - start;
    }
    percent_ = static_cast<int>(have * 100 / size);
}

void TorrentFilm::fail(FilmFault fault) {
    {
        std::lock_guard lock(mutex_);
        // The first fault wins; later ones, and any after cancel(), change nothing and call no
        // one.
        if (fault_ != FilmFault::None || cancelled_) return;
        fault_ = fault;
    }
    changed_.notify_all();
    notify();
}

void TorrentFilm::cancel() {
    {
        std::lock_guard lock(mutex_);
        // Clearing the listener and handle here is what stops callbacks and torrent calls after
        // cancel; the wake below makes waiting reads return -1.
        cancelled_ = true;
        listener_ = nullptr;
        handle_ = {};
    }
    changed_.notify_all();
}

void TorrentFilm::moveWindow(int piece, bool jump) {
    if (cancelled_ || !handle_.is_valid()) return;
    windowPiece_ = piece;
    // The window spans 4 MiB clamped to 4..64 pieces: 256 KiB pieces give 16, 16 KiB pieces give
    // 64 (not 256), and 4 MiB pieces give 4 (not 1). Pieces already on disk get no deadline but
    // still use up a slot.
    const int span = static_cast<int>(std::clamp<std::int64_t>(kWindowBytes / pieceLength_, 4, 64));
    try {
        // A jump drops every earlier deadline, the end piece's from setFile included; a plain move
        // keeps them.
        if (jump) handle_.clear_piece_deadlines();
        for (int i = 0; i < span && piece + i <= lastPiece_; ++i) {
            const int p = piece + i;
            if (p < static_cast<int>(have_.size()) && have_[p]) continue;
            handle_.set_piece_deadline(lt::piece_index_t(p), i * kDeadlineStepMs);
        }
    } catch (...) {
        // The torrent is gone: the reader is told by cancel() or a fault.
    }
}

void TorrentFilm::seekTo(std::int64_t pos) {
    std::lock_guard lock(mutex_);
    // seekFn has already stored the position, so a seek before ready or to the end only skips
    // moving the window.
    if (!ready_ || pos < 0 || pos >= size_) return;
    moveWindow(pieceAt(pos), true);
}

std::int64_t TorrentFilm::read(std::int64_t pos, char* buffer, std::uint64_t bytes, int& fd,
                               const std::atomic<bool>& abort) {
    std::int64_t length = 0;
    {
        std::unique_lock lock(mutex_);
        const std::int64_t size = size_;
        if (!ready_ || cancelled_ || abort) return -1;
        if (pos >= size) return 0;
        const int piece = pieceAt(pos);
        // The window moves only when the reader enters a new piece, and without clearing older
        // deadlines.
        if (piece != windowPiece_) moveWindow(piece, false);
        while (!(piece < static_cast<int>(have_.size()) && have_[piece])) {
            if (cancelled_ || abort || fault_ != FilmFault::None) return -1;
            // Wakes on each change or every 200 ms, so abort, cancel, a fault and the stall time
            // are looked at even when no piece comes.
            changed_.wait_for(lock, kWaitSlice);
            if (cancelled_ || abort || fault_ != FilmFault::None) return -1;
            const auto quiet = Clock::now() - lastProgress_;
            if (quiet > std::chrono::milliseconds(stallTimeoutMs_) &&
                !(piece < static_cast<int>(have_.size()) && have_[piece])) {
                // fail() takes mutex_ itself, so the lock is released first.
                lock.unlock();
                fail(FilmFault::Stalled);
                return -1;
            }
        }
        // As far as the pieces on disk reach, within what was asked for.
        std::int64_t end = std::min<std::int64_t>(pos + static_cast<std::int64_t>(bytes), size);
        int p = piece;
        // reach is the first stream byte past piece p. Example: pieces of 1 MiB, offset 3.5 MiB,
        // pos 0 in piece 3 give reach 0.5 MiB; if piece 4 is also on disk it becomes 1.5 MiB.
        std::int64_t reach = std::int64_t(p + 1) * pieceLength_ - offset_;
        while (reach < end && p + 1 < static_cast<int>(have_.size()) && have_[p + 1]) {
            ++p;
            reach += pieceLength_;
        }
        length = std::min(end, reach) - pos;
        // The descriptor is opened once, under the lock, and kept in the caller's Reader until
        // closeFn closes it.
        if (fd < 0) fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return -1;
    }
    std::int64_t done = 0;
    while (done < length) {
        // Retries on EINTR and stops at end of file or an error; a short read returns what was
        // read, and -1 comes only when nothing was.
        const ssize_t n = ::pread(fd, buffer + done, static_cast<std::size_t>(length - done),
                                  static_cast<off_t>(pos + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done > 0 ? done : -1;
}

}  // namespace quorvi::p2p
