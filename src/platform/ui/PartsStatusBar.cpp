/*
 * Creates one sunken plain-text label per given width and watches the window's resize events to
 * keep the bar docked along its bottom edge. layoutParts then places the labels from left to
 * right.
 */
#include "platform/ui/PartsStatusBar.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>

namespace quorvi {

PartsStatusBar::PartsStatusBar(QWidget* window, const QList<int>& widths)
    : QWidget(window), widths_(widths) {
    for (qsizetype i = 0; i < widths_.size(); ++i) {
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setIndent(2);
        parts_ << label;
    }
    // The window's resizes re-dock the bar; without this filter the bar would stay where it was
    // first placed.
    if (window) window->installEventFilter(this);
    dock();
}

void PartsStatusBar::setPartText(int part, const QString& text) {
    if (part >= 0 && part < parts_.size()) parts_[part]->setText(text);
}

QString PartsStatusBar::partText(int part) const {
    return part >= 0 && part < parts_.size() ? parts_[part]->text() : QString();
}

QRect PartsStatusBar::partGeometry(int part) const {
    return part >= 0 && part < parts_.size() ? parts_[part]->geometry() : QRect();
}

void PartsStatusBar::dock() {
    if (QWidget* w = parentWidget()) setGeometry(0, w->height() - kHeight, w->width(), kHeight);
    layoutParts();
}

bool PartsStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) dock();
    return QWidget::eventFilter(watched, event);
}

void PartsStatusBar::resizeEvent(QResizeEvent*) {
    layoutParts();
}

void PartsStatusBar::layoutParts() {
    int x = 0;
    for (qsizetype i = 0; i < parts_.size(); ++i) {
        // A negative width takes what is left: widths {100, 80, -1} on a 500-wide bar give 100, 80
        // and 320. A remainder below zero becomes 0.
        const int w = widths_[i] < 0 ? std::max(0, width() - x) : widths_[i];
        parts_[i]->setGeometry(x, 0, w, kHeight);
        x += w;
    }
}

}  // namespace quorvi
