/*
 * Shows a recorder's running time in a small red label placed on a control strip. The label
 * appears and is raised above its siblings at the recorder's first tick, is rewritten at each tick
 * and is hidden when the recorder stops. An event filter on the strip puts it back at the strip's
 * right edge after every resize.
 */
#include "recording/RecordingLabel.h"

#include <QEvent>
#include <QLabel>

#include "recording/StreamRecorder.h"

namespace quorvi {

namespace {
constexpr int kWidth = 96;
constexpr int kHeight = 15;
}  // namespace

RecordingLabel::RecordingLabel(QWidget* strip, StreamRecorder& recorder, QObject* parent)
    : QObject(parent), strip_(strip) {
    label_ = new QLabel(strip);
    label_->setObjectName(QStringLiteral("录制标签"));
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label_->setStyleSheet(QStringLiteral("color: #d01010;"));
    // Clicks pass through the label to the strip beneath.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->hide();
    place();
    strip->installEventFilter(this);
    connect(&recorder, &StreamRecorder::ticked, this, [this](int seconds) {
        label_->setText(text(seconds));
        if (!label_->isVisible()) {
            label_->show();
            label_->raise();
        }
    });
    connect(&recorder, &StreamRecorder::stopped, label_, &QLabel::hide);
}

QString RecordingLabel::text(int seconds) {
    seconds = qMax(0, seconds);
    return QStringLiteral("● 录制 %1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void RecordingLabel::place() {
    // On a strip 500 wide the label goes at x 398; qMax keeps it at 0 on a strip narrower than
    // 102.
    label_->setGeometry(qMax(0, strip_->width() - kWidth - 6), 42, kWidth, kHeight);
}

bool RecordingLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == strip_ && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvi
