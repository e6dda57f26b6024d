#pragma once
#include <QTimer>

namespace quorvi {

// A window timer's interval as the program sets it: 0 stops the timer, any
// other value (re)starts it at that interval.
inline void setTimerInterval(QTimer* timer, int ms) {
    if (ms <= 0) {
        timer->stop();
        return;
    }
    timer->start(ms);
}

// Shows a text display's new text at once, without running other events.
template <typename Display, typename Text>
void writeAndShow(Display* display, const Text& text) {
    display->setText(text);
    display->repaint();
}

}  // namespace quorvi
