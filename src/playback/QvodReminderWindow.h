#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace quorvi {

// Tells the user that the P2P player is missing. "我知道了！" opens the
// player's download page in the browser and closes the window; closing it
// by its title bar only closes it.
class QvodReminderWindow : public QDialog {
    Q_OBJECT
  public:
    using OpenPage = std::function<void()>;

    explicit QvodReminderWindow(OpenPage openDownloadPage, QWidget* parent = nullptr);

    QLabel* 标签1 = nullptr;
    QPushButton* 按钮1 = nullptr;

  private:
    OpenPage openDownloadPage_;
};

}  // namespace quorvi
