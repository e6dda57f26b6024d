#pragma once
#include <QObject>

#include "app/GlobalState.h"
#include "app/MainUi.h"

class QAction;

namespace quorvi {

class WindowLayout;

// MainWindow's modes: shown or hidden (the program goes on in the tray),
// always on top or not, and normal or full screen (the normal-mode flag of
// the global state). A double click on the cover `遮掩标签` toggles full screen.
class WindowModes : public QObject {
    Q_OBJECT
  public:
    WindowModes(const MainUi& ui, GlobalState& state, WindowLayout& layout, QAction* onTopItem,
                QAction* notOnTopItem, QObject* parent = nullptr);

    void showMain();
    void hideMain();
    void setOnTop(bool onTop);
    bool onTop() const;

    void toggleFullScreen();
    bool fullScreen() const { return placedFullScreen_; }

    // Keeps the full-screen placement when the window system changes the
    // window's size after entering (no effect in normal mode).
    void keepFullScreenPlacement();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void enterFullScreen();
    void leaveFullScreen();
    void placeFullScreen();
    // Changes window flags and shows the window again when it was visible.
    void setWindowFlag(Qt::WindowType flag, bool on);

    MainUi ui_;
    GlobalState& state_;
    WindowLayout& layout_;
    QAction* onTopItem_;
    QAction* notOnTopItem_;
    // Which of the play and pause buttons were visible on entering full screen.
    bool playShown_ = true;
    bool pauseShown_ = true;
    // Between entering and leaving full screen.
    bool placedFullScreen_ = false;
};

}  // namespace quorvi
