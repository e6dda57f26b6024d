/*
 * Fills the list's "正在播出" column with each shown channel's current title and a status name of
 * channel plus title. `show` keeps one guide key per row and calls `read`, which takes a ticket,
 * reads the guide file on a one-thread pool and applies the answer only if no newer read or model
 * reset has raised `reads_` meanwhile. Each answer also carries the earliest programme boundary
 * among the rows, which arms the single-shot timer so the column is read again when a programme
 * starts or ends. A model reset empties the keys, after which neither `guideChanged` nor `read`
 * does anything until the next `show`.
 */
#include "features/guide/NowPlayingColumn.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <limits>

#include "catalogue/ProgrammeList.h"
#include "guide/GuideImport.h"
#include "guide/GuideStore.h"
#include "platform/BackgroundWork.h"
#include "platform/Clock.h"

namespace quorvi {

namespace {

// A boundary further away than this is waited for in steps.
constexpr qint64 kLongestWaitMs = 6LL * 3600 * 1000;

// One answer of `readNow`: a title per row (empty where the guide has no current programme) and
// the nearest boundary.
struct NowTitles {
    std::vector<QString> titles;  // by row
    qint64 boundary = 0;          // seconds since the epoch; 0: none known
};

// A missing or unopenable guide file gives all-empty titles and boundary 0, so no timer is armed.
// The boundary is the least of each current programme's stop and each next programme's start: a
// programme ending at 20:00 on one row and one starting at 19:30 on another give 19:30.
NowTitles readNow(const QString& path, const std::vector<QString>& keys, qint64 at) {
    NowTitles out;
    out.titles.resize(keys.size());
    if (!QFileInfo::exists(path)) return out;
    GuideStore store(path);
    if (!store.isOpen()) return out;
    QHash<QString, size_t> seen;  // a channel listed twice is read once
    qint64 boundary = std::numeric_limits<qint64>::max();
    for (size_t row = 0; row < keys.size(); ++row) {
        const auto it = seen.constFind(keys[row]);
        if (it != seen.constEnd()) {
            out.titles[row] = out.titles[*it];
            continue;
        }
        seen.insert(keys[row], row);
        const NowNext nn = store.nowNext(keys[row], at);
        if (nn.now) {
            out.titles[row] = nn.now->title;
            boundary = std::min(boundary, nn.now->stop);
        }
        if (nn.next) boundary = std::min(boundary, nn.next->start);
    }
    if (boundary != std::numeric_limits<qint64>::max()) out.boundary = boundary;
    return out;
}

}  // namespace

NowPlayingColumn::NowPlayingColumn(ProgrammeList& list, Clock& clock, const QString& guidePath,
                                   QObject* parent)
    : QObject(parent),
      list_(list),
      clock_(clock),
      guidePath_(guidePath.isEmpty() ? GuideStore::defaultPath() : guidePath) {
    // One thread, so reads run one after another and the destructor's wait covers the last.
    reader_.setMaxThreadCount(1);
    boundary_.setSingleShot(true);
    boundary_.setTimerType(Qt::PreciseTimer);  // never before the boundary
    connect(&boundary_, &QTimer::timeout, this, &NowPlayingColumn::read);
    // Any other fill of the list shows something else: the column went with it.
    connect(&list_.model(), &QAbstractItemModel::modelReset, this, [this] {
        // Empty keys stop further reads, and raising `reads_` voids the answer of a read still
        // running.
        keys_.clear();
        ++reads_;
        boundary_.stop();
    });
}

NowPlayingColumn::~NowPlayingColumn() {
    reader_.waitForDone();
}

void NowPlayingColumn::show(const std::vector<Channel>& channels) {
    keys_.clear();
    keys_.reserve(channels.size());
    for (const Channel& c : channels) keys_.push_back(guideKey(c));
    // The column is there at once, its titles when the guide has been read.
    list_.setExtraColumn(QStringLiteral("正在播出"), kWidth, {}, {});
    read();
}

void NowPlayingColumn::guideChanged() {
    if (!keys_.empty()) read();
}

void NowPlayingColumn::read() {
    boundary_.stop();
    if (keys_.empty()) return;
    const quint64 ticket = ++reads_;
    const qint64 at = clock_.now().toSecsSinceEpoch();
    runInBackground(
        reader_, this, [path = guidePath_, keys = keys_, at] { return readNow(path, keys, at); },
        [this, ticket](NowTitles& now) {
            if (ticket != reads_) return;  // the list changed meanwhile
            const std::vector<CatalogueEntry>& entries = list_.model().entries();
            std::vector<QString> names(now.titles.size());
            // Rows past the model's entries get no status name; the titles are passed as read.
            for (size_t row = 0; row < names.size() && row < entries.size(); ++row)
                if (!now.titles[row].isEmpty())
                    names[row] = entries[row].name + QStringLiteral(" · ") + now.titles[row];
            list_.setExtraColumn(QStringLiteral("正在播出"), kWidth, std::move(now.titles),
                                 std::move(names));
            if (now.boundary > 0) {
                // The boundary is in seconds and the clock in milliseconds: at 19:59:30 a 20:00
                // boundary waits 30000 ms. A past boundary clamps to 0, and one over six hours
                // away waits six hours, then reads and re-arms.
                const qint64 wait = now.boundary * 1000 - clock_.now().toMSecsSinceEpoch();
                boundary_.start(static_cast<int>(std::clamp<qint64>(wait, 0, kLongestWaitMs)));
            }
            emit updated();
        });
}

}  // namespace quorvi
