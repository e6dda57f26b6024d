#pragma once
#include <QObject>
#include <memory>

#include "app/ExitPrompt.h"
#include "app/GlobalState.h"
#include "app/MainUi.h"
#include "app/MenuCommands.h"
#include "app/VideoEngines.h"
#include "app/WindowDragging.h"
#include "controls/skin/SkinEngine.h"
#include "platform/Services.h"

namespace quorvi {

class CommonDialog;
class EdgeSnapper;
class MainMenus;
class SectionButtons;
class SkinChooser;
class WindowLayout;
class WindowModes;

// Everything around MainWindow's units that makes it a desktop window: the
// layout and edge snapping, the context and tray menus, the exit prompt,
// show/hide, always on top, full screen, dragging, and skins.
class WindowShell : public QObject {
    Q_OBJECT
  public:
    struct Hooks {
        ExitPrompt::ExitProgram exitProgram;  // default: QCoreApplication::exit
        WindowDragging::StartMove startMove;  // default: QWindow::startSystemMove
        SkinEngine::Apply applySkin;          // default: the application's style sheet
        // Whether the desktop shows tray icons now (default: asks Qt).
        std::function<bool()> trayHostAvailable;
    };

    WindowShell(const MainUi& ui, Services& services, GlobalState& state, CommonDialog& dialog,
                SectionButtons& sections, Hooks hooks = {}, QObject* parent = nullptr);
    ~WindowShell() override;

    // Start-up: the skin engine's default skin.
    void attachSkin();

    // Features wire their menu items here and their players' placement there.
    MenuCommands& commands() { return commands_; }
    VideoEngines& engines() { return engines_; }

    WindowLayout& layout() { return *layout_; }
    EdgeSnapper& snapper() { return *snapper_; }
    MainMenus& menus() { return *menus_; }
    WindowModes& modes() { return *modes_; }
    ExitPrompt& exitPrompt() { return *exitPrompt_; }
    SkinEngine& skin() { return skin_; }
    SkinChooser& skinChooser() { return *skinChooser_; }

  private:
    MenuCommands commands_;
    VideoEngines engines_;
    SkinEngine skin_;
    std::unique_ptr<WindowLayout> layout_;
    std::unique_ptr<EdgeSnapper> snapper_;
    std::unique_ptr<MainMenus> menus_;
    std::unique_ptr<WindowModes> modes_;
    std::unique_ptr<ExitPrompt> exitPrompt_;
    std::unique_ptr<WindowDragging> dragging_;
    std::unique_ptr<SkinChooser> skinChooser_;
};

}  // namespace quorvi
