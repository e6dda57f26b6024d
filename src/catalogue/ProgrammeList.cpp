#include "catalogue/ProgrammeList.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace quorvi {

namespace {

// Names with a picture (a channel's logo) keep the rows' height: the styles
// give a picture a margin the text has not, so a row is measured without it.
class NameDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize withPicture = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (!(opt.features & QStyleOptionViewItem::HasDecoration)) return withPicture;
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        opt.icon = QIcon();
        opt.decorationSize = QSize();
        const QWidget* widget = opt.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const QSize text = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
        return {withPicture.width(), text.height()};
    }
};

}  // namespace

ProgrammeList::ProgrammeList(QTreeView* view, QObject* parent)
    : QObject(parent), view_(view), model_(new ProgrammeListModel(this)) {
    view_->setModel(model_);
    view_->setRootIsDecorated(false);
    view_->setItemsExpandable(false);
    view_->setUniformRowHeights(true);  // rows are never measured one by one
    view_->setAllColumnsShowFocus(true);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setItemDelegateForColumn(ProgrammeListModel::NameColumn, new NameDelegate(view_));
    QHeaderView* header = view_->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Rows are chosen whole: the current cell stays in the ordinal column, so
    // that moving through the rows with the keys after a click on a name does
    // not scroll the ordinals out of view to show the wide name column.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.column() != 0)
                    view_->selectionModel()->setCurrentIndex(current.siblingAtColumn(0),
                                                             QItemSelectionModel::NoUpdate);
            });
    // A long fill's last step, after fill() has returned.
    connect(model_, &ProgrammeListModel::filled, this, [this] {
        if (!insideFill_) emit filled();
    });
}

void ProgrammeList::fill(std::vector<CatalogueEntry> entries,
                         std::vector<QVariantMap> loadOptions) {
    insideFill_ = true;
    model_->fill(std::move(entries), std::move(loadOptions));
    insideFill_ = false;
    QHeaderView* header = view_->header();
    for (int c = 0; c < ProgrammeListModel::ColumnCount; ++c)
        header->resizeSection(c, kColumnWidths[c]);
    if (!model_->isFilling()) emit filled();
}

void ProgrammeList::setExtraColumn(const QString& title, int width, std::vector<QString> texts,
                                   std::vector<QString> statusNames) {
    const bool added = !model_->hasExtraColumn();
    model_->setExtraColumn(title, std::move(texts), std::move(statusNames));
    if (added && model_->hasExtraColumn())
        view_->header()->resizeSection(ProgrammeListModel::ExtraColumn, width);
}

bool ProgrammeList::isShown() const {
    return !view_->isHidden();
}

int ProgrammeList::currentRow() const {
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ProgrammeList::setCurrentRow(int row) {
    const QModelIndex index = model_->index(row, 0);
    if (!index.isValid()) {
        view_->selectionModel()->clear();
        return;
    }
    view_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ProgrammeList::scrollToRow(int row) {
    const QModelIndex index = model_->index(row, 0);
    if (index.isValid()) view_->scrollTo(index);
}

void ProgrammeList::focus() {
    view_->setFocus(Qt::OtherFocusReason);
}

}  // namespace quorvi
