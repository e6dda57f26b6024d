#pragma once
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvi {

struct Services;
struct MailOutcome;

// The feedback form: the user picks a kind of message, writes it and sends it
// to the publisher by mail.
class ReportWindow : public QWidget {
    Q_OBJECT
  public:
    // Outer heights of the design: small at first, large once a kind is chosen.
    static constexpr int kWidth = 319;
    static constexpr int kSmallHeight = 102;
    static constexpr int kLargeHeight = 396;
    static constexpr int kLargeFrameHeight = 354;

    explicit ReportWindow(Services& services, QWidget* parent = nullptr);

    // What a press of "发送" does; ignored while a mail is under way.
    void send();
    bool isSending() const { return sending_; }

    QGroupBox* 分组框1 = nullptr;
    QLineEdit* 编辑框1 = nullptr;
    QComboBox* 组合框1 = nullptr;
    QPlainTextEdit* 编辑框2 = nullptr;
    QPushButton* 按钮1 = nullptr;
    QLineEdit* 编辑框3 = nullptr;
    QLineEdit* 编辑框4 = nullptr;

  signals:
    // After the outcome's box has been answered.
    void sendFinished(bool sent);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void kindChosen();
    void sendDone(const MailOutcome& outcome);

    Services& services_;
    bool sending_ = false;
    bool closeWhenSent_ = false;
};

}  // namespace quorvi
