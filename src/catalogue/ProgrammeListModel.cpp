/*
 * Holds one programme list's entries and serves them to Qt views as a table whose cells are made
 * on request. shown_ is the number of rows the views know; every read and every change signal is
 * bounded by it, so rows not yet appended stay unseen. fill resets the model and shows up to
 * kChunkRows at once; a longer list is extended by appendChunk, driven by the single-shot
 * chunkTimer_, until shown_ reaches entries_.size(), and filled is emitted then. The extra column,
 * tips and pictures are set after a fill, which clears them.
 */
#include "catalogue/ProgrammeListModel.h"

#include <QThreadPool>
#include <algorithm>
#include <utility>

#include "controls/MediaLinks.h"
#include "platform/ShownAddress.h"
#include "platform/ui/PlainText.h"

namespace quorvi {

ProgrammeListModel::ProgrammeListModel(QObject* parent) : QAbstractTableModel(parent) {
    // A zero interval: the next step runs as soon as the window has handled
    // what came meanwhile (input, painting), never before.
    chunkTimer_.setSingleShot(true);
    chunkTimer_.setInterval(0);
    connect(&chunkTimer_, &QTimer::timeout, this, &ProgrammeListModel::appendChunk);
}

// Stopping the timer first keeps a step pending from a replaced fill from running between this
// reset and the new list's own first step.
void ProgrammeListModel::fill(std::vector<CatalogueEntry> entries,
                              std::vector<QVariantMap> loadOptions) {
    chunkTimer_.stop();
    beginResetModel();
    // The old vectors are swapped out rather than dropped, so they live until after endResetModel
    // and can be handed to a worker to release.
    std::vector<CatalogueEntry> previous = std::exchange(entries_, std::move(entries));
    std::vector<QVariantMap> previousOptions = std::exchange(loadOptions_, std::move(loadOptions));
    // E.g. 300 entries: shown_ is 300, nothing is filling and filled is emitted below; 10,000
    // entries: shown_ is 4000 and the timer appends the rest.
    shown_ = std::min(entries_.size(), static_cast<size_t>(kChunkRows));
    // Before the first fill columnCount is 0 and setExtraColumn does nothing; from here on the
    // three columns exist.
    hasColumns_ = true;
    hasExtra_ = false;
    extraTitle_.clear();
    extraTexts_.clear();
    statusNames_.clear();
    tips_.clear();
    picture_ = nullptr;
    endResetModel();
    // Letting go of a long list's texts takes a while: a worker does it.
    if (previous.size() > static_cast<size_t>(kChunkRows))
        QThreadPool::globalInstance()->start(
            [previous = std::move(previous), previousOptions = std::move(previousOptions)] {});
    // filled is emitted here only when the whole list fit in the reset; otherwise appendChunk
    // emits it after its last step.
    if (isFilling()) {
        chunkTimer_.start();
        return;
    }
    emit filled();
}

void ProgrammeListModel::appendChunk() {
    chunkTimer_.stop();  // a step run by hand takes the place of the pending one
    if (!isFilling()) return;
    // Each step lays the view out again over all its rows, whatever the step's
    // size: a step appends as many rows as are in already (kChunkRows at least),
    // so that a long list takes few steps of about the same hold each.
    const size_t step = std::max(shown_, static_cast<size_t>(kChunkRows));
    const size_t end = std::min(entries_.size(), shown_ + step);
    // The range is announced before shown_ grows, as insertion requires, so rowCount changes only
    // inside the begin/end pair.
    beginInsertRows({}, static_cast<int>(shown_), static_cast<int>(end) - 1);
    shown_ = end;
    endInsertRows();
    if (isFilling()) {
        chunkTimer_.start();
        return;
    }
    emit filled();
}

void ProgrammeListModel::setExtraColumn(const QString& title, std::vector<QString> texts,
                                        std::vector<QString> statusNames) {
    // Before the first fill there is no link column to add after, so the call is ignored.
    if (!hasColumns_) return;
    if (!hasExtra_) {
        beginInsertColumns({}, ExtraColumn, ExtraColumn);
        hasExtra_ = true;
        extraTitle_ = title;
        extraTexts_ = std::move(texts);
        statusNames_ = std::move(statusNames);
        endInsertColumns();
        return;
    }
    extraTexts_ = std::move(texts);
    statusNames_ = std::move(statusNames);
    if (extraTitle_ != title) {
        extraTitle_ = title;
        emit headerDataChanged(Qt::Horizontal, ExtraColumn, ExtraColumn);
    }
    // The range starts at the name column because the status names are read there under
    // kStatusNameRole, not only in the extra column.
    if (shown_ > 0)
        emit dataChanged(index(0, NameColumn), index(static_cast<int>(shown_) - 1, ExtraColumn));
}

void ProgrammeListModel::setRowTips(std::vector<QString> tips) {
    tips_ = std::move(tips);
    // Only the tooltip role is announced, so views need not refetch text or pictures.
    if (shown_ > 0)
        emit dataChanged(index(0, NameColumn), index(static_cast<int>(shown_) - 1, NameColumn),
                         {Qt::ToolTipRole});
}

void ProgrammeListModel::setRowPictures(RowPicture picture) {
    picture_ = std::move(picture);
    if (shown_ > 0)
        emit dataChanged(index(0, NameColumn), index(static_cast<int>(shown_) - 1, NameColumn),
                         {Qt::DecorationRole});
}

void ProgrammeListModel::pictureChanged(int row) {
    // A row not appended yet is ignored; its picture is asked for when it is shown.
    if (row < 0 || static_cast<size_t>(row) >= shown_) return;
    emit dataChanged(index(row, NameColumn), index(row, NameColumn), {Qt::DecorationRole});
}

int ProgrammeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_);
}

int ProgrammeListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !hasColumns_) return 0;
    // Three columns normally, four while the extra column exists.
    return hasExtra_ ? ColumnCount + 1 : ColumnCount;
}

QVariant ProgrammeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == kLoadOptionsRole) {
        const int row = index.row();
        // loadOptions_ may be shorter than the rows (empty when a fill gave none), so a row beyond
        // it gets an invalid variant.
        if (index.column() != LinkColumn || row < 0 || static_cast<size_t>(row) >= shown_ ||
            row >= static_cast<int>(loadOptions_.size()))
            return {};
        return loadOptions_[static_cast<size_t>(row)];
    }
    if (role == kPlayLinkRole) {
        if (index.column() != LinkColumn || static_cast<size_t>(index.row()) >= shown_) return {};
        return text(index.row(), LinkColumn);
    }
    if (role == kChannelListRole) {
        const size_t row = static_cast<size_t>(index.row());
        // An empty channelList gives an invalid variant, so a reader can tell a page's anchor from
        // a channel list's entry.
        if (index.column() != LinkColumn || row >= shown_ || entries_[row].channelList.isEmpty())
            return {};
        return entries_[row].channelList;
    }
    if (role == kStatusNameRole) {
        if (index.column() != NameColumn) return {};
        const size_t row = static_cast<size_t>(index.row());
        // A row without its own status name, or beyond statusNames_, falls back to its name.
        if (row < statusNames_.size() && !statusNames_[row].isEmpty()) return statusNames_[row];
        return text(index.row(), NameColumn);
    }
    if (role == Qt::DecorationRole) {
        if (index.column() != NameColumn || !picture_ || size_t(index.row()) >= shown_) return {};
        // The callback is called only for rows already shown; a null image means no decoration.
        const QImage picture = picture_(index.row());
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    if (role == Qt::ToolTipRole) {
        const size_t row = static_cast<size_t>(index.row());
        if (index.column() != NameColumn || row >= tips_.size() || tips_[row].isEmpty()) return {};
        return plain::tip(tips_[row]);
    }
    if (role != Qt::DisplayRole) return {};
    // Only the displayed link passes through withoutPasswords; kPlayLinkRole above returns the
    // link as text() gives it.
    if (index.column() == LinkColumn) return withoutPasswords(text(index.row(), LinkColumn));
    return text(index.row(), index.column());
}

QVariant ProgrammeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (section == NameColumn) return QStringLiteral("节目列表");
    if (section == ExtraColumn && hasExtra_) return extraTitle_;
    // The ordinal and link columns have empty titles, and any other section gets an invalid
    // variant.
    if (section == OrdinalColumn || section == LinkColumn) return QString();
    return {};
}

QString ProgrammeListModel::text(int row, int column) const {
    if (row < 0 || static_cast<size_t>(row) >= shown_ || !hasColumns_) return {};
    const CatalogueEntry& e = entries_[static_cast<size_t>(row)];
    switch (column) {
        case OrdinalColumn:
            // The ordinal is 1-based, e.g. row 0 shows "1"; it follows from the row and is not
            // held.
            return QString::number(row + 1);
        case NameColumn:
            return e.name;
        case LinkColumn:
            return e.link;
        case ExtraColumn: {
            const size_t r = static_cast<size_t>(row);
            // A row beyond extraTexts_, or any row with no extra column, has an empty extra cell.
            return hasExtra_ && r < extraTexts_.size() ? extraTexts_[r] : QString();
        }
        default:
            return {};
    }
}

}  // namespace quorvi
