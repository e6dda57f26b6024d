/*
 * Adds one group of "★" rows for each kept provider account to the stream category list, and to
 * the film list when Units gives one, and turns choosing, opening and refreshing those rows into
 * reads from the account store. It registers a row chooser and a row filler with the catalogue;
 * both return false for rows that are not its own. The store's signals rebuild the rows. Each row
 * carries its account key and category id in item data, which owns, accountOf and open use to go
 * back to the store. Asynchronous answers carry a ticket from fills_, and only the answer to the
 * latest request acts.
 */
#include "features/accounts/AccountRows.h"

#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>

#include "catalogue/Catalogue.h"
#include "catalogue/ProgrammeListModel.h"
#include "library/LibraryRows.h"
#include "platform/ui/PlainText.h"
#include "sources/ProviderAccounts.h"

namespace quorvi {

namespace {

const QString kStar = QStringLiteral("★");
// Our rows carry their account's key and their category's id.
constexpr int kAccountRole = Qt::UserRole + 0x5041;
// The category role comes right after the account role. owns tests only the account role, so a
// placeholder row with an empty category id still counts as ours.
constexpr int kCategoryRole = kAccountRole + 1;

// The stream form the account allows: "ts" unless it names only others.
QString streamExtension(const ProviderContent& content) {
    // Worked cases: formats {"m3u8"} give "m3u8"; {"m3u8","ts"}, an empty list, or no state give
    // "ts"; {"mp4"} also falls through to "ts".
    if (!content.state || content.state->formats.isEmpty() ||
        content.state->formats.contains(QStringLiteral("ts")))
        return QStringLiteral("ts");
    return content.state->formats.contains(QStringLiteral("m3u8")) ? QStringLiteral("m3u8")
                                                                   : QStringLiteral("ts");
}

}  // namespace

AccountRows::AccountRows(const Units& units, ProviderAccounts& accounts, Catalogue& catalogue,
                         QObject* parent)
    : QObject(parent), units_(units), accounts_(accounts), catalogue_(catalogue) {
    // Both callbacks return false for rows that are not ours, leaving those rows to other
    // handlers.
    catalogue_.addRowChooser(
        [this](Section s, const QListWidgetItem* item) { return choose(s, item); });
    catalogue_.addRowFiller(
        [this](Section s, const QListWidgetItem* item, Catalogue::RowAction action) {
            return action == Catalogue::RowAction::Open ? open(s, item) : refresh(s, item);
        });
    // A change in the account set and newly read content both rebuild every row.
    connect(&accounts_, &ProviderAccounts::accountsChanged, this, &AccountRows::updateRows);
    connect(&accounts_, &ProviderAccounts::contentLoaded, this, &AccountRows::updateRows);
    units_.categoryList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(units_.categoryList, &QWidget::customContextMenuRequested, this,
            &AccountRows::contextMenu);
    // The rows show before any content is read, each account as a single row of its name.
    updateRows();
    // The kept accounts' categories are asked for once at the start.
    for (const KeptAccount& a : accounts_.accounts()) accounts_.load(a.key, [](const auto&) {});
}

// A row is ours exactly when it carries a non-empty account key.
bool AccountRows::owns(const QListWidgetItem* item) {
    return item && !item->data(kAccountRole).toString().isEmpty();
}

QString AccountRows::accountOf(const QListWidgetItem* item) {
    return item ? item->data(kAccountRole).toString() : QString();
}

void AccountRows::updateRows() {
    // Live categories go to the category list; film categories go to filmList only when Units
    // gives one.
    rebuild(units_.categoryList, false);
    if (units_.filmList) rebuild(units_.filmList, true);
}

void AccountRows::rebuild(QListWidget* box, bool films) {
    // Rebuilding is no choice of the user's: no selection change is reported.
    const QSignalBlocker quiet(box);
    const QListWidgetItem* current = box->currentItem();
    const bool wasOurs = owns(current);
    const QString currentKey = wasOurs ? current->data(kAccountRole).toString() : QString();
    const QString currentCategory = wasOurs ? current->data(kCategoryRole).toString() : QString();
    // The loop runs backwards, so first ends at the lowest index of a removed row, and the new
    // rows take that place. Example: ours at 3 and 4 are taken as 4, then 3, leaving first = 3.
    int first = -1;
    for (int i = box->count() - 1; i >= 0; --i)
        if (owns(box->item(i))) {
            delete box->takeItem(i);
            first = i;
        }
    int at = first;
    // With no rows of ours yet, the new rows go before the trailing run of library rows. Example:
    // 5 rows whose last two have a LibraryRows kind give at = 3.
    if (at < 0) {
        at = box->count();
        while (at > 0 && LibraryRows::kind(box->item(at - 1)) != LibraryRow::None) --at;
    }
    QListWidgetItem* reselect = nullptr;
    for (const KeptAccount& a : accounts_.accounts()) {
        const auto content = accounts_.content(a.key);
        QList<QPair<QString, QString>> rows;  // category id, shown name
        // Without content the account has not been read yet; only the placeholder below can then
        // appear.
        if (content)
            for (const ProviderCategory& c :
                 films ? content->filmCategories : content->liveCategories)
                rows.append({c.id, c.name});
        // Until its categories are known an account shows as one row of its name.
        if (rows.isEmpty() && !films) rows.append({QString(), a.name()});
        for (const auto& [id, name] : rows) {
            auto* item = new QListWidgetItem(kStar + name);
            item->setToolTip(plain::tip(a.name()));
            item->setData(kAccountRole, a.key);
            item->setData(kCategoryRole, id);
            box->insertItem(at++, item);
            // The earlier current row is found again by account key and category id, and the first
            // match wins; when it is gone, no row is reselected.
            if (wasOurs && !reselect && a.key == currentKey && id == currentCategory)
                reselect = item;
        }
    }
    if (reselect) box->setCurrentItem(reselect);
}

bool AccountRows::choose(Section, const QListWidgetItem* item) {
    if (!owns(item)) return false;
    // Without read content the status stays as it is, but the row is still claimed.
    if (const auto content = accounts_.content(accountOf(item))) showState(*content);
    return true;
}

bool AccountRows::open(Section section, const QListWidgetItem* item) {
    if (!owns(item)) return false;
    const QString key = accountOf(item);
    const QString category = item->data(kCategoryRole).toString();
    // When the content is read and the row names a real category, the row is filled at once. A
    // placeholder row or an unread account is read first, which then chooses its first live
    // category.
    if (accounts_.content(key) && !category.isEmpty())
        fill(key, category, section == Section::Films);
    else
        load(key, true);
    return true;
}

bool AccountRows::refresh(Section, const QListWidgetItem* item) {
    if (!owns(item)) return false;
    // A refresh reads the account again but chooses no category.
    load(accountOf(item), false);
    return true;
}

void AccountRows::load(const QString& key, bool showFirst) {
    setStatus(QStringLiteral("正在读取服务商账号…"));
    // fill shares this counter, so any later load or fill makes this answer stale.
    const quint64 ticket = ++fills_;
    QPointer<AccountRows> guard(this);
    accounts_.load(key, [this, guard, key, ticket, showFirst](const ProviderContent& content) {
        if (!guard || ticket != fills_) return;
        // The rows of the categories just read (the store's own signal may
        // come after this answer).
        updateRows();
        showState(content);
        // No category is chosen when showFirst is false or the account has no live categories.
        if (!showFirst || content.liveCategories.empty()) return;
        QListWidget* box = units_.categoryList;
        // updateRows has just run, so the first row with this key is the account's first live
        // category.
        for (int i = 0; i < box->count(); ++i) {
            QListWidgetItem* item = box->item(i);
            if (accountOf(item) != key) continue;
            {
                // The blocker is scoped so that setting the current row reports no selection
                // change, while the scrolling and filling after it are not blocked.
                const QSignalBlocker quiet(box);
                box->setCurrentItem(item);
            }
            box->scrollToItem(item);
            // fill takes a new ticket; this answer has already done its work.
            fill(key, item->data(kCategoryRole).toString());
            return;
        }
    });
}

// The category's channels in the programme list, with the account's
// password read for their addresses.
void AccountRows::fill(const QString& key, const QString& category, bool films) {
    // A new ticket here also makes any pending load answer stale.
    const quint64 ticket = ++fills_;
    QPointer<AccountRows> guard(this);
    // The account, with its password, is read asynchronously. The content is looked up again
    // inside the answer because it may have changed in the meantime.
    accounts_.account(key, [this, guard, key, category, films,
                            ticket](std::optional<ProviderAccount> account) {
        if (!guard || ticket != fills_) return;
        const auto content = accounts_.content(key);
        if (!account || !content) {
            setStatus(QStringLiteral("找不到账号的密码，请重新添加账号"));
            return;
        }
        std::vector<CatalogueEntry> entries;
        if (films) {
            // Films keep each film's own extension, and only those whose category id matches are
            // listed.
            for (const ProviderFilm& f : content->films)
                if (f.categoryId == category)
                    entries.push_back(
                        {f.name, movieAddress(*account, f.id, f.extension), QString()});
        } else {
            // Every channel in the category uses one extension, chosen from the formats the
            // account allows.
            const QString ext = streamExtension(*content);
            for (const ProviderLiveStream& s : content->live)
                if (s.categoryId == category)
                    entries.push_back({s.name, liveStreamAddress(*account, s.id, ext), QString()});
        }
        // The count is taken before the entries are moved into the catalogue.
        const int rows = static_cast<int>(entries.size());
        catalogue_.fillProgrammes(films ? Section::Films : Section::StreamTv, std::move(entries));
        showState(*content);
        if (films)
            emit filmsShown(rows);
        else
            emit channelsShown(rows);
    });
}

void AccountRows::showState(const ProviderContent& content) {
    // A read with no problem and a state shows the state text at the current time; otherwise the
    // problem is shown, with a note when the categories come from a saved copy.
    if (content.problem.isEmpty() && content.state) {
        setStatus(accountStateText(*content.state, QDateTime::currentSecsSinceEpoch()));
        return;
    }
    setStatus(content.fromSavedCopy ? content.problem + QStringLiteral("，正在显示保存的分类")
                                    : content.problem);
}

void AccountRows::setStatus(const QString& text) {
    // Kept, already passed through withoutPasswords, so lastStatus() returns what the label shows.
    lastStatus_ = withoutPasswords(text);
    if (units_.statusLabel) units_.statusLabel->setText(lastStatus_);
}

void AccountRows::contextMenu(const QPoint& pos) {
    QListWidget* box = units_.categoryList;
    const QListWidgetItem* item = box->itemAt(pos);
    // Only rows of ours get this menu.
    if (!owns(item)) return;
    // The key is read before exec, so the signal carries it even if the rows are rebuilt while the
    // menu is open.
    const QString key = accountOf(item);
    QMenu menu(box);
    QAction* remove = menu.addAction(QStringLiteral("删除服务商账号"));
    if (menu.exec(box->viewport()->mapToGlobal(pos)) == remove) emit removeAsked(key);
}

}  // namespace quorvi
