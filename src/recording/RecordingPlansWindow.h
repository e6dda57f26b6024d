#pragma once
#include <QDialog>

class QListWidget;
class QPushButton;

namespace quorvi {

class RecordingScheduler;

// "录制计划": the recordings set for later, the earliest first, each
// cancelled with "取消预约". Run through the dialogs service.
class RecordingPlansWindow : public QDialog {
    Q_OBJECT
  public:
    explicit RecordingPlansWindow(RecordingScheduler& scheduler, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QPushButton* cancelButton() const { return cancel_; }
    // "12-13 20:00  新闻 (30分钟)", "· 录制中" appended while it records.
    void refresh();

  private:
    RecordingScheduler& scheduler_;
    QListWidget* list_;
    QPushButton* cancel_;
};

}  // namespace quorvi
