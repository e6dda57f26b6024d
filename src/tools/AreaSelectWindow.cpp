/*
 * Lets the user drag out a screen area over a frozen picture of the screen and confirm it with
 * Enter. run schedules the snapshot after kSnapshotDelayMs and then blocks in a local loop until
 * finish quits it. Press, move and release write the area's corners, in global coordinates, into
 * the shared GifRecorderState. paintEvent draws the snapshot, the hint and the dragged rectangle
 * from that state. finish ends the selection whether it was confirmed, cancelled or closed, and
 * only its first call counts.
 */
#include "tools/AreaSelectWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "platform/Services.h"
#include "tools/GifRecorderState.h"

namespace quorvi {

namespace {

// The canvas passes its mouse and paint work to the overlay, which owns the state.
class OverlayCanvas : public QWidget {
  public:
    explicit OverlayCanvas(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("画板1"));
        // Mouse events pass through the canvas to the overlay, whose handlers hold the drag state.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
};

}  // namespace

AreaSelectWindow::AreaSelectWindow(Services& services, GifRecorderState& state, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      services_(services),
      state_(state),
      canvas_(new OverlayCanvas(this)) {
    setObjectName(QStringLiteral("AreaSelectWindow"));
    setWindowModality(Qt::ApplicationModal);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Canvas coordinates are screen coordinates: the canvas fills the overlay,
    // which covers the screen from its top-left corner.
    canvas_->setGeometry(0, 0, 1, 1);
    canvas_->hide();
}

bool AreaSelectWindow::run() {
    QTimer::singleShot(kSnapshotDelayMs, this, &AreaSelectWindow::showFrozenScreen);
    // When finish already ran, the loop is not entered, so run returns at once.
    if (!finished_) loop_.exec();
    hide();
    return confirmed_;
}

void AreaSelectWindow::showFrozenScreen() {
    // If the selection ended during the delay, the screen is neither grabbed nor shown.
    if (finished_) return;
    // Taken while the overlay is still hidden, so it is not in the picture.
    snapshot_ = services_.screen->grabScreen();
    const QSize screen = services_.screen->size();
    setGeometry(QRect(QPoint(0, 0), screen));
    canvas_->setGeometry(rect());
    canvas_->show();
    showFullScreen();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

QRect AreaSelectWindow::hintRect() const {
    // Near the top, in the middle: the overlay covers the whole screen, the
    // tray included, so the hint is drawn on it.
    const QSize text = fontMetrics().size(Qt::TextSingleLine, kAreaHint);
    // A text 200×16 gives a 224×28 box, centred across the width and 40 pixels from the top.
    const QSize box = text + QSize(24, 12);
    return QRect(QPoint((width() - box.width()) / 2, 40), box);
}

void AreaSelectWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Black shows when no snapshot was taken.
    painter.fillRect(rect(), Qt::black);
    if (!snapshot_.isNull()) painter.drawImage(0, 0, snapshot_);
    const QRect hint = hintRect();
    painter.setPen(QColor(0x80, 0x60, 0x00));
    painter.setBrush(QColor(0xff, 0xf5, 0xc0));
    painter.drawRoundedRect(hint.adjusted(0, 0, -1, -1), 6, 6);
    painter.setPen(Qt::black);
    painter.drawText(hint, Qt::AlignCenter, kAreaHint);
    if (!drawn_) return;
    const QPoint topLeft = mapFromGlobal(QPoint(state_.left, state_.top));
    const QPoint corner = mapFromGlobal(QPoint(state_.right, state_.bottom));
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setBrush(Qt::NoBrush);
    // Normalised so that dragging up or to the left still draws the rectangle.
    painter.drawRect(QRect(topLeft, corner).normalized());
    painter.setPen(QColor(255, 0, 0));
    // The corner text starts at the drag's end point and may run to the screen's edge.
    const QRect textBox(corner, QSize(width(), height()));
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, kAreaCornerText);
}

void AreaSelectWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->globalPosition().toPoint();
    state_.dragging = 1;
    state_.left = at.x();
    state_.top = at.y();
}

void AreaSelectWindow::mouseMoveEvent(QMouseEvent* event) {
    // Only a left-button press sets dragging, so moves without it change nothing.
    if (state_.dragging != 1) return;
    const QPoint at = event->globalPosition().toPoint();
    state_.right = at.x();
    state_.bottom = at.y();
    drawn_ = true;
    update();
}

void AreaSelectWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) state_.dragging = 0;
}

void AreaSelectWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return;
    // An empty area shows the hint and keeps the selection open.
    if (state_.area().isEmpty()) {
        services_.dialogs->message(this, {QStringLiteral("QUORVI提醒："), kAreaHint, MsgButtons::Ok,
                                          MsgIcon::Information});
        return;
    }
    const MsgResult answer = services_.dialogs->message(
        this, {QString(), QStringLiteral("[确定]开始录制。否则，[取消]。"), MsgButtons::OkCancel});
    // Cancel ends the selection too: only Ok returns true from run.
    finish(answer == MsgResult::Ok);
}

void AreaSelectWindow::closeEvent(QCloseEvent* event) {
    // Closing the window counts as cancelling.
    finish(false);
    QWidget::closeEvent(event);
}

void AreaSelectWindow::finish(bool confirmed) {
    if (finished_) return;
    finished_ = true;
    confirmed_ = confirmed;
    // Dragging is cleared so that no later move changes the chosen area.
    state_.dragging = 0;
    hide();
    loop_.quit();
}

}  // namespace quorvi
