#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

namespace quorvi {

struct Services;

// "关于我们": the program's description and the publisher's site address.
class AboutWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 252;

    // The description that 标签4 shows.
    static const QString kDescription;

    explicit AboutWindow(Services& services, QWidget* parent = nullptr);

    QLabel* 标签1 = nullptr;
    QLabel* 标签2 = nullptr;
    QLabel* 标签3 = nullptr;
    QLabel* 标签4 = nullptr;
    QLabel* 标签5 = nullptr;
    QPushButton* 按钮1 = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Services& services_;
};

}  // namespace quorvi
