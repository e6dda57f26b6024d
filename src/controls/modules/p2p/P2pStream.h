#pragma once
#include <QObject>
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
// there. The table lives as long as the core's libmpv handle (it is the
// core's child), since libmpv may open a stream until the handle is gone.
class StreamTable : public QObject {
    Q_OBJECT
  public:
    // Registers the protocol with the core; null when libmpv refused.
    static StreamTable* install(MpvCore& core);

    // The address libmpv opens the film at.
    QString add(std::shared_ptr<TorrentFilm> film);
    void remove(const QString& address);

  private:
    explicit StreamTable(QObject* parent) : QObject(parent) {}
    static int open(void* self, char* uri, void* info);

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<TorrentFilm>> films_;
    int next_ = 0;
};

}  // namespace p2p
}  // namespace quorvi
