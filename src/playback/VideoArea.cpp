/*
 * Computes the player rectangle from the panel state and the window geometry. The widget overload
 * adds the frame sizes to the window's client size before applying the arithmetic.
 */
#include "playback/VideoArea.h"

#include <QWidget>
#include <algorithm>

#include "platform/ui/SizeLimiter.h"

namespace quorvi {

QRect ComputeVideoArea(bool panelVisible, int outerWidth, int outerHeight, int splitterLeft,
                       int stripHeight) {
    const int left = panelVisible ? 207 : 5;
    // With outer width 1000 and splitter at 300, width is 681; with outer height 700 and strip 40,
    // height is 600.
    const int width = outerWidth - splitterLeft - 19;
    const int height = outerHeight - 60 - stripHeight;
    return QRect(left, 0, std::max(0, width), std::max(0, height));
}

QRect ComputeVideoArea(const QWidget* window, const QWidget* leftPanel, const QWidget* splitter,
                       const QWidget* controlStrip) {
    return ComputeVideoArea(!leftPanel->isHidden(), window->width() + SizeLimiter::kFrameWidth,
                            window->height() + SizeLimiter::kFrameHeight, splitter->x(),
                            controlStrip->height());
}

}  // namespace quorvi
