/*
 * Shows one channel's guide programmes in a four-column tree and reads them off the window's
 * thread through a one-thread pool. showChannel resets the view and calls reload, which numbers
 * each read so that only the latest result reaches showRows. showRows rebuilds every row from
 * programmes_, so a row's index is always its index in that vector, and isPast, isFuture,
 * inArchive and the reminder code rely on that. Reminder marks follow the Reminders object's
 * changed signal. Playing from the archive and recording are handed out as signals rather than
 * done here.
 */
#include "features/guide/ScheduleWindow.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "features/guide/Reminders.h"
#include "guide/GuideImport.h"
#include "platform/BackgroundWork.h"
#include "platform/Clock.h"
#include "platform/ui/PlainText.h"
#include "sources/ArchiveAddress.h"
#include "sources/ChannelLoadOptions.h"

namespace quorvi {

namespace {

// Shared by the button and the row menu; the reminder state of the chosen programme picks one of
// the two.
const QString kRemind = QStringLiteral("提醒我");
const QString kCancel = QStringLiteral("取消提醒");

// Names yesterday, today and tomorrow relative to `today`; any other day falls back to the MM-dd
// form.
QString dayText(const QDate& day, const QDate& today) {
    if (day == today) return QStringLiteral("今天");
    if (day == today.addDays(1)) return QStringLiteral("明天");
    if (day == today.addDays(-1)) return QStringLiteral("昨天");
    return day.toString(QStringLiteral("MM-dd"));
}

}  // namespace

// An empty guidePath falls back to GuideStore::defaultPath(); Qt::Tool makes this a tool window of
// its parent.
ScheduleWindow::ScheduleWindow(Clock& clock, Reminders& reminders, const QString& guidePath,
                               QWidget* parent)
    : QWidget(parent, Qt::Tool),
      clock_(clock),
      reminders_(reminders),
      guidePath_(guidePath.isEmpty() ? GuideStore::defaultPath() : guidePath),
      notice_(new PlainLabel(this)),
      rows_(new QTreeWidget(this)),
      description_(new PlainLabel(this)),
      remind_(new QPushButton(kRemind, this)) {
    setObjectName(QStringLiteral("节目单窗口"));
    setWindowTitle(QStringLiteral("节目单"));
    resize(420, 460);
    // One thread, so guide reads run one after another and never at the same time; the destructor
    // waits on this pool.
    reader_.setMaxThreadCount(1);
    rows_->setColumnCount(4);
    rows_->setHeaderLabels(
        {QString(), QStringLiteral("时间"), QStringLiteral("节目"), QStringLiteral("提醒")});
    rows_->setRootIsDecorated(false);
    rows_->setAllColumnsShowFocus(true);
    rows_->setUniformRowHeights(true);
    rows_->setSelectionMode(QAbstractItemView::SingleSelection);
    rows_->header()->setStretchLastSection(false);
    // Fixed widths for the mark, time and reminder columns; with the last section not stretching,
    // only the title column takes the remaining width.
    rows_->header()->resizeSection(MarkColumn, 24);
    rows_->header()->resizeSection(TimeColumn, 110);
    rows_->header()->resizeSection(ReminderColumn, 40);
    rows_->header()->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    rows_->setContextMenuPolicy(Qt::CustomContextMenu);
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description_->setMinimumHeight(64);
    description_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    remind_->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notice_);
    layout->addWidget(rows_, 1);
    layout->addWidget(description_);
    layout->addWidget(remind_, 0, Qt::AlignRight);
    connect(rows_, &QTreeWidget::currentItemChanged, this, &ScheduleWindow::selectionChanged);
    connect(rows_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { activated(rows_->indexOfTopLevelItem(item)); });
    connect(rows_, &QWidget::customContextMenuRequested, this, &ScheduleWindow::contextMenu);
    connect(remind_, &QPushButton::clicked, this, [this] {
        // The button always acts on the current row, which selectionChanged keeps it enabled for
        // only while that row is still to come.
        if (QTreeWidgetItem* item = rows_->currentItem())
            toggleReminder(rows_->indexOfTopLevelItem(item));
    });
    // Any change to the reminders, made here or elsewhere, re-marks the rows and refreshes the
    // button text.
    connect(&reminders_, &Reminders::changed, this, &ScheduleWindow::updateReminderMarks);
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, &ScheduleWindow::searchAsked);
}

ScheduleWindow::~ScheduleWindow() {
    // Blocks until a guide read still running has finished, before the window's members are
    // destroyed.
    reader_.waitForDone();
}

void ScheduleWindow::showChannel(const Channel& channel) {
    channel_ = channel;
    setWindowTitle(QStringLiteral("节目单 - ") + channel.name);
    programmes_.clear();
    // The previous channel's rows and description are dropped at once, so they are not shown while
    // the new read runs.
    rows_->clear();
    description_->clear();
    remind_->setEnabled(false);
    notice_->setText(QStringLiteral("正在读取节目单…"));
    show();
    raise();
    activateWindow();
    reload();
}

