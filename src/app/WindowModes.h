#pragma once
#include <QObject>
#include <functional>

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
                QAction* notOnTopItem, std::function<bool()> trayHostAvailable = {},
                QObject* parent = nullptr);

    // "显示主页面" and "隐藏主页面". Hiding goes to the tray; with no tray
    // host to show the icon, the window is minimised to the task bar instead.
    void showMain();
    void hideMain();
    // Back from hidden or minimised, raised above other windows.
    void bringBack();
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
    std::function<bool()> trayHostAvailable_;
    GlobalState& state_;
    WindowLayout& layout_;
    QAction* onTopItem_;
    QAction* notOnTopItem_;
    // Which of the play and pause buttons were visible on entering full screen.
    bool playShown_ = true;
    bool pauseShown_ = true;
    // Between entering and leaving full screen.
    bool placedFullScreen_ = false;
    // Whether the window was maximised on entering full screen.
    Qt::WindowStates stateBefore_;
    // Minimised by hideMain() for want of a tray host.
    bool minimisedForTray_ = false;
};

}  // namespace quorvi
