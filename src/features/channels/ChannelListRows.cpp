/*
 * Shows each kept channel list as "★" rows in the stream category list, one row per group, or one
 * row of the list's name when it has no groups, and fills the stream programme list from the
 * chosen list and group. Opening a row goes through show, which takes a fresh load, this run's
 * playlist in memory, or a new load, and then through fill, which builds the rows on a one-thread
 * pool and applies them when it returns. Typed or passed addresses go through openAddress, which
 * tells local files, media links, provider-account addresses and probed addresses apart. show,
 * fill, openAddress and addAndShow all take tickets from fills_, so only the latest request's
 * answer acts.
 */
#include "features/channels/ChannelListRows.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QTreeView>
#include <algorithm>

#include "catalogue/Catalogue.h"
#include "catalogue/ProgrammeList.h"
#include "catalogue/ProgrammeListModel.h"
#include "controls/MediaLinks.h"
#include "features/channels/GuideSettingDialog.h"
#include "library/LibraryRows.h"
#include "platform/BackgroundWork.h"
#include "platform/Dialogs.h"
#include "platform/ui/PlainText.h"
#include "sources/AddressAnswer.h"
#include "sources/ChannelLists.h"
#include "sources/ChannelLoadOptions.h"
#include "sources/ChannelSources.h"
#include "sources/M3uParser.h"
#include "sources/PlaylistFetch.h"

