/*
 * Shows a short text in a label placed on the control strip and hides it again when a single-shot
 * timer of kShowMs fires. Calling show() again replaces the text and restarts the full interval,
 * while hide() also stops the timer.
 */
#include "library/StripNotice.h"

#include "platform/ui/PlainText.h"

namespace quorvi {

StripNotice::StripNotice(QWidget* strip, QObject* parent) : QObject(parent) {
    label_ = new PlainLabel(strip);
    label_->setObjectName(QStringLiteral("提示标签"));
    // Under the status label, where nothing else of the strip lies.
    label_->setGeometry(274, 42, 300, 15);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->hide();
    timer_.setObjectName(QStringLiteral("提示标签时钟"));
    timer_.setSingleShot(true);
    timer_.setInterval(kShowMs);
    connect(&timer_, &QTimer::timeout, this, &StripNotice::hide);
}

void StripNotice::show(const QString& text) {
    label_->setText(text);
    label_->show();
    label_->raise();
    timer_.start();
}

void StripNotice::hide() {
    timer_.stop();
    label_->hide();
}

}  // namespace quorvi
