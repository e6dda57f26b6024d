#pragma once
#include <QObject>
#include <array>
#include <functional>
#include <vector>

#include "library/LibraryStore.h"

class QMenu;
class QTreeView;
class QWidget;

namespace quorvi {

class Dialogs;
class StripNotice;

// The user's favourites of each section: "加入收藏" / "移出收藏" on a row of
// a programme list (right click), the same for the programme playing
// (Ctrl+D), and export and import as an M3U file through the file dialogs.
class Favourites : public QObject {
    Q_OBJECT
  public:
    static constexpr qint64 kLargestImport = 4 * 1024 * 1024;
    static constexpr int kMostImported = 10000;

    // `lists`: the programme lists by section (HD, stream, films); their rows
    // hold the name in column 1 and the link in column 2.
    Favourites(LibraryStore& store, Dialogs& dialogs, QWidget* window,
               std::array<QTreeView*, 3> lists, StripNotice& notice, QObject* parent = nullptr);

    // Adds the programme, or removes it when it is one already.
    void toggle(int section, const LibraryEntry& entry);
    void exportFile(int section);
    void importFile(int section);

    // The name, link, player options and channel list of a programme list's
    // row (empty when there is none).
    LibraryEntry entryAt(int section, int row) const;
    // The context menu of a programme list's row (-1: below the rows).
    QMenu* menuFor(int section, int row);
    // Other features' entries, put first in the menu of a row.
    using MenuEntries = std::function<void(QMenu* menu, int section, int row)>;
    void addMenuEntries(MenuEntries entries) { entries_.push_back(std::move(entries)); }

  signals:
    // A section's favourites changed.
    void changed(int section);

  private:
    void popUp(int section, const QPoint& pos);
    void tell(const QString& text);

    LibraryStore& store_;
    Dialogs& dialogs_;
    QWidget* window_;
    std::array<QTreeView*, 3> lists_;
    StripNotice& notice_;
    std::vector<MenuEntries> entries_;
};

}  // namespace quorvi
