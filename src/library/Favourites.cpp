/*
 * Manages each section's favourites in LibraryStore from the context menus of three programme
 * lists. A right click builds a fresh menu: entries from other features first, then add or remove
 * for the row's link, then export and import. Toggling and importing write to the store. Each
 * shows its outcome on the strip notice, or a warning dialog when import or export fails. They
 * emit changed(section) only after the store reports success.
 */
#include "library/Favourites.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSaveFile>
#include <QTreeView>
#include <functional>

#include "controls/MediaLinks.h"
#include "library/M3uFile.h"
#include "library/StripNotice.h"
#include "platform/Dialogs.h"

namespace quorvi {

namespace {

// Title of every warning dialog this class shows.
const QString kTitle = QStringLiteral("QUORVI提醒：");

// Shared by export and import; only the dialog title differs between them.
FileDialogRequest m3uRequest(const QString& title) {
    FileDialogRequest r;
    r.title = title;
    r.filter = QStringLiteral("M3U 播放列表|*.m3u;*.m3u8|所有文件|*.*");
    r.defaultExtension = QStringLiteral("m3u");
    return r;
}

}  // namespace

Favourites::Favourites(LibraryStore& store, Dialogs& dialogs, QWidget* window,
                       std::array<QTreeView*, 3> lists, StripNotice& notice, QObject* parent)
    : QObject(parent),
      store_(store),
      dialogs_(dialogs),
      window_(window),
      lists_(lists),
      notice_(notice) {
    // The section index is captured by value, so each view's menu acts on its own section.
    for (int s = 0; s < 3; ++s) {
        QTreeView* view = lists_[size_t(s)];
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, s](const QPoint& pos) { popUp(s, pos); });
    }
}

// A section outside 0–2 or a row outside the model gives an empty entry, as for row -1 below the
// rows. The kPlayLinkRole data, when present, takes precedence over the link column's shown text.
LibraryEntry Favourites::entryAt(int section, int row) const {
    if (section < 0 || section > 2) return {};
    const QTreeView* view = lists_[size_t(section)];
    const QAbstractItemModel* model = view->model();
    if (!model || row < 0 || row >= model->rowCount()) return {};
    const QModelIndex link = model->index(row, 2);
    const QVariant given = link.data(kPlayLinkRole);
    return {model->index(row, 1).data().toString(),
            given.isValid() ? given.toString() : link.data().toString(),
            link.data(kLoadOptionsRole).toMap(), link.data(kChannelListRole).toString()};
}

