#pragma once
#include <QObject>
#include <QString>
#include <functional>

#include "catalogue/Section.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPoint;

namespace quorvi {

class Catalogue;
class Playback;
class ProviderAccounts;
struct ProviderContent;

// The provider accounts' live categories in the stream section's category
// list: one row "★" + category name per category of each kept account
// (one row "★" + the account's name until its categories are known), beside
// the channel lists' rows and before the rows other features keep last; and
// their film categories the same way in the film section's list.
// Choosing a row shows the account's state; a double-click fills the
// programme list with the category's channels (or films), which play from
// the account's /live/ (or /movie/) addresses; "刷新" reads the account again.
class AccountRows : public QObject {
    Q_OBJECT
  public:
    struct Units {
        QListWidget* categoryList = nullptr;  // 流媒体地区列表框
        QLineEdit* statusLabel = nullptr;     // 状态标签
        QListWidget* filmList = nullptr;      // 电影节目列表框 (none: no film rows)
    };

    AccountRows(const Units& units, ProviderAccounts& accounts, Catalogue& catalogue,
                QObject* parent = nullptr);

    static bool owns(const QListWidgetItem* item);
    // The account of a row of ours; empty for any other row.
    static QString accountOf(const QListWidgetItem* item);

    // Reads an account and shows it: its state in the status text, its rows,
    // and with `showFirst` its first category chosen and listed.
    void load(const QString& key, bool showFirst);

    QString lastStatus() const { return lastStatus_; }

  signals:
    // A programme list was filled from an account's category (of its
    // channels, or of its films).
    void channelsShown(int rows);
    void filmsShown(int rows);
    // "删除服务商账号" on a row of ours.
    void removeAsked(const QString& key);

  private:
    void updateRows();
    void rebuild(QListWidget* box, bool films);
    bool choose(Section section, const QListWidgetItem* item);
    bool open(Section section, const QListWidgetItem* item);
    bool refresh(Section section, const QListWidgetItem* item);
    void fill(const QString& key, const QString& category, bool films = false);
    void showState(const ProviderContent& content);
    void setStatus(const QString& text);
    void contextMenu(const QPoint& pos);

    Units units_;
    ProviderAccounts& accounts_;
    Catalogue& catalogue_;
    quint64 fills_ = 0;
    QString lastStatus_;
};

}  // namespace quorvi
