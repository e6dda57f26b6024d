#pragma once
#include <QAbstractTableModel>
#include <QString>
#include <QVariantMap>
#include <vector>

namespace quorvi {

// One programme: one anchor of a catalogue page.
struct CatalogueEntry {
    QString name;  // the anchor's text, untouched
    QString link;  // the anchor's target, untouched
};

// The rows of one programme list: column 0 the 1-based ordinal, column 1 the
// name (titled "节目列表"), column 2 the play link. The list has no columns
// until its first fill. Rows are held once; cells are made when asked for,
// so a fill of 100,000 programmes costs one vector move.
class ProgrammeListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { OrdinalColumn = 0, NameColumn = 1, LinkColumn = 2, ColumnCount = 3 };

    using QAbstractTableModel::QAbstractTableModel;

    // Removes every row and column, then holds the three columns and `entries`.
    // `loadOptions`, by row (or empty): player options for that programme's
    // load only (a channel list's referrer or user agent), given by the link
    // column under kLoadOptionsRole; the publisher's pages have none.
    void fill(std::vector<CatalogueEntry> entries, std::vector<QVariantMap> loadOptions = {});

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Cell text by 0-based row and column; empty outside the list.
    QString text(int row, int column) const;
    const std::vector<CatalogueEntry>& entries() const { return entries_; }

  private:
    std::vector<CatalogueEntry> entries_;
    std::vector<QVariantMap> loadOptions_;
    bool hasColumns_ = false;
};

}  // namespace quorvi
