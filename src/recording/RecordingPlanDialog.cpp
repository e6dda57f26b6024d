/*
 * Builds the plan dialog for one channel and turns an accepted run into a RecordingPlan. ask()
 * constructs the dialog and runs it through the dialogs service. It reads the start and minutes
 * fields only when the dialog was accepted.
 */
#include "recording/RecordingPlanDialog.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "platform/Dialogs.h"

namespace quorvi {

RecordingPlanDialog::RecordingPlanDialog(const QString& channel, const QDateTime& now,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("预约录制"));
    setWindowTitle(QStringLiteral("预约录制"));
    auto* form = new QFormLayout(this);
    auto* name = new QLabel(channel, this);
    // The channel name is shown as given and is never read as rich text.
    name->setTextFormat(Qt::PlainText);
    form->addRow(QStringLiteral("频道："), name);
    start_ = new QDateTimeEdit(this);
    start_->setObjectName(QStringLiteral("开始时间"));
    start_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    start_->setCalendarPopup(true);
    // The next whole minute.
    const QDateTime next = now.addSecs(60 - now.time().second());
    // The minimum lies a minute before now, so the default start, which is never earlier than now,
    // is always allowed.
    start_->setMinimumDateTime(now.addSecs(-60));
    // Seconds are dropped: at 20:14:37 the start becomes 20:15:00, and at exactly 20:14:00 it
    // becomes 20:15:00 as well.
    start_->setDateTime(QDateTime(next.date(), QTime(next.time().hour(), next.time().minute())));
    form->addRow(QStringLiteral("开始时间："), start_);
    minutes_ = new QSpinBox(this);
    minutes_->setObjectName(QStringLiteral("录制时长"));
    // The range is one minute to a full day; ask() multiplies by 60, so a plan lasts from 60 to
    // 86,400 seconds.
    minutes_->setRange(1, 24 * 60);
    minutes_->setValue(60);
    minutes_->setSuffix(QStringLiteral(" 分钟"));
    form->addRow(QStringLiteral("录制时长："), minutes_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

std::optional<RecordingPlan> RecordingPlanDialog::ask(Dialogs& dialogs, QWidget* parent,
                                                      const QString& name, const QString& link,
                                                      int section, const QDateTime& now) {
    RecordingPlanDialog dialog(name, now, parent);
    dialogs.runWindow(dialog);
    if (dialog.result() != QDialog::Accepted) return std::nullopt;
    // The id stays 0 here; a plan gets its id only when RecordingPlans::add stores it.
    RecordingPlan plan;
    plan.name = name;
    plan.link = link;
    plan.section = section;
    plan.start = dialog.start_->dateTime();
    plan.seconds = dialog.minutes_->value() * 60;
    return plan;
}

}  // namespace quorvi
