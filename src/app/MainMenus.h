#pragma once
#include <QMenu>
#include <QObject>
#include <QPointer>

#include "app/MainUi.h"
#include "app/MenuCommands.h"

namespace quorvi {

class Tray;

// MainWindow's two pop-up menus: the context menu `右键菜单` over the video
// area (right press on `遮掩标签` or `画板2`) and the tray menu `托盘菜单`
// (every event of the tray icon). Items run their MenuCommand.
class MainMenus : public QObject {
    Q_OBJECT
  public:
    MainMenus(const MainUi& ui, MenuCommands& commands, Tray* tray, QObject* parent = nullptr);
    ~MainMenus() override;

    QMenu* contextMenu() const { return context_; }
    QMenu* trayMenu() const { return tray_; }
    // The two checked items of the always-on-top mode.
    QAction* onTopItem() const { return onTop_; }
    QAction* notOnTopItem() const { return notOnTop_; }

    // Pops up a menu at the mouse position.
    void popUpContextMenu();
    void popUpTrayMenu();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QMenu* buildContextMenu();
    QMenu* buildTrayMenu();

    MainUi ui_;
    MenuCommands& commands_;
    QPointer<QMenu> context_;
    QPointer<QMenu> tray_;
    QAction* onTop_ = nullptr;
    QAction* notOnTop_ = nullptr;
};

}  // namespace quorvi