QMenu* Favourites::menuFor(int section, int row) {
    // The menu is parented to the window and deletes itself when closed, so callers of popup need
    // not free it.
    auto* menu = new QMenu(window_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const LibraryEntry entry = entryAt(section, row);
    auto item = [this, menu](const QString& text, std::function<void()> action) {
        connect(menu->addAction(text), &QAction::triggered, this, std::move(action));
    };
    // Registered entries run for every request, including row -1, and decide for themselves what
    // to add.
    for (const MenuEntries& entries : entries_) entries(menu, section, row);
    // The add-or-remove item appears only for a row with a link. Its label reflects the store at
    // the moment the menu is built.
    if (!entry.link.isEmpty()) {
        const bool kept = store_.isFavourite(section, entry.link);
        item(kept ? QStringLiteral("移出收藏") : QStringLiteral("加入收藏"),
             [this, section, entry] { toggle(section, entry); });
        menu->addSeparator();
    }
    // Export and import are offered even below the rows.
    item(QStringLiteral("导出收藏"), [this, section] { exportFile(section); });
    item(QStringLiteral("导入收藏"), [this, section] { importFile(section); });
    return menu;
}

void Favourites::popUp(int section, const QPoint& pos) {
    QTreeView* view = lists_[size_t(section)];
    const QModelIndex index = view->indexAt(pos);
    // A click below the last row gives an invalid index and thus row -1.
    QMenu* menu = menuFor(section, index.isValid() ? index.row() : -1);
    // The position arrives in viewport coordinates, so it is mapped from the viewport and not from
    // the view.
    menu->popup(view->viewport()->mapToGlobal(pos));
}

void Favourites::tell(const QString& text) {
    notice_.show(text);
}

void Favourites::toggle(int section, const LibraryEntry& entry) {
    if (section < 0 || section > 2 || entry.link.isEmpty()) return;
    bool ok;
    QString done;
    // The store is consulted again at trigger time rather than relying on the menu's label, so a
    // change made in between still toggles correctly.
    if (store_.isFavourite(section, entry.link)) {
        ok = store_.removeFavourite(section, entry.link);
        done = QStringLiteral("已移出收藏：") + entry.name;
    } else {
        ok = store_.addFavourite(section, entry);
        done = QStringLiteral("已加入收藏：") + entry.name;
    }
    tell(ok ? done : QStringLiteral("收藏没有保存，请重试"));
    // On a failed save the user only sees the retry notice, and no change is signalled.
    if (ok) emit changed(section);
}

void Favourites::exportFile(int section) {
    // The entries are read before the dialog opens, and the final count is the size of this list.
    const std::vector<LibraryEntry> entries = store_.favourites(section);
    FileDialogRequest request = m3uRequest(QStringLiteral("导出收藏"));
    request.fileName = QStringLiteral("我的收藏.m3u");
    const auto chosen = dialogs_.saveFile(window_, request);
    if (!chosen || chosen->path.isEmpty()) return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves any existing file as it was.
    QSaveFile file(chosen->path);
    // The checks short-circuit in order, so errorString describes whichever step failed first.
    if (!file.open(QIODevice::WriteOnly) || file.write(writeM3u(entries)) < 0 || !file.commit()) {
        dialogs_.message(window_, {kTitle,
                                   QStringLiteral("收藏没有导出：\r\n") + chosen->path +
                                       QStringLiteral("\r\n") + file.errorString(),
                                   MsgButtons::Ok, MsgIcon::Warning, false});
        return;
    }
    tell(QStringLiteral("已导出 %1 个收藏").arg(entries.size()));
}

void Favourites::importFile(int section) {
    const auto chosen = dialogs_.openFile(window_, m3uRequest(QStringLiteral("导入收藏")));
    if (!chosen || chosen->path.isEmpty()) return;
    QFile file(chosen->path);
    QString problem;
    // An unreadable file or one above 4 MiB is refused before anything is read.
    if (!file.open(QIODevice::ReadOnly))
        problem = file.errorString();
    else if (file.size() > kLargestImport)
        problem = QStringLiteral("文件太大，不像是播放列表。");
    if (!problem.isEmpty()) {
        dialogs_.message(window_, {kTitle,
                                   QStringLiteral("收藏没有导入：\r\n") + chosen->path +
                                       QStringLiteral("\r\n") + problem,
                                   MsgButtons::Ok, MsgIcon::Warning, false});
        return;
    }
    // At most kLargestImport bytes are read, even if the file grew after the size check, and
    // readM3u is limited to kMostImported entries.
    const M3uContents contents = readM3u(file.read(kLargestImport), kMostImported);
    // When the store fails, nothing is reported as imported and no change is signalled.
    if (!store_.addFavourites(section, contents.entries)) {
        dialogs_.message(window_, {kTitle, QStringLiteral("收藏没有保存，请重试。"), MsgButtons::Ok,
                                   MsgIcon::Warning, false});
        return;
    }
    // The count is that of the parsed entries handed to the store. Refused entries are mentioned
    // only when there are some.
    QString text = QStringLiteral("已导入 %1 个收藏").arg(contents.entries.size());
    if (contents.refused > 0)
        text += QStringLiteral("，%1 个不是网络节目地址，未导入").arg(contents.refused);
    tell(text);
    emit changed(section);
}

}  // namespace quorvi
