#include "catalogue/ProgrammeListModel.h"

#include "controls/MediaLinks.h"

namespace quorvi {

void ProgrammeListModel::fill(std::vector<CatalogueEntry> entries,
                              std::vector<QVariantMap> loadOptions) {
    beginResetModel();
    entries_ = std::move(entries);
    loadOptions_ = std::move(loadOptions);
    hasColumns_ = true;
    endResetModel();
}

int ProgrammeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int ProgrammeListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !hasColumns_ ? 0 : ColumnCount;
}

QVariant ProgrammeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == kLoadOptionsRole) {
        const int row = index.row();
        if (index.column() != LinkColumn || row < 0 || row >= static_cast<int>(entries_.size()) ||
            row >= static_cast<int>(loadOptions_.size()))
            return {};
        return loadOptions_[static_cast<size_t>(row)];
    }
    if (role != Qt::DisplayRole) return {};
    return text(index.row(), index.column());
}

QVariant ProgrammeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (section == NameColumn) return QStringLiteral("节目列表");
    if (section == OrdinalColumn || section == LinkColumn) return QString();
    return {};
}

QString ProgrammeListModel::text(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(entries_.size()) || !hasColumns_) return {};
    const CatalogueEntry& e = entries_[static_cast<size_t>(row)];
    switch (column) {
        case OrdinalColumn:
            return QString::number(row + 1);
        case NameColumn:
            return e.name;
        case LinkColumn:
            return e.link;
        default:
            return {};
    }
}

}  // namespace quorvi
