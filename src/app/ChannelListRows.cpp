/*
 * Shows user-added channel lists as extra rows in the stream-TV section of the catalogue's
 * category list, and fills the stream programme list with a chosen list's channels. ChannelLists
 * holds and loads the lists, and rowRefs maps this provider's rows to (list, group) pairs. show
 * picks where the playlist comes from, and fill converts its channels on a background pool. The
 * counter fills_ works as a ticket: a fill, or a load started by show or addAndShow, whose ticket
 * is no longer current is dropped. Adding goes through a dialog and a fetch; removing goes through
 * a context menu and a confirmation.
 */
#include "app/ChannelListRows.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include "catalogue/Catalogue.h"
#include "catalogue/ProgrammeList.h"
#include "controls/MediaLinks.h"
#include "platform/BackgroundWork.h"
#include "platform/Dialogs.h"
#include "sources/ChannelLists.h"

namespace quorvi {

namespace {

// Prefix that marks each channel-list row's label in the category list.
const QString kStar = QStringLiteral("★");
// Title of the confirmation box shown when a list is removed.
const QString kBoxTitle = QStringLiteral("QUORVI网络电影电视");

// Options stored with each entry: the referrer and the user agent, each only when the channel sets
// it, otherwise an empty map.
QVariantMap loadOptionsFor(const Channel& c) {
    QVariantMap options;
    if (!c.referrer.isEmpty()) options.insert(QStringLiteral("referrer"), c.referrer);
    if (!c.userAgent.isEmpty()) options.insert(QStringLiteral("user-agent"), c.userAgent);
    return options;
}

}  // namespace

// Registers at the channel-lists order in the catalogue's added rows, and rebuilds those rows
// whenever the lists change.
ChannelListRows::ChannelListRows(const Units& units, ChannelLists& lists, Catalogue& catalogue,
                                 Dialogs& dialogs, QObject* parent)
    : QObject(parent), units_(units), lists_(lists), catalogue_(catalogue), dialogs_(dialogs) {
    // At most one conversion runs at a time.
    converter_.setMaxThreadCount(1);
    catalogue_.addedRows().add(CategoryRows::kChannelListsOrder, this);
    connect(&lists_, &ChannelLists::listsChanged, this,
            [this] { catalogue_.addedRows().update(); });
    // A custom context menu, so that a channel-list row can be removed from the category list.
    units_.categoryList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(units_.categoryList, &QWidget::customContextMenuRequested, this,
            &ChannelListRows::contextMenu);
}

// Waits for a running conversion to finish before the object goes.
ChannelListRows::~ChannelListRows() {
    converter_.waitForDone();
}

// One ref per row, in list order: a list without groups gives one row with an empty group,
// otherwise one row per group. E.g. list A without groups and list B with News and Sport give
// (0,''), (1,News), (1,Sport).
std::vector<ChannelListRows::RowRef> ChannelListRows::rowRefs() const {
    std::vector<RowRef> refs;
    for (int i = 0; i < lists_.lists().size(); ++i) {
        const ChannelListInfo& info = lists_.lists()[i];
        if (info.groups.isEmpty()) refs.push_back({i, QString()});
        for (const QString& g : info.groups) refs.push_back({i, g});
    }
    return refs;
}

// Rows appear only in the stream-TV section; the label is the star followed by the group, or the
// list's name when there is no group.
std::vector<CategoryRow> ChannelListRows::rows(Section section) const {
    std::vector<CategoryRow> out;
    if (section != Section::StreamTv) return out;
    for (const RowRef& r : rowRefs()) {
        const ChannelListInfo& info = lists_.lists()[r.list];
        out.push_back({kStar + (r.group.isEmpty() ? info.name : r.group), info.name});
    }
    return out;
}

// The row index counts only this provider's rows; it puts that list's address in the address box.
void ChannelListRows::choose(Section, int row) {
    const auto refs = rowRefs();
    if (row < 0 || row >= static_cast<int>(refs.size())) return;
    units_.addressBox->setText(lists_.lists()[refs[row].list].address);
}

// Opens the row's group, taking the playlist from memory or loading it.
void ChannelListRows::open(Section, int row) {
    const auto refs = rowRefs();
    if (row < 0 || row >= static_cast<int>(refs.size())) return;
    show(refs[row].list, refs[row].group, nullptr);
}

// Reloads the list shown last, which is found again by its address. Does nothing when no list was
// shown or that list has been removed.
void ChannelListRows::refresh(Section) {
    const int list = lists_.indexOf(shownAddress_);
    if (list < 0) return;
    setStatus(QStringLiteral("正在刷新频道列表…"));
    const QString group = shownGroup_;
    // The group is captured here, and the list is looked up again by the loaded address because
    // indexes can shift while the load runs.
    lists_.load(list, [this, group](const ListLoad& load) {
        show(lists_.indexOf(load.address), group, &load);
    });
}

// Shows a group of a list: from `load` when given, from this run's copy in
// memory, or read from the list's own loader.
void ChannelListRows::show(int list, const QString& group, const ListLoad* load) {
    // A negative index, such as a list that is no longer there, shows nothing.
    if (list < 0) return;
    // Remembered so that refresh and removeAt know which list is on show.
    shownAddress_ = lists_.lists()[list].address;
    shownGroup_ = group;
    // These rows now fill the stream section's programme list.
    catalogue_.addedRows().filledBy(Section::StreamTv, this);
    // This ticket only guards the load below; fill takes a ticket of its own.
    const quint64 ticket = ++fills_;
    if (load) {
        // A failed load only sets the status and leaves the programme list as it was.
        if (!load->playlist) {
            setStatus(load->problem);
            return;
        }
        // A list served from its saved copy keeps the problem text, followed by a note that the
        // copy is shown.
        const QString status = load->fromSavedCopy
                                   ? load->problem + QStringLiteral("，正在显示保存的副本")
                                   : QString();
        fill(load->playlist, group, status);
        return;
    }
    // The copy already in memory is used without loading again.
    if (auto playlist = lists_.playlist(list)) {
        fill(playlist, group, {});
        return;
    }
    setStatus(QStringLiteral("正在载入频道列表…"));
    lists_.load(list, [this, ticket, group](const ListLoad& l) {
        if (ticket != fills_) return;  // another row was opened meanwhile
        show(lists_.indexOf(l.address), group, &l);
    });
}

// Filters and converts on the converter pool. On the GUI side the result fills the stream
// programme list only if no later fill or show started meanwhile.
void ChannelListRows::fill(const std::shared_ptr<const Playlist>& playlist, const QString& group,
                           QString status) {
    const quint64 ticket = ++fills_;
    struct Made {
        std::shared_ptr<std::vector<CatalogueEntry>> entries;
        std::shared_ptr<std::vector<QVariantMap>> options;
        int playable = 0;
    };
    runInBackground(
        converter_, this,
        [playlist, group] {
            Made made{std::make_shared<std::vector<CatalogueEntry>>(),
                      std::make_shared<std::vector<QVariantMap>>(), 0};
            // With at most one group, and that group is the one asked for, every channel is taken
            // and the vectors are reserved up front. Otherwise channels are filtered by group and
            // nothing is reserved.
            const bool all = playlist->groups.size() <= 1 && playlist->groups.value(0) == group;
            made.entries->reserve(all ? playlist->channels.size() : 0);
            made.options->reserve(all ? playlist->channels.size() : 0);
            for (const Channel& c : playlist->channels) {
                if (!all && c.group != group) continue;
                made.entries->push_back({c.name, c.link});
                made.options->push_back(loadOptionsFor(c));
                // Only channels with network media links count as playable; the count decides the
                // status text only.
                if (isNetworkMediaLink(c.link)) ++made.playable;
            }
            return made;
        },
        [this, ticket, status](const Made& made) {
            if (ticket != fills_) return;
            // The count is read before the entries are moved into the list.
            const int rows = static_cast<int>(made.entries->size());
            catalogue_.programmeList(Section::StreamTv)
                .fill(std::move(*made.entries), std::move(*made.options));
            // A status handed in, such as the saved-copy note, wins; next comes the
            // no-playable-channels text, then the channel count.
            if (!status.isEmpty())
                setStatus(status);
            else if (made.playable == 0)
                setStatus(QStringLiteral("频道列表里没有可播放的频道"));
            else
                setStatus(QStringLiteral("频道列表：%1 个频道").arg(rows));
            // Listeners such as the guide's now-playing column react to each fill.
            emit channelsShown(rows);
        });
}

// The text is kept even when there is no status label.
void ChannelListRows::setStatus(const QString& text) {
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
    const auto text = dialogs_.inputOrFile(units_.window, request, file);
    if (!text) return;
    // An empty result means the text was neither an http/https address nor a local file.
    const QUrl address = playlistAddressFromInput(*text);
    if (address.isEmpty()) {
        setStatus(QStringLiteral("只能打开 http/https 地址或本地文件"));
        return;
    }
    addAndShow(address);
}

// When `notAList` is given and the fetched playlist is a single stream, it is called and nothing
// is added.
void ChannelListRows::addAndShow(const QUrl& address, std::function<void()> notAList) {
    setStatus(QStringLiteral("正在载入频道列表…"));
    // A later add or show makes this fetch's answer void.
    const quint64 ticket = ++fills_;
    lists_.fetch(address, [this, ticket, notAList](const ListLoad& load) {
        if (ticket != fills_) return;
        if (!load.playlist) {
            setStatus(load.problem);
            return;
        }
        if (load.playlist->kind == PlaylistKind::Stream && notAList) {
            notAList();
            return;
        }
        const int list = lists_.add(load);
        const auto refs = rowRefs();
        // The new list's first row is this provider's first position plus the rows of all the
        // lists before it. E.g. a first position of 10, with list 0 having two groups, puts list 1
        // at 12.
        int first = catalogue_.addedRows().firstPosition(Section::StreamTv, this);
        for (const RowRef& r : refs) {
            if (r.list == list) break;
            ++first;
        }
        if (first >= 0) {
            units_.categoryList->setCurrentRow(first);
            units_.categoryList->scrollToItem(units_.categoryList->item(first));
        }
        // Shows the new list's first group from the load just fetched, without loading again.
        for (const RowRef& r : refs)
            if (r.list == list) {
                show(list, r.group, &load);
                break;
            }
    });
}

// `position` is a row of the whole category list and is made relative to this provider's first
// row.
void ChannelListRows::removeAt(int position) {
    const int first = catalogue_.addedRows().firstPosition(Section::StreamTv, this);
    const auto refs = rowRefs();
    const int row = position - first;
    if (first < 0 || row < 0 || row >= static_cast<int>(refs.size())) return;
    const int list = refs[row].list;
    const QString name = lists_.lists()[list].name;
    MessageBoxRequest question;
    question.title = kBoxTitle;
    question.text = QStringLiteral("确定删除频道列表“%1”吗？").arg(name);
    question.buttons = MsgButtons::YesNo;
    question.icon = MsgIcon::Question;
    if (dialogs_.message(units_.window, question) != MsgResult::Yes) return;
    // Clears the shown address when that list is removed, so a later refresh finds nothing to
    // reload.
    if (lists_.lists()[list].address == shownAddress_) shownAddress_.clear();
    lists_.remove(list);
    setStatus(QStringLiteral("已删除频道列表：%1").arg(name));
}

void ChannelListRows::contextMenu(const QPoint& pos) {
    QListWidget* box = units_.categoryList;
    // No item under the cursor gives -1, which falls outside this provider's range.
    const int position = box->row(box->itemAt(pos));
    const int first = catalogue_.addedRows().firstPosition(Section::StreamTv, this);
    // The menu appears only over channel-list rows.
    if (first < 0 || position < first || position >= first + static_cast<int>(rowRefs().size()))
        return;
    QMenu menu(box);
    QAction* remove = menu.addAction(QStringLiteral("删除频道列表"));
    if (menu.exec(box->viewport()->mapToGlobal(pos)) == remove) removeAt(position);
}

}  // namespace quorvi
