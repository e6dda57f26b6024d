#pragma once
#include <QObject>
#include <QRect>
#include <functional>

#include "app/MainUi.h"
#include "app/VideoEngines.h"

namespace quorvi {

class EdgeSnapper;

// MainWindow is laid out by hand: every size change places the left panel,
// its lists, the splitter, the backdrop, the control strip, the cover and the
// players from the window's outer size W × H (client size plus the notional
// frame). The splitter `分割条` folds the left panel away and back.
class WindowLayout : public QObject {
    Q_OBJECT
  public:
    WindowLayout(const MainUi& ui, VideoEngines& engines, QObject* parent = nullptr);

    // Edge snapping after moves; without one, moves only lay out.
    void setSnapper(EdgeSnapper* snapper) { snapper_ = snapper; }
    // Runs after every layout started by a size or position change (full
    // screen keeps its own placement through it).
    void setAfterLayout(std::function<void()> hook) { afterLayout_ = std::move(hook); }

    // The layout rule.
    void layout();
    // Folds or unfolds the left panel.
    void togglePanel();

    VideoEngines& engines() const { return engines_; }

    int outerWidth() const;
    int outerHeight() const;
    bool panelVisible() const;
    // Where the active player is shown: right of the panel, above the strip.
    QRect videoArea() const;
    // Each player into `area` when its box of the engine indicator is ticked,
    // else parked; in the order FLV, P2P, media player.
    void placeEngines(const QRect& area) const;
    // The seek bar, time label, status label and its cover, from the strip's width.
    void placeStripContents(int stripWidth) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Splitter, backdrop, strip and cover for the panel's visibility;
    // `splitterTop` is where a folded panel's splitter goes. Returns the
    // strip's width as computed.
    int placeVideoRegions(int splitterTopWhenFolded);

    MainUi ui_;
    VideoEngines& engines_;
    EdgeSnapper* snapper_ = nullptr;
    std::function<void()> afterLayout_;
};

// Sets a unit's geometry; a zero or negative width or height is shown as 0.
void placeUnit(QWidget* unit, int left, int top, int width, int height);

}  // namespace quorvi
