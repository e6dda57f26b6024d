/*
 * Searches the guide file for the typed words and lists what it finds. Each edit restarts a 400 ms
 * single-shot pause, and its timeout or Enter calls `search`, which numbers the search, runs the
 * store's search for up to 200 results on a one-thread pool and names each result's channel from
 * the user's lists. The answer is kept only while its number is the latest, and `showResults`
 * rebuilds the tree from `found_` and `channels_`, which stay aligned by index. Choosing a row
 * shows that programme's description below.
 */
#include "features/guide/ProgrammeSearchWindow.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "guide/GuideImport.h"
#include "platform/BackgroundWork.h"
#include "platform/Clock.h"
#include "platform/ui/PlainText.h"

namespace quorvi {

namespace {

// Most results one search asks of the store.
constexpr int kMaxResults = 200;

// Relative to the clock's date: with today D, a start on D+1 shows 明天 and one on D+3 shows its
// month and day.
QString dayText(const QDate& day, const QDate& today) {
    if (day == today) return QStringLiteral("今天");
    if (day == today.addDays(1)) return QStringLiteral("明天");
    if (day == today.addDays(-1)) return QStringLiteral("昨天");
    return day.toString(QStringLiteral("MM-dd"));
}

// A guide key without its kind ("id:" / "name:").
QString bareKey(const QString& key) {
    // Only the first colon splits, so "id:a:b" gives "a:b"; a key with no colon stays whole.
    const qsizetype colon = key.indexOf(u':');
    return colon < 0 ? key : key.mid(colon + 1);
}

}  // namespace

ProgrammeSearchWindow::ProgrammeSearchWindow(const Clock& clock, const QString& guidePath,
                                             Lists lists, QWidget* parent)
    : QWidget(parent, Qt::Tool),
      clock_(clock),
      guidePath_(guidePath.isEmpty() ? GuideStore::defaultPath() : guidePath),
      lists_(std::move(lists)),
      field_(new QLineEdit(this)),
      notice_(new PlainLabel(this)),
      results_(new QTreeWidget(this)),
      description_(new PlainLabel(this)) {
    setObjectName(QStringLiteral("搜索节目窗口"));
    setWindowTitle(QStringLiteral("搜索节目"));
    resize(560, 460);
    // One thread, so searches run one after another and the destructor's wait covers the last.
    reader_.setMaxThreadCount(1);
    field_->setPlaceholderText(QStringLiteral("节目名称或简介中的词"));
    field_->setClearButtonEnabled(true);
    results_->setColumnCount(4);
    results_->setHeaderLabels({QStringLiteral("频道"), QStringLiteral("日期"),
                               QStringLiteral("时间"), QStringLiteral("节目")});
    results_->setRootIsDecorated(false);
    results_->setAllColumnsShowFocus(true);
    results_->setUniformRowHeights(true);
    results_->setSelectionMode(QAbstractItemView::SingleSelection);
    results_->header()->setStretchLastSection(false);
    results_->header()->resizeSection(ChannelColumn, 140);
    results_->header()->resizeSection(DayColumn, 56);
    results_->header()->resizeSection(TimeColumn, 96);
    results_->header()->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description_->setMinimumHeight(48);
    description_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(field_);
    layout->addWidget(notice_);
    layout->addWidget(results_, 1);
    layout->addWidget(description_);
    pause_.setSingleShot(true);
    pause_.setInterval(400);
    // `textEdited` comes from the user's edits, not from `setText`; each restarts the pause, so
    // the search waits until typing stops.
    connect(field_, &QLineEdit::textEdited, this, [this] { pause_.start(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { search(field_->text()); });
    connect(&pause_, &QTimer::timeout, this, [this] { search(field_->text()); });
    // Items are added in `found_` order, so an item's index is its programme's; no current item or
    // an index past `found_` clears the description.
    connect(results_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        const int row = item ? results_->indexOfTopLevelItem(item) : -1;
        description_->setText(
            row >= 0 && size_t(row) < found_.size() ? found_[size_t(row)].description : QString());
    });
}

ProgrammeSearchWindow::~ProgrammeSearchWindow() {
    reader_.waitForDone();
}

void ProgrammeSearchWindow::open() {
    show();
    raise();
    activateWindow();
    field_->setFocus();
    field_->selectAll();
}

void ProgrammeSearchWindow::search(const QString& typed) {
    pause_.stop();
    // Even an empty search takes a ticket, so an answer still being read cannot refill the cleared
    // list.
    const quint64 ticket = ++searches_;
    if (typed.trimmed().isEmpty()) {
        found_.clear();
        channels_.clear();
        showResults();
        return;
    }
    notice_->setText(QStringLiteral("正在搜索…"));
    struct Found {
        std::vector<Programme> programmes;
        std::vector<QString> channels;
    };
    runInBackground(
        reader_, this,
        [path = guidePath_, typed, now = clock_.now().toSecsSinceEpoch(),
         lists = lists_ ? lists_() : std::vector<std::shared_ptr<const Playlist>>{}] {
            Found found;
            if (!QFileInfo::exists(path)) return found;
            {
                GuideStore store(path);
                if (store.isOpen()) found.programmes = store.search(typed, now, kMaxResults);
            }
            // The channels' names by guide key (any case), the first list's first.
            QHash<QString, QString> names;
            // Each result's key enters once, case-folded; an empty name means not yet matched.
            for (const Programme& p : found.programmes) names.insert(p.channel.toCaseFolded(), {});
            // Keys still unnamed: at zero each remaining list's loop stops at its first channel.
            qsizetype left = names.size();
            for (const auto& list : lists)
                for (const Channel& c : list->channels) {
                    if (left == 0) break;
                    auto it = names.find(guideKey(c).toCaseFolded());
                    // Only an empty name is filled, so a channel of an earlier list wins over a
                    // later one with the same key.
                    if (it != names.end() && it->isEmpty()) {
                        *it = c.name;
                        --left;
                    }
                }
            for (const Programme& p : found.programmes)
                found.channels.push_back(names.value(p.channel.toCaseFolded()));
            return found;
        },
        [this, ticket](Found& found) {
            if (ticket != searches_) return;  // a later search is under way
            found_ = std::move(found.programmes);
            channels_ = std::move(found.channels);
            showResults();
        });
}

void ProgrammeSearchWindow::showResults() {
    results_->clear();
    description_->clear();
    const QDateTime now = clock_.now();
    const qint64 at = now.toSecsSinceEpoch();
    // The notice follows the field's current text: empty text clears it, otherwise it counts
    // `found_`.
    if (field_->text().trimmed().isEmpty())
        notice_->clear();
    else if (found_.empty())
        notice_->setText(QStringLiteral("没有找到节目"));
    else
        notice_->setText(QStringLiteral("找到 %1 个节目").arg(found_.size()));
    for (size_t i = 0; i < found_.size(); ++i) {
        const Programme& p = found_[i];
        const QDateTime start = QDateTime::fromSecsSinceEpoch(p.start);
        const QDateTime stop = QDateTime::fromSecsSinceEpoch(p.stop);
        QString channel = i < channels_.size() ? channels_[i] : QString();
        // A result no list names shows its key without the "id:" or "name:" kind.
        if (channel.isEmpty()) channel = bareKey(p.channel);
        auto* item = new QTreeWidgetItem(results_);
        // Texts from guides, shown as plain text by the view's items.
        item->setText(ChannelColumn, channel);
        item->setText(DayColumn, dayText(start.date(), now.date()));
        item->setText(TimeColumn, start.toString(QStringLiteral("HH:mm")) + QStringLiteral("–") +
                                      stop.toString(QStringLiteral("HH:mm")));
        item->setText(TitleColumn, p.title);
        // The start counts as on air and the stop does not: a programme on air now is bold in
        // every column, one stopped at or before now is greyed with the palette's disabled text,
        // and one to come stays plain.
        if (p.start <= at && at < p.stop) {
            QFont bold = item->font(TitleColumn);
            bold.setBold(true);
            for (int c = 0; c < results_->columnCount(); ++c) item->setFont(c, bold);
        } else if (p.stop <= at) {
            for (int c = 0; c < results_->columnCount(); ++c)
                item->setForeground(c, palette().brush(QPalette::Disabled, QPalette::Text));
        }
    }
    emit searched();
}

}  // namespace quorvi
