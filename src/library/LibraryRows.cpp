#include "library/LibraryRows.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace quorvi {

namespace {
constexpr int kRowRole = Qt::UserRole + 0x4c42;  // marks the library's rows
}

LibraryRows::LibraryRows(QListWidget* list, QObject* parent) : QObject(parent), list_(list) {
    for (auto [text, kind] : {std::pair{kFavouritesRowText, LibraryRow::Favourites},
                              std::pair{kRecentRowText, LibraryRow::Recent}}) {
        auto* item = new QListWidgetItem(text, list_);
        item->setData(kRowRole, static_cast<int>(kind));
    }
    connect(list_->model(), &QAbstractItemModel::rowsInserted, this, &LibraryRows::keepLast);
}

LibraryRow LibraryRows::kind(const QListWidgetItem* item) {
    if (!item) return LibraryRow::None;
    return static_cast<LibraryRow>(item->data(kRowRole).toInt());
}

void LibraryRows::keepLast() {
    if (moving_) return;
    moving_ = true;
    // The move is no choice of the user's: no selection change is reported.
    const QSignalBlocker quiet(list_);
    QListWidgetItem* current = list_->currentItem();
    // Our rows above the last row of someone else's move below it, in order.
    int last = list_->count() - 1;
    while (last >= 0 && kind(list_->item(last)) != LibraryRow::None) --last;
    QList<QListWidgetItem*> ours;
    for (int i = last - 1; i >= 0; --i)
        if (kind(list_->item(i)) != LibraryRow::None) ours.prepend(list_->takeItem(i));
    for (QListWidgetItem* item : ours) list_->addItem(item);
    if (current && list_->currentItem() != current) list_->setCurrentItem(current);
    moving_ = false;
}

}  // namespace quorvi
