#pragma once
#include <QObject>
#include <QTimer>

class QLabel;
class QWidget;

namespace quorvi {

// A small label of the control strip for the library's short notices ("从
// 0:12:05 继续播放", "已加入收藏"): shown for three seconds, then hidden.
// No engine writes to it; its timer runs only while a notice is shown.
class StripNotice : public QObject {
    Q_OBJECT
  public:
    static constexpr int kShowMs = 3000;

    // Creates the label `提示标签` inside `strip`, hidden.
    explicit StripNotice(QWidget* strip, QObject* parent = nullptr);

    void show(const QString& text);
    void hide();
    QLabel* label() const { return label_; }
    QTimer& timer() { return timer_; }

  private:
    QLabel* label_;
    QTimer timer_;
};

}  // namespace quorvi