namespace quorvi {

namespace {

// A kept list's address as a URL: a local list is kept by its path.
QUrl listAddress(const QString& address) {
    const QUrl url(address);
    return url.scheme().isEmpty() ? QUrl::fromLocalFile(address) : url;
}

const QString kStar = QStringLiteral("★");
// Our rows carry their list's address and their group.
constexpr int kListRole = Qt::UserRole + 0x434c;
// The group role comes right after the list role. owns tests only the list role, so the single row
// of an ungrouped list, whose group is empty, still counts as ours.
constexpr int kGroupRole = kListRole + 1;
const QString kBoxTitle = QStringLiteral("QUORVI网络电影电视");

}  // namespace

ChannelListRows::ChannelListRows(const Units& units, ChannelLists& lists, Catalogue& catalogue,
                                 Dialogs& dialogs, QObject* parent)
    : QObject(parent), units_(units), lists_(lists), catalogue_(catalogue), dialogs_(dialogs) {
    // At most one conversion runs at a time.
    converter_.setMaxThreadCount(1);
    catalogue_.addRowChooser(
        [this](Section s, const QListWidgetItem* item) { return choose(s, item); });
    catalogue_.addRowFiller(
        [this](Section s, const QListWidgetItem* item, Catalogue::RowAction action) {
            return action == Catalogue::RowAction::Open ? open(s, item) : refresh(s, item);
        });
    connect(&lists_, &ChannelLists::listsChanged, this, &ChannelListRows::updateRows);
    // An arriving logo repaints only the rows that asked for that address. take() removes the
    // waiting set, so a later arrival of the same address repaints nothing.
    connect(&logos_, &ChannelLogos::arrived, this, [this](const QString& address) {
        ProgrammeListModel& model = catalogue_.programmeList(Section::StreamTv).model();
        for (const int row : waitingForLogos_.take(address)) model.pictureChanged(row);
    });
    updateRows();
    units_.categoryList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(units_.categoryList, &QWidget::customContextMenuRequested, this,
            &ChannelListRows::contextMenu);
}

ChannelListRows::~ChannelListRows() {
    // Blocks until the pool's work has finished, before the object's members are destroyed.
    converter_.waitForDone();
}

bool ChannelListRows::owns(const QListWidgetItem* item) {
    return item && !item->data(kListRole).toString().isEmpty();
}

void ChannelListRows::updateRows() {
    QListWidget* box = units_.categoryList;
    // Rebuilding is no choice of the user's: no selection change is reported.
    const QSignalBlocker quiet(box);
    const QListWidgetItem* current = box->currentItem();
    const bool wasOurs = owns(current);
    const QString currentList = wasOurs ? current->data(kListRole).toString() : QString();
    const QString currentGroup = wasOurs ? current->data(kGroupRole).toString() : QString();
    // The backward loop leaves first at the lowest index of a removed row, so the rebuilt rows
    // keep their place among the others.
    int first = -1;
    for (int i = box->count() - 1; i >= 0; --i)
        if (owns(box->item(i))) {
            delete box->takeItem(i);
            first = i;
        }
    // Our rows follow the designed categories and come before the rows other
    // features keep last, which move behind anything inserted.
    int at = first;
    if (at < 0) {
        at = box->count();
        while (at > 0 && LibraryRows::kind(box->item(at - 1)) != LibraryRow::None) --at;
    }
    QListWidgetItem* reselect = nullptr;
    for (const ChannelListInfo& info : lists_.lists()) {
        // Example: groups {"News","Sport"} give "★News" and "★Sport", both with the list's name as
        // tooltip. No groups give one "★" + name row whose group is empty.
        const QStringList groups = info.groups.isEmpty() ? QStringList{QString()} : info.groups;
        for (const QString& g : groups) {
            auto* item = new QListWidgetItem(kStar + (g.isEmpty() ? info.name : g));
            item->setToolTip(plain::tip(info.name));
            item->setData(kListRole, info.address);
            item->setData(kGroupRole, g);
            box->insertItem(at++, item);
            // The earlier current row is found again by address and group; when it is gone, no row
            // is reselected.
            if (wasOurs && !reselect && info.address == currentList && g == currentGroup)
                reselect = item;
        }
    }
    if (reselect) box->setCurrentItem(reselect);
}

bool ChannelListRows::choose(Section, const QListWidgetItem* item) {
    if (!owns(item)) return false;
    // Choosing a row only puts its list's address in the address box.
    units_.addressBox->setText(item->data(kListRole).toString());
    return true;
}

bool ChannelListRows::open(Section, const QListWidgetItem* item) {
    if (!owns(item)) return false;
    // indexOf gives -1 for a list that is gone, and show ignores that.
    show(lists_.indexOf(item->data(kListRole).toString()), item->data(kGroupRole).toString(),
         nullptr);
    return true;
}

bool ChannelListRows::refresh(Section, const QListWidgetItem* item) {
    if (!owns(item)) return false;
    const int list = lists_.indexOf(item->data(kListRole).toString());
    // The row is still claimed even when its list is gone.
    if (list < 0) return true;
    setStatus(QStringLiteral("正在刷新频道列表…"));
    emit listRefreshing(lists_.lists()[list].address);
    const QString group = item->data(kGroupRole).toString();
    // A refresh always loads anew. The answer finds the list again by address because its index
    // may have shifted.
    lists_.load(list, [this, group](const ListLoad& load) {
        show(lists_.indexOf(load.address), group, &load);
    });
    return true;
}

// Shows a group of a list: from `load` when given, from this run's copy in
// memory, or read from the list's own loader.
void ChannelListRows::show(int list, const QString& group, const ListLoad* load) {
    if (list < 0) return;
    // The ticket is taken before the branches; only the load path checks it, but taking it still
    // makes older pending answers stale.
    const quint64 ticket = ++fills_;
    if (load) {
        if (!load->playlist) {
            setStatus(load->problem);
            return;
        }
        // A load served from the saved copy keeps its problem text plus a note. A fresh load
        // passes an empty status, so fill writes the channel count.
        const QString status = load->fromSavedCopy
                                   ? load->problem + QStringLiteral("，正在显示保存的副本")
                                   : QString();
        fill(load->playlist, lists_.lists()[list].address, group, status);
        return;
    }
    // This run's copy in memory avoids reading the list again.
    if (auto playlist = lists_.playlist(list)) {
        fill(playlist, lists_.lists()[list].address, group, {});
        return;
    }
    setStatus(QStringLiteral("正在载入频道列表…"));
    lists_.load(list, [this, ticket, group](const ListLoad& l) {
        if (ticket != fills_) return;  // another row was opened meanwhile
        show(lists_.indexOf(l.address), group, &l);
    });
}

void ChannelListRows::fill(const std::shared_ptr<const Playlist>& playlist, const QString& address,
                           const QString& group, QString status) {
    // fill takes its own ticket, so its background result is dropped if any other request starts
    // after it.
    const quint64 ticket = ++fills_;
    // The vectors sit behind shared_ptrs so that the completion, which receives Made as const, can
    // still move their contents out.
    struct Made {
        std::shared_ptr<std::vector<CatalogueEntry>> entries;
        std::shared_ptr<std::vector<QVariantMap>> options;
        std::shared_ptr<std::vector<Channel>> channels;
        std::shared_ptr<std::vector<std::vector<Channel>>> sources;
        std::vector<QString> tips;
        int playable = 0;
    };
    // The other kept lists, as read this run or from their saved copies.
    struct OtherList {
        std::shared_ptr<const Playlist> playlist;
        QString copy;
        QUrl address;
    };
    std::vector<OtherList> others;
    // Merging is asked for through a callback each time fill runs. Without the callback, or when
    // it returns false, others stays empty. The shown list is skipped by its address.
    if (mergeAcrossLists_ && mergeAcrossLists_())
        for (int i = 0; i < lists_.lists().size(); ++i)
            if (lists_.lists()[i].address != address)
                others.push_back(
                    {lists_.playlist(i), lists_.savedCopyPath(i), QUrl(lists_.lists()[i].address)});
    // The work lambda captures only copies and shared pointers, not members, because it runs on
    // the pool's thread.
    runInBackground(
        converter_, this,
        [playlist, address, group, others = std::move(others)] {
            Made made{std::make_shared<std::vector<CatalogueEntry>>(),
                      std::make_shared<std::vector<QVariantMap>>(),
                      std::make_shared<std::vector<Channel>>(),
                      std::make_shared<std::vector<std::vector<Channel>>>(),
                      {},
                      0};
            // The whole playlist is used when it has at most one group and that group is the one
            // asked for. Example: no groups and an empty group, since value(0) gives an empty
            // string, or groups {"News"} asked as "News". Otherwise the channels of that group are
            // copied.
            const bool all = playlist->groups.size() <= 1 && playlist->groups.value(0) == group;
            std::vector<Channel> picked;
            if (!all)
                for (const Channel& c : playlist->channels)
                    if (c.group == group) picked.push_back(c);
            const std::vector<Channel>& entries = all ? playlist->channels : picked;
            // Entries that are one channel show once, in the row of the first.
            const std::vector<ChannelSourceIndices> channels = channelSources(entries);
            made.entries->reserve(channels.size());
            made.options->reserve(channels.size());
            made.channels->reserve(channels.size());
            // sources and tips are resized rather than reserved, because they are written by row
            // index.
            made.sources->resize(channels.size());
            made.tips.resize(channels.size());
            std::vector<std::vector<Channel>>& sources = *made.sources;
            // Each row's sources are all the entries grouped into it; the first index is the
            // channel the row shows.
            for (size_t row = 0; row < channels.size(); ++row)
                for (const qsizetype i : channels[row]) sources[row].push_back(entries[size_t(i)]);
            // The same channels in the other lists are further sources.
            for (const OtherList& other : others) {
                std::shared_ptr<const Playlist> read = other.playlist;
                if (!read) {
                    QFile copy(other.copy);
                    // A saved copy that cannot be opened or is over kMaxPlaylistBytes is skipped;
                    // the other lists still join.
                    if (!copy.open(QIODevice::ReadOnly) || copy.size() > kMaxPlaylistBytes)
                        continue;
                    // A list not read this run is parsed from its saved copy, with its own address
                    // as base.
                    read = std::make_shared<Playlist>(parseM3u(copy.readAll(), other.address));
                }
                // Matching channels of the other list join the rows' sources; what counts as a
                // match is decided by joinSourcesOfOtherLists.
                joinSourcesOfOtherLists(sources, read->channels);
            }
            for (size_t row = 0; row < channels.size(); ++row) {
                Channel c = entries[size_t(channels[row].front())];
                // Example: a row with 3 sources shows channelShownName and the tip "(3 条线路)". A
                // row with one source keeps its name, and its source list is emptied, so no
                // alternatives are stored for it.
                if (sources[row].size() > 1) {
                    c.name = channelShownName(c);
                    made.tips[row] = QStringLiteral("(%1 条线路)").arg(sources[row].size());
                } else {
                    sources[row].clear();
                }
                made.entries->push_back({c.name, c.link, address});
                made.options->push_back(loadOptionsFor(c));
                // playable counts rows whose link isOwnListLink accepts; zero leads to the
                // "没有可播放的频道" status.
                if (isOwnListLink(c.link)) ++made.playable;
                made.channels->push_back(std::move(c));
            }
            return made;
        },
        [this, ticket, status, address, base = listAddress(address)](const Made& made) {
            // A result whose ticket is no longer the latest is dropped without touching the list.
            if (ticket != fills_) return;
            const int rows = static_cast<int>(made.entries->size());
            catalogue_.fillProgrammes(Section::StreamTv, std::move(*made.entries),
                                      std::move(*made.options));
            ProgrammeList& list = catalogue_.programmeList(Section::StreamTv);
            list.model().setRowTips(std::move(made.tips));
            // shown_, shownList_ and sources_ follow the same row numbers as the programme list,
            // and the logo callback reads shown_.
            shown_ = std::move(*made.channels);
            shownList_ = address;
            sources_ = std::move(*made.sources);
            // base is the list's own URL; logo addresses are resolved against it.
            showLogos(list, base);
            // Order of status: the saved-copy note first, then no playable channels, then the
            // count.
            if (!status.isEmpty())
                setStatus(status);
            else if (made.playable == 0)
                setStatus(QStringLiteral("频道列表里没有可播放的频道"));
            else
                setStatus(QStringLiteral("频道列表：%1 个频道").arg(rows));
            emit channelsShown(rows);
        });
}

// Each row asks for its channel's logo when it is shown; a logo that
// arrives later is shown by the rows that asked for it.
void ChannelListRows::showLogos(ProgrammeList& list, const QUrl& base) {
    // Waiting rows from the previous fill refer to old row numbers, so they are dropped.
    waitingForLogos_.clear();
    // A little lower than the text: the rows keep their height.
    const int height = std::max(8, list.view()->fontMetrics().height() - 2);
    list.model().setRowPictures([this, base, height](int row) {
        // Rows outside shown_ get no picture.
        if (row < 0 || size_t(row) >= shown_.size()) return QImage();
        const QString address = ChannelLogos::address(shown_[size_t(row)].tvgLogo, base);
        const QImage logo = logos_.logo(address, height);
        // A null logo with a non-empty address has not arrived yet, so the row waits for it. An
        // empty address never waits.
        if (logo.isNull() && !address.isEmpty()) waitingForLogos_[address].insert(row);
        return logo;
    });
}

void ChannelListRows::setStatus(const QString& text) {
    // Kept in lastStatus_ as well as shown; the label is optional.
    lastStatus_ = text;
    if (units_.statusLabel) units_.statusLabel->setText(text);
}

void ChannelListRows::addFromUser() {
    InputBoxRequest request;
    request.title = QStringLiteral("QUORVI网络电影电视-添加频道列表");
    request.prompt =
        QStringLiteral("请输入频道列表的地址（http/https），\r\n或用“浏览…”选择本地 .m3u 文件");
    request.initialText = QStringLiteral("http://");
    FileDialogRequest file;
    file.title = QStringLiteral("选择频道列表");
    file.filter = QStringLiteral("频道列表(*.m3u;*.m3u8)|*.m3u;*.m3u8|所有文件(*.*)|*.*");
    // Gives nothing when cancelled; otherwise the typed text or the path of the browsed file.
    const auto text = dialogs_.inputOrFile(units_.window, request, file);
    if (!text) return;
    // An empty URL means the text was neither an http/https address nor a local file.
    const QUrl address = playlistAddressFromInput(*text);
    if (address.isEmpty()) {
        setStatus(QStringLiteral("只能打开 http/https 地址或本地文件"));
        return;
    }
    openAddress(address);
}

void ChannelListRows::openAddress(const QUrl& address) {
    // play emits the address as text through streamChosen.
    const auto play = [this, link = address.toString()] { emit streamChosen(link); };
    // Local files are added as lists straight away, without probing.
    if (address.isLocalFile()) {
        addAndShow(address);
        return;
    }
    // An address with a media extension is played, not added.
    if (hasMediaExtension(address)) {
        play();
        return;
    }
    if (isProviderAccountAddress(address)) {
        // A provider's account address: kept as an account when the server's
        // player API answers for it, else read as the list it also gives.
        QPointer<ChannelListRows> guard(this);
        // asList adds the address as a list, and when the fetched list turns out to be a stream it
        // calls play instead. The guard covers an opener answering after this object is gone.
        const auto asList = [this, guard, address, play] {
            if (guard) addAndShow(address, play);
        };
        // When the opener takes the address it returns true and runs asList itself if no player
        // API answers; without an opener, or on false, the address is read as a list at once.
        if (accountOpener_ && accountOpener_(address, asList)) return;
        asList();
        return;
    }
    setStatus(QStringLiteral("正在打开地址…"));
    // The probe answer is dropped if any other request starts after it.
    const quint64 ticket = ++fills_;
    lists_.probe(address, [this, ticket, address, play](const AddressAnswer& answer) {
        if (ticket != fills_) return;  // the user went on meanwhile
        switch (answer.kind) {
            case AddressKind::ChannelList:
                addAndShow(address, play);
                return;
            case AddressKind::Stream:
                // A stream answer clears the status and plays the address.
                setStatus({});
                play();
                return;
            case AddressKind::NotAList:
                setStatus(answer.problem);
                return;
        }
    });
}

void ChannelListRows::addAndShow(const QUrl& address, std::function<void()> notAList) {
    setStatus(QStringLiteral("正在载入频道列表…"));
    const quint64 ticket = ++fills_;
    lists_.fetch(address, [this, ticket, notAList](const ListLoad& load) {
        // A stale fetch answer is dropped.
        if (ticket != fills_) return;
        if (!load.playlist) {
            setStatus(load.problem);
            return;
        }
        // A fetched stream goes to notAList when one is given; without one it is added as a list.
        if (load.playlist->kind == PlaylistKind::Stream && notAList) {
            notAList();
            return;
        }
        // The kept address is read back from lists_, because the rows carry that address.
        const int list = lists_.add(load);
        const QString address = lists_.lists()[list].address;
        QListWidget* box = units_.categoryList;
        // Only the first row of the kept list is selected and shown; if no row carries it, nothing
        // is selected.
        for (int i = 0; i < box->count(); ++i) {
            QListWidgetItem* item = box->item(i);
            if (!owns(item) || item->data(kListRole).toString() != address) continue;
            box->setCurrentItem(item);
            box->scrollToItem(item);
            // Passing the load reuses the fetched playlist instead of reading it again.
            show(list, item->data(kGroupRole).toString(), &load);
            break;
        }
    });
}

void ChannelListRows::remove(const QListWidgetItem* item) {
    if (!owns(item)) return;
    const int list = lists_.indexOf(item->data(kListRole).toString());
    if (list < 0) return;
    // The name is copied before removal for the status text.
    const QString name = lists_.lists()[list].name;
    MessageBoxRequest question;
    question.title = kBoxTitle;
    question.text = QStringLiteral("确定删除频道列表“%1”吗？").arg(name);
    question.buttons = MsgButtons::YesNo;
    question.icon = MsgIcon::Question;
    // Any answer but Yes keeps the list.
    if (dialogs_.message(units_.window, question) != MsgResult::Yes) return;
    lists_.remove(list);
    setStatus(QStringLiteral("已删除频道列表：%1").arg(name));
}

void ChannelListRows::contextMenu(const QPoint& pos) {
    QListWidget* box = units_.categoryList;
    QListWidgetItem* item = box->itemAt(pos);
    if (!owns(item)) return;
    QMenu menu(box);
    QAction* guide = menu.addAction(QStringLiteral("设置节目指南…"));
    QAction* remove = menu.addAction(QStringLiteral("删除频道列表"));
    // The row may be gone when the menu closes (the lists changed meanwhile).
    const QString address = item->data(kListRole).toString();
    QAction* chosen = menu.exec(box->viewport()->mapToGlobal(pos));
    if (chosen == guide) {
        setGuide(address);
        return;
    }
    if (chosen != remove) return;
    // The row is found again by address after the menu closes; if there is none, nothing is
    // removed.
    for (int i = 0; i < box->count(); ++i)
        if (owns(box->item(i)) && box->item(i)->data(kListRole).toString() == address) {
            // this-> is needed because the local QAction named remove hides the member function.
            this->remove(box->item(i));
            return;
        }
}

}  // namespace quorvi

