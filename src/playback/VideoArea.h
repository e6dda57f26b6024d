#pragma once
#include <QRect>

class QWidget;

namespace quorvi {

// Where the active engine's player is shown in MainWindow: right of the left
// panel (left 207, or 5 while the panel is folded away), top 0, as wide as
// the window's outer width less the splitter's left edge and 19, as high as
// the outer height less 60 and the control strip's height. A negative size
// counts as 0. The layout, the window modes and the engine starts all place
// the players with this one rule.
QRect ComputeVideoArea(const QWidget* window, const QWidget* leftPanel, const QWidget* splitter,
                       const QWidget* controlStrip);

// The same rule from the numbers it uses.
QRect ComputeVideoArea(bool panelVisible, int outerWidth, int outerHeight, int splitterLeft,
                       int stripHeight);

}  // namespace quorvi