void ScheduleWindow::reload() {
    // Nothing to read before a channel with a name or tvg id has been shown.
    if (channel_.name.isEmpty() && channel_.tvgId.isEmpty()) return;
    // Each call takes a new ticket. A result whose ticket no longer equals reads_ is dropped, so
    // after two quick reloads only the second one's programmes are written.
    const quint64 ticket = ++reads_;
    const QDateTime now = clock_.now();
    // Today's past programmes too, and those of the archive's days.
    const qint64 from =
        QDateTime(now.date().addDays(-archiveDaysOf(channel_)), QTime(0, 0)).toSecsSinceEpoch();
    // To the end of tomorrow, local time.
    const qint64 to = QDateTime(now.date().addDays(2), QTime(0, 0)).toSecsSinceEpoch();
    // With a 3-day archive, `from` is midnight three days before today and `to` is midnight after
    // tomorrow. The worker captures copies of the path and key rather than `this`, and it returns
    // an empty list when the file is missing or the store does not open.
    runInBackground(
        reader_, this,
        [path = guidePath_, key = guideKey(channel_), from, to] {
            std::vector<Programme> found;
            if (!QFileInfo::exists(path)) return found;
            GuideStore store(path);
            if (store.isOpen()) found = store.programmes(key, from, to);
            return found;
        },
        [this, ticket](std::vector<Programme>& found) {
            if (ticket != reads_) return;
            programmes_ = std::move(found);
            showRows();
            emit loaded();
        });
}

// Rebuilds all rows from programmes_ in vector order, then marks reminders and picks the current
// row.
void ScheduleWindow::showRows() {
    rows_->clear();
    description_->clear();
    const QDateTime now = clock_.now();
    const qint64 at = now.toSecsSinceEpoch();
    const QDate today = now.date();
    // An empty guide says so in the notice; otherwise the notice shows the channel name.
    notice_->setText(programmes_.empty() ? QStringLiteral("暂无这个频道的节目单") : channel_.name);
    const bool archive = archiveDaysOf(channel_) > 0;
    QTreeWidgetItem* current = nullptr;
    for (const Programme& p : programmes_) {
        const QDateTime start = QDateTime::fromSecsSinceEpoch(p.start);
        const QDateTime stop = QDateTime::fromSecsSinceEpoch(p.stop);
        auto* item = new QTreeWidgetItem(rows_);
        item->setText(TimeColumn, dayText(start.date(), today) + QLatin1Char(' ') +
                                      start.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') +
                                      stop.toString(QStringLiteral("HH:mm")));
        item->setText(TitleColumn, p.title);
        item->setToolTip(TitleColumn, plain::tip(p.title));
        // Ended programmes are greyed only for a channel without an archive, because archived ones
        // can still be played.
        if (p.stop <= at && !archive)
            for (int c = 0; c < rows_->columnCount(); ++c)
                item->setForeground(c, rows_->palette().brush(QPalette::Disabled, QPalette::Text));
        // The stop time is exclusive. For 20:00-21:00 at exactly 21:00, the row is past and not
        // current. If several rows match, the last one becomes current.
        if (p.start <= at && at < p.stop) {
            item->setText(MarkColumn, QStringLiteral("▶"));
            item->setToolTip(MarkColumn, QStringLiteral("正在播出"));
            QFont bold = item->font(TitleColumn);
            bold.setBold(true);
            for (int c = 0; c < rows_->columnCount(); ++c) item->setFont(c, bold);
            current = item;
        }
    }
    // This also runs selectionChanged, which fills the description and the button for whichever
    // row is current.
    updateReminderMarks();
    // The programme on air is chosen and scrolled to; without one, the first row is chosen.
    if (current) {
        rows_->setCurrentItem(current);
        rows_->scrollToItem(current);
    } else if (rows_->topLevelItemCount() > 0) {
        rows_->setCurrentItem(rows_->topLevelItem(0));
    }
    // Up reaches what was on before.
    rows_->setFocus();
}

// A programme is past once its stop is at or before now; indexes out of range are never past.
bool ScheduleWindow::isPast(int row) const {
    return row >= 0 && static_cast<size_t>(row) < programmes_.size() &&
           programmes_[static_cast<size_t>(row)].stop <= clock_.now().toSecsSinceEpoch();
}

// Past, and starting at or after midnight of the archive's first day. With 2 days, a programme
// that started yesterday evening qualifies and one from three days ago does not.
bool ScheduleWindow::inArchive(int row) const {
    const int days = archiveDaysOf(channel_);
    if (days == 0 || !isPast(row)) return false;
    const QDate first = clock_.now().date().addDays(-days);
    return programmes_[static_cast<size_t>(row)].start >=
           QDateTime(first, QTime(0, 0)).toSecsSinceEpoch();
}

