#include "controls/modules/p2p/P2pStream.h"

#include <mpv/client.h>
#include <mpv/stream_cb.h>
#include <unistd.h>

#include "controls/mpv/MpvCore.h"

namespace quorvi::p2p {

namespace {

// One per opened stream, deleted only by closeFn; fd stays -1 until the film's first read opens
// it.
struct Reader {
    std::shared_ptr<TorrentFilm> film;
    std::int64_t pos = 0;
    int fd = -1;
    std::atomic<bool> abort{false};
};

// The position moves only by bytes actually returned, so 0 (end) and -1 (failure) leave it where
// it was.
int64_t readFn(void* cookie, char* buf, uint64_t nbytes) {
    auto* r = static_cast<Reader*>(cookie);
    const std::int64_t n = r->film->read(r->pos, buf, nbytes, r->fd, r->abort);
    if (n > 0) r->pos += n;
    return n;
}

int64_t seekFn(void* cookie, int64_t offset) {
    auto* r = static_cast<Reader*>(cookie);
    // A seek exactly to the size is allowed as the end position; a negative offset or one past the
    // size fails.
    if (offset < 0 || offset > r->film->size()) return MPV_ERROR_GENERIC;
    r->pos = offset;
    r->film->seekTo(offset);
    return offset;
}

int64_t sizeFn(void* cookie) {
    return static_cast<Reader*>(cookie)->film->size();
}

void closeFn(void* cookie) {
    auto* r = static_cast<Reader*>(cookie);
    if (r->fd >= 0) ::close(r->fd);
    delete r;
}

// Setting abort and waking the film makes a read blocked on a missing piece return -1 at its next
// wake, without waiting for the piece.
void cancelFn(void* cookie) {
    auto* r = static_cast<Reader*>(cookie);
    r->abort = true;
    r->film->wake();
}

}  // namespace

std::shared_ptr<StreamTable> StreamTable::install(MpvCore& core) {
    if (!core.handle()) return nullptr;
    std::shared_ptr<StreamTable> table(new StreamTable);
    auto openFn = [](void* self, char* uri, mpv_stream_cb_info* info) {
        return StreamTable::open(self, uri, info);
    };
    // On failure the only reference to the table is dropped, so it is freed as null is returned.
    if (mpv_stream_cb_add_ro(core.handle(), "p2p", table.get(), openFn) < 0) return nullptr;
    core.keepUntilDestroyed(table);
    return table;
}

QString StreamTable::add(std::shared_ptr<TorrentFilm> film) {
    std::lock_guard lock(mutex_);
    const std::string address = "p2p://film/" + std::to_string(++next_);
    films_[address] = std::move(film);
    return QString::fromStdString(address);
}

void StreamTable::remove(const QString& address) {
    std::lock_guard lock(mutex_);
    films_.erase(address.toStdString());
}

int StreamTable::open(void* self, char* uri, void* rawInfo) {
    auto* table = static_cast<StreamTable*>(self);
    auto* info = static_cast<mpv_stream_cb_info*>(rawInfo);
    std::shared_ptr<TorrentFilm> film;
    {
        std::lock_guard lock(table->mutex_);
        const auto it = table->films_.find(uri);
        if (it != table->films_.end()) film = it->second;
    }
    // An unknown or removed address, or a film whose file has not been chosen yet (setFile not
    // called), fails the load.
    if (!film || !film->isReady()) return MPV_ERROR_LOADING_FAILED;
    auto* reader = new Reader;
    reader->film = std::move(film);
    info->cookie = reader;
    info->read_fn = &readFn;
    info->seek_fn = &seekFn;
    info->size_fn = &sizeFn;
    info->close_fn = &closeFn;
    info->cancel_fn = &cancelFn;
    return 0;
}

}  // namespace quorvi::p2p
