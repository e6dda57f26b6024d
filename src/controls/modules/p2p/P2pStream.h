#pragma once
#include <QString>
#include <map>
#include <memory>
#include <mutex>

#include "controls/modules/p2p/TorrentFilm.h"

namespace quorvi {

class MpvCore;

namespace p2p {

// The player core's "p2p://" protocol: libmpv reads a film being fetched
// through its stream callbacks, each read blocking only on pieces not yet
// there. The core keeps the table until its libmpv handle is gone, since
// libmpv may open a stream until then.
class StreamTable {
  public:
    // Registers the protocol with the core; null when libmpv refused.
    static std::shared_ptr<StreamTable> install(MpvCore& core);

    // The address libmpv opens the film at.
    QString add(std::shared_ptr<TorrentFilm> film);
    void remove(const QString& address);

  private:
    StreamTable() = default;
    static int open(void* self, char* uri, void* info);

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<TorrentFilm>> films_;
    int next_ = 0;
};

}  // namespace p2p
}  // namespace quorvi