void ScheduleWindow::activated(int row) {
    // Activating a programme under way or still to come does nothing.
    if (!isPast(row)) return;
    // A past programme outside the archive only explains itself in the notice.
    if (!inArchive(row)) {
        notice_->setText(archiveDaysOf(channel_) == 0 ? QStringLiteral("这个频道没有回看")
                                                      : QStringLiteral("这个节目已不在回看里"));
        return;
    }
    emit archiveAsked(channel_, programmes_[static_cast<size_t>(row)]);
}

// Strictly after now, so a programme under way is neither future nor past.
bool ScheduleWindow::isFuture(int row) const {
    return row >= 0 && static_cast<size_t>(row) < programmes_.size() &&
           programmes_[static_cast<size_t>(row)].start > clock_.now().toSecsSinceEpoch();
}

void ScheduleWindow::selectionChanged() {
    // No current item, or a row without a programme, clears the description and disables the
    // button.
    const int row = rows_->currentItem() ? rows_->indexOfTopLevelItem(rows_->currentItem()) : -1;
    if (row < 0 || static_cast<size_t>(row) >= programmes_.size()) {
        description_->clear();
        remind_->setEnabled(false);
        return;
    }
    const Programme& p = programmes_[static_cast<size_t>(row)];
    description_->setText(p.description.isEmpty() ? QStringLiteral("（没有简介）") : p.description);
    remind_->setEnabled(isFuture(row));
    // Reminders are keyed by the programme's channel and start time.
    remind_->setText(reminders_.contains(p.channel, p.start) ? kCancel : kRemind);
}

void ScheduleWindow::updateReminderMarks() {
    // Bounded by both the row count and the programme count, so it never indexes past either one.
    for (int row = 0;
         row < rows_->topLevelItemCount() && static_cast<size_t>(row) < programmes_.size(); ++row) {
        const Programme& p = programmes_[static_cast<size_t>(row)];
        // A reminder mark takes priority over the archive mark; a row with neither gets an empty
        // cell.
        const QString mark = reminders_.contains(p.channel, p.start) ? QStringLiteral("⏰")
                             : inArchive(row)                        ? QStringLiteral("回看")
                                                                     : QString();
        rows_->topLevelItem(row)->setText(ReminderColumn, mark);
    }
    selectionChanged();
}

void ScheduleWindow::toggleReminder(int row) {
    // Only programmes still to come take a reminder.
    if (!isFuture(row)) return;
    const Programme& p = programmes_[static_cast<size_t>(row)];
    Reminder r;
    r.channel = p.channel;
    r.start = p.start;
    r.title = p.title;
    r.channelName = channel_.name;
    r.link = channel_.link;
    r.loadOptions = loadOptionsFor(channel_);
    // A false result from toggle is shown in the notice; the rows are not changed here.
    if (!reminders_.toggle(r)) notice_->setText(QStringLiteral("提醒没有保存，请重试"));
}

QMenu* ScheduleWindow::menuFor(int row) {
    // Programmes under way and past ones get no menu.
    if (!isFuture(row)) return nullptr;
    // Copied by value, because programmes_ may be replaced by a reload while the menu is open.
    const Programme p = programmes_[static_cast<size_t>(row)];
    // The rows may be read again while the menu is open: the programme is
    // looked up when an entry is chosen.
    const auto rowOf = [this, p] {
        // Finds the programme again by channel and start. It returns -1 when the programme is
        // gone, and toggleReminder and isFuture both reject -1.
        for (size_t i = 0; i < programmes_.size(); ++i)
            if (programmes_[i].channel == p.channel && programmes_[i].start == p.start)
                return int(i);
        return -1;
    };
    auto* menu = new QMenu(this);
    connect(menu->addAction(reminders_.contains(p.channel, p.start) ? kCancel : kRemind),
            &QAction::triggered, this, [this, rowOf] { toggleReminder(rowOf()); });
    connect(menu->addAction(QStringLiteral("预约录制")), &QAction::triggered, this, [this, rowOf] {
        const int at = rowOf();
        // Recording is asked for only if the programme is still to come when the entry is chosen.
        if (isFuture(at)) emit recordAsked(channel_, programmes_[size_t(at)]);
    });
    return menu;
}

void ScheduleWindow::contextMenu(const QPoint& pos) {
    // A click on empty space below the rows opens no menu.
    QTreeWidgetItem* item = rows_->itemAt(pos);
    if (!item) return;
    QMenu* menu = menuFor(rows_->indexOfTopLevelItem(item));
    if (!menu) return;
    // The menu frees itself once closed; popup does not block, so menuFor's lookups run later.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(rows_->viewport()->mapToGlobal(pos));
}

}  // namespace quorvi