namespace quorvi {

// An address that is no longer kept does nothing.
void ChannelListRows::setGuide(const QString& address) {
    const int list = lists_.indexOf(address);
    if (list < 0) return;
    const ChannelListInfo info = lists_.lists()[list];
    const auto playlist = lists_.playlist(list);
    // The dialog gets the list's name, the guide addresses from the playlist when it is in memory
    // (otherwise none), and the list's current setting.
    GuideSettingDialog dialog(info.name, playlist ? playlist->guideAddresses : QStringList{},
                              {info.guideAddresses, info.guideOffsetHours}, dialogs_,
                              units_.window);
    dialogs_.runWindow(dialog);
    if (dialog.result() != QDialog::Accepted) return;
    const int now = lists_.indexOf(address);  // the lists may have changed meanwhile
    if (now < 0) return;
    // The new setting is written at the index found again after the dialog closed.
    lists_.setGuide(now, dialog.setting().addresses, dialog.setting().offsetHours);
    // An empty address list means the guide setting was cleared.
    setStatus(dialog.setting().addresses.isEmpty()
                  ? QStringLiteral("已清除频道列表“%1”的节目指南设置").arg(info.name)
                  : QStringLiteral("已设置频道列表“%1”的节目指南").arg(info.name));
}

}  // namespace quorvi
