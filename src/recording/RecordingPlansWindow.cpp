/*
 * Lists the scheduler's plans in a dialog and cancels the selected one. refresh() rebuilds the
 * list from the scheduler when the dialog is built and on every plansChanged, and each row carries
 * its plan's id. Closing the dialog tells the scheduler to drop the missed plans it has now shown.
 */
#include "recording/RecordingPlansWindow.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "recording/RecordingScheduler.h"

namespace quorvi {

RecordingPlansWindow::RecordingPlansWindow(RecordingScheduler& scheduler, QWidget* parent)
    : QDialog(parent), scheduler_(scheduler) {
    setObjectName(QStringLiteral("录制计划"));
    setWindowTitle(QStringLiteral("录制计划"));
    resize(420, 260);
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("计划列表"));
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    cancel_ = new QPushButton(QStringLiteral("取消预约"), this);
    cancel_->setObjectName(QStringLiteral("取消预约"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    row->addStretch();
    row->addWidget(cancel_);
    row->addWidget(close);
    layout->addLayout(row);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        const QListWidgetItem* item = list_->currentItem();
        // The scheduler cancels the id that refresh() stored under Qt::UserRole; with no row
        // selected, nothing happens.
        if (item) scheduler_.cancel(item->data(Qt::UserRole).toLongLong());
    });
    connect(&scheduler_, &RecordingScheduler::plansChanged, this, &RecordingPlansWindow::refresh);
    // Missed plans are shown once.
    connect(this, &QDialog::finished, &scheduler_, &RecordingScheduler::dismissMissed);
    refresh();
}

void RecordingPlansWindow::refresh() {
    list_->clear();
    const std::vector<qint64> running = scheduler_.running();
    const std::vector<qint64> missed = scheduler_.missed();
    for (const RecordingPlan& plan : scheduler_.plans()) {
        // Minutes are shown whole: a plan of 90 seconds shows as 1.
        QString text = QStringLiteral("%1  %2 (%3分钟)")
                           .arg(plan.start.toString(QStringLiteral("MM-dd HH:mm")), plan.name)
                           .arg(plan.seconds / 60);
        // A running plan is marked as recording; only a plan that is not running can be marked as
        // missed.
        if (std::find(running.begin(), running.end(), plan.id) != running.end())
            text += QStringLiteral(" · 录制中");
        else if (std::find(missed.begin(), missed.end(), plan.id) != missed.end())
            text += QStringLiteral(" · 已错过");
        auto* item = new QListWidgetItem(text, list_);
        item->setData(Qt::UserRole, plan.id);
    }
    // The first row is selected so cancel always has a target, and the button is disabled when the
    // list is empty.
    if (list_->count() > 0) list_->setCurrentRow(0);
    cancel_->setEnabled(list_->count() > 0);
}

}  // namespace quorvi
