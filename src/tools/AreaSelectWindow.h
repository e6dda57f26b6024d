#pragma once
#include <QEventLoop>
#include <QImage>
#include <QWidget>

namespace quorvi {

struct Services;
struct GifRecorderState;

// The frozen-screen overlay on which the user drags the area to record. It
// starts hidden and 100 ms later covers the screen with a snapshot of it,
// the hint drawn on top; Enter asks whether to start recording.
class AreaSelectWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kSnapshotDelayMs = 100;

    AreaSelectWindow(Services& services, GifRecorderState& state, QWidget* parent = nullptr);

    // Runs the overlay modally; true when the user confirmed recording the area.
    bool run();

    // The snapshot the overlay shows (null until it is taken).
    const QImage& snapshot() const { return snapshot_; }
    // Whether a rectangle has been dragged on this overlay.
    bool hasRectangle() const { return drawn_; }
    // Where the hint "提示：请按下鼠标拖拉，选择选区。" is drawn.
    QRect hintRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void showFrozenScreen();
    void finish(bool confirmed);

    Services& services_;
    GifRecorderState& state_;
    QWidget* canvas_;  // `画板1`: the snapshot and the selection are drawn on it
    QImage snapshot_;
    QEventLoop loop_;
    bool drawn_ = false;
    bool confirmed_ = false;
    bool finished_ = false;
};

inline const QString kAreaHint = QStringLiteral("提示：请按下鼠标拖拉，选择选区。");
inline const QString kAreaCornerText = QStringLiteral(" [ QUORVI提醒：回车键确定 ]");

}  // namespace quorvi
