#pragma once
#include <QObject>
#include <QString>

class QLabel;
class QWidget;

namespace quorvi {

class StreamRecorder;

// "● 录制 MM:SS" in a small label of the control strip of its own (`录制标签`,
// at the strip's right under the time label), shown while `recorder` records
// and written at each of its ticks. No engine writes to it.
class RecordingLabel : public QObject {
    Q_OBJECT
  public:
    RecordingLabel(QWidget* strip, StreamRecorder& recorder, QObject* parent = nullptr);

    QLabel* label() const { return label_; }
    // "● 录制 01:05" for 65 seconds; minutes go on past 59.
    static QString text(int seconds);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();

    QWidget* strip_;
    QLabel* label_;
};

}  // namespace quorvi
