/*
 * Appends rows from registered sources after each section's designed category rows, in the order
 * of the sources' keys, and maps a list position back to its source and that source's row. update
 * rebuilds only the added rows, keeps the list's signals blocked, and selects the previously
 * current added row again by caption. choose and open answer false for designed rows, leaving them
 * to the caller. open records the owning source per section, and refresh goes to that owner.
 */
#include "catalogue/CategoryRows.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace quorvi {

CategoryRows::CategoryRows(std::array<QListWidget*, 3> lists, std::array<int, 3> designedCounts)
    : lists_(lists), designed_(designedCounts) {}

void CategoryRows::add(int order, CategoryRowSource* source) {
    // Each addition rebuilds the added rows of all three lists.
    sources_.emplace(order, source);
    update();
}

void CategoryRows::update() {
    // While this is set, choose claims positions without acting, so a selection change during the
    // rebuild reaches no source.
    updating_ = true;
    for (Section s : kCatalogueSections) {
        QListWidget* list = lists_[index(s)];
        const int designed = designed_[index(s)];
        const int current = list->currentRow();
        // A caption is kept only when the current row is an added one; designed rows are never
        // removed.
        const QString currentCaption =
            current >= designed && list->item(current) ? list->item(current)->text() : QString();
        const QSignalBlocker quiet(list);
        while (list->count() > designed) delete list->takeItem(list->count() - 1);
        int reselect = -1;
        for (const auto& [order, source] : sources_) {
            for (const CategoryRow& row : source->rows(s)) {
                auto* item = new QListWidgetItem(row.caption, list);
                item->setToolTip(row.toolTip);
                // The first row with the same caption, in any source, is made current again, even
                // if it now sits at another position.
                if (!currentCaption.isEmpty() && reselect < 0 && row.caption == currentCaption)
                    reselect = list->count() - 1;
            }
        }
        if (reselect >= 0) list->setCurrentRow(reselect);
    }
    updating_ = false;
}

// For example, with 5 designed rows, source A holding 2 and B holding 3: position 6 gives A's row
// 1, position 8 gives B's row 1, and position 10 gives {nullptr, -1}.
std::pair<CategoryRowSource*, int> CategoryRows::at(Section section, int position) const {
    int first = designed_[index(section)];
    if (position < first) return {nullptr, -1};
    for (const auto& [order, source] : sources_) {
        const int count = static_cast<int>(source->rows(section).size());
        if (position < first + count) return {source, position - first};
        first += count;
    }
    return {nullptr, -1};
}

int CategoryRows::firstPosition(Section section, const CategoryRowSource* wanted) const {
    int first = designed_[index(section)];
    for (const auto& [order, source] : sources_) {
        const int count = static_cast<int>(source->rows(section).size());
        // A source with no rows in the section, or one never added, gives -1.
        if (source == wanted) return count > 0 ? first : -1;
        first += count;
    }
    return -1;
}

bool CategoryRows::choose(Section section, int position) {
    if (position < designed_[index(section)]) return false;
    if (updating_) return true;
    const auto [source, row] = at(section, position);
    // A position past every source's rows is still claimed, but no source acts on it.
    if (source) source->choose(section, row);
    return true;
}

bool CategoryRows::open(Section section, int position) {
    if (position < designed_[index(section)]) {
        // Opening a designed row clears the owner, so a later refresh falls back to the caller's
        // own page enumeration.
        owner_[index(section)] = nullptr;
        return false;
    }
    const auto [source, row] = at(section, position);
    if (source) {
        owner_[index(section)] = source;
        source->open(section, row);
    }
    return true;
}

bool CategoryRows::refresh(Section section) {
    CategoryRowSource* source = owner_[index(section)];
    // With no owner the caller refreshes the section itself.
    if (!source) return false;
    source->refresh(section);
    return true;
}

}  // namespace quorvi
