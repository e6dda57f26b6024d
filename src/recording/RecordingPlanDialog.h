#pragma once
#include <QDateTime>
#include <QDialog>
#include <optional>

#include "recording/RecordingPlans.h"

class QDateTimeEdit;
class QSpinBox;

namespace quorvi {

class Dialogs;

// "预约录制": a channel's recording set for later, with its start time and
// its length in minutes. Run through the dialogs service.
class RecordingPlanDialog : public QDialog {
    Q_OBJECT
  public:
    RecordingPlanDialog(const QString& channel, const QDateTime& now, QWidget* parent = nullptr);

    QDateTimeEdit* start() const { return start_; }
    QSpinBox* minutes() const { return minutes_; }

    // Asks for a plan of the channel; nothing when the box was cancelled.
    static std::optional<RecordingPlan> ask(Dialogs& dialogs, QWidget* parent, const QString& name,
                                            const QString& link, int section, const QDateTime& now);

  private:
    QDateTimeEdit* start_;
    QSpinBox* minutes_;
};

}  // namespace quorvi
