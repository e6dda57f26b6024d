#pragma once
#include <QObject>
#include <QString>
#include <array>
#include <map>
#include <vector>

#include "catalogue/Section.h"

class QListWidget;

namespace quorvi {

// One row that a feature adds to a section's category list.
struct CategoryRow {
    QString caption;
    QString toolTip;
};

// A feature whose rows follow the designed categories of the category lists
// (the user's channel lists, favourites, history). Row numbers are 0-based
// among the source's own rows.
class CategoryRowSource {
  public:
    virtual ~CategoryRowSource() = default;
    virtual std::vector<CategoryRow> rows(Section section) const = 0;
    // The row was chosen (selection changed).
    virtual void choose(Section section, int row) = 0;
    // The row was double-clicked.
    virtual void open(Section section, int row) = 0;
    // "刷新" while the section's programme list shows what this source filled.
    virtual void refresh(Section section) = 0;
};

// The rows after the designed categories: one block per source, blocks in the
// order of their `order` numbers (channel lists, then favourites, then
// history). The designed rows are never touched.
class CategoryRows {
  public:
    static constexpr int kChannelListsOrder = 100;
    static constexpr int kFavouritesOrder = 200;
    static constexpr int kHistoryOrder = 300;

    // `lists` by section index; `designedCounts` the designed rows of each.
    CategoryRows(std::array<QListWidget*, 3> lists, std::array<int, 3> designedCounts);

    void add(int order, CategoryRowSource* source);
    // Builds the added rows of every section again from their sources; the
    // selected added row stays selected when it still exists.
    void update();

    // Routes a selection or double-click at `position`; false when the
    // position is a designed category (or none).
    bool choose(Section section, int position);
    bool open(Section section, int position);
    // "刷新" for a section: true when a source filled its programme list and
    // has refreshed it.
    bool refresh(Section section);
    // The designed pages filled the section's programme list.
    void filledByDesignedPage(Section section) { owner_[index(section)] = nullptr; }
    // A source filled the section's programme list (also without a row's
    // double-click, as when a list is opened from the command line).
    void filledBy(Section section, CategoryRowSource* source) { owner_[index(section)] = source; }
    CategoryRowSource* owner(Section section) const { return owner_[index(section)]; }

    // The first list position of a source's rows (-1 when it has none).
    int firstPosition(Section section, const CategoryRowSource* source) const;

  private:
    static size_t index(Section s) { return static_cast<size_t>(sectionIndex(s)); }
    // The source and its own row number at a list position.
    std::pair<CategoryRowSource*, int> at(Section section, int position) const;

    std::array<QListWidget*, 3> lists_;
    std::array<int, 3> designed_;
    std::multimap<int, CategoryRowSource*> sources_;
    std::array<CategoryRowSource*, 3> owner_{};
    bool updating_ = false;
};

}  // namespace quorvi
