#pragma once
#include <QObject>
#include <QString>

class QListWidget;
class QListWidgetItem;

namespace quorvi {

// The two rows each section's category list ends with.
enum class LibraryRow { None, Favourites, Recent };

inline const QString kFavouritesRowText = QStringLiteral("★ 我的收藏");
inline const QString kRecentRowText = QStringLiteral("★ 最近观看");

// Appends "★ 我的收藏" and "★ 最近观看" to a category list and keeps them
// the last two rows whatever is added later (the designed categories come
// first, then other features' rows, then these).
class LibraryRows : public QObject {
    Q_OBJECT
  public:
    explicit LibraryRows(QListWidget* list, QObject* parent = nullptr);

    static LibraryRow kind(const QListWidgetItem* item);
    QListWidget* list() const { return list_; }

  private:
    void keepLast();

    QListWidget* list_;
    bool moving_ = false;
};

}  // namespace quorvi
