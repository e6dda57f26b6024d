#pragma once
#include <QObject>
#include <vector>

#include "catalogue/ProgrammeListModel.h"

class QTreeView;

namespace quorvi {

// A programme list view of the left panel in report view, with its model.
// Activation and search read the programmes back through it.
class ProgrammeList : public QObject {
    Q_OBJECT
  public:
    // Column widths of every fill, in pixels: ordinal, name, link (held, not seen).
    static constexpr int kColumnWidths[ProgrammeListModel::ColumnCount] = {25, 180, 0};

    explicit ProgrammeList(QTreeView* view, QObject* parent = nullptr);

    // Removes all rows and columns, inserts the three columns and one row per
    // entry; `loadOptions` by row, or none (see ProgrammeListModel::fill). A
    // long list is appended in steps (see ProgrammeListModel); `filled` comes
    // when every row is in.
    void fill(std::vector<CatalogueEntry> entries, std::vector<QVariantMap> loadOptions = {});
    bool isFilling() const { return model_->isFilling(); }
    // Adds or renews the extra column after the link (see
    // ProgrammeListModel::setExtraColumn); it is `width` pixels wide when added.
    void setExtraColumn(const QString& title, int width, std::vector<QString> texts,
                        std::vector<QString> statusNames);

    QTreeView* view() const { return view_; }
    const ProgrammeListModel& model() const { return *model_; }
    ProgrammeListModel& model() { return *model_; }
    int rowCount() const { return model_->rowCount(); }
    QString text(int row, int column) const { return model_->text(row, column); }
    bool isShown() const;  // its own visibility, as the section buttons set it

    // The current row, -1 when there is none.
    int currentRow() const;
    // Makes `row` the current (and selected) row; a row outside the list clears it.
    void setCurrentRow(int row);
    void scrollToRow(int row);
    void focus();

  signals:
    // Every row of the last fill is in.
    void filled();

  private:
    QTreeView* view_;
    ProgrammeListModel* model_;
    bool insideFill_ = false;
};

}  // namespace quorvi
