#pragma once
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QThreadPool>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/Section.h"
#include "sources/Channel.h"
#include "sources/ChannelLogos.h"
#include "sources/PlaylistFetch.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QWidget;

namespace quorvi {

class Catalogue;
class ChannelLists;
class Dialogs;
class ProgrammeList;
struct ListLoad;

// The user's channel lists in the stream section's category list: one row
// "★" + group per group of each list (one row "★" + the list's name when it
// has no groups), after the designed categories. Choosing a row writes the
// list's address into the address box; a double-click fills the stream
// section's programme list with the group's channels; "刷新" reads the list
// again from its address. The rows come before rows that other features keep
// last (the library's).
class ChannelListRows : public QObject {
    Q_OBJECT
  public:
    struct Units {
        QWidget* window = nullptr;
        QLineEdit* addressBox = nullptr;      // 地址编辑框
        QLineEdit* statusLabel = nullptr;     // 状态标签
        QListWidget* categoryList = nullptr;  // 流媒体地区列表框
    };

    ChannelListRows(const Units& units, ChannelLists& lists, Catalogue& catalogue, Dialogs& dialogs,
                    QObject* parent = nullptr);
    ~ChannelListRows() override;

    // Whether a category row is one of the channel lists' rows.
    static bool owns(const QListWidgetItem* item);
    // A row of ours chosen, double-clicked, or "刷新" while it is the
    // current one; false for a row that is not ours.
    bool choose(Section section, const QListWidgetItem* item);
    bool open(Section section, const QListWidgetItem* item);
    bool refresh(Section section, const QListWidgetItem* item);

    // "添加频道列表…": asks for an address or a file, then opens it as
    // openAddress does.
    void addFromUser();
    // An address the user opens (the command line, the desktop, the menu):
    // a local file is added as a list; an http/https address naming a media
    // file plays at once (streamChosen); any other is judged by its first
    // bytes, off the window's thread, and added as a list or played.
    void openAddress(const QUrl& address);
    // Reads `address`; a channel list is kept (when new), its first row
    // chosen and its channels listed. `notAList` is called instead when the
    // address read well but is not a channel list (a stream, a media file).
    void addAndShow(const QUrl& address, std::function<void()> notAList = {});
    // Another feature's word on an address that may be a provider's account
    // (get.php with a user and password): true when it takes the address,
    // and then calls `notAnAccount` when the address is to be read as a list.
    using AccountOpener = std::function<bool(const QUrl&, std::function<void()> notAnAccount)>;
    void setAccountOpener(AccountOpener opener) { accountOpener_ = std::move(opener); }
    // "设置节目指南…" on a row of ours: the list's own guides and offset.
    void setGuide(const QString& address);
    // "删除频道列表" on a row of ours, after a question.
    void remove(const QListWidgetItem* item);

    // The channels of the last fill from a channel list, by row of the
    // programme list (what it shows until another fill).
    const std::vector<Channel>& shownChannels() const { return shown_; }
    // The address of the list whose channels are shown.
    const QString& shownList() const { return shownList_; }
    // The sources of the channel shown in `row`, the row's own first, when
    // the list gives it more than one; empty otherwise.
    const std::vector<Channel>& sourcesOf(int row) const {
        static const std::vector<Channel> kNone;
        return row >= 0 && size_t(row) < sources_.size() ? sources_[size_t(row)] : kNone;
    }

    // "合并相同频道": whether the channels of the other kept lists join a
    // shown channel of the same id or name as its further sources (asked
    // at each fill; off when never set).
    void setMergeAcrossLists(std::function<bool()> on) { mergeAcrossLists_ = std::move(on); }

    // Status texts of the last list operation (also shown in the status label).
    QString lastStatus() const { return lastStatus_; }

  signals:
    // An address opened was a stream: the stream section plays it.
    void streamChosen(const QString& link);
    // The programme list was filled from a channel list.
    void channelsShown(int rows);
    // "刷新" of a list's row: the list is read again from its address.
    void listRefreshing(const QString& address);

  private:
    // Builds our rows of the category list again from the kept lists.
    void updateRows();
    void show(int list, const QString& group, const ListLoad* load);
    // The channels of `group` of the list read from `address`.
    void fill(const std::shared_ptr<const Playlist>& playlist, const QString& address,
              const QString& group, QString status);
    void showLogos(ProgrammeList& list, const QUrl& base);
    void setStatus(const QString& text);
    void contextMenu(const QPoint& pos);

    Units units_;
    AccountOpener accountOpener_;
    ChannelLists& lists_;
    Catalogue& catalogue_;
    Dialogs& dialogs_;
    QThreadPool converter_;
    quint64 fills_ = 0;
    QString lastStatus_;
    std::vector<Channel> shown_;
    QString shownList_;
    std::vector<std::vector<Channel>> sources_;
    std::function<bool()> mergeAcrossLists_;
    ChannelLogos logos_;
    QHash<QString, QSet<int>> waitingForLogos_;  // rows by logo address
};

}  // namespace quorvi
