/*
 * Builds the window's helpers and wires them together. The video engines get FLV and P2P
 * placements that pass each rectangle on to the players in the global state. The layout, edge
 * snapper, menus, modes, exit prompt, dragging and skin chooser are then created in an order where
 * each one's inputs already exist: snapper and menus come before modes, which takes the menus'
 * on-top items. Menu commands are bound last, and only the tray check gets a default here when its
 * hook is empty.
 */
#include "app/WindowShell.h"

#include <QSystemTrayIcon>

#include "app/EdgeSnapper.h"
#include "app/MainMenus.h"
#include "app/SectionButtons.h"
#include "app/SkinChooser.h"
#include "app/WindowLayout.h"
#include "app/WindowModes.h"

namespace quorvi {

WindowShell::WindowShell(const MainUi& ui, Services& services, GlobalState& state,
                         CommonDialog& dialog, SectionButtons& sections, Hooks hooks,
                         QObject* parent)
    : QObject(parent), engines_(ui.播放器1), skin_(std::move(hooks.applySkin)) {
    // Both lambdas keep `state` by reference, so the GlobalState passed in must outlive this shell
    // and its engines.
    engines_.setFlvPlacement(
        [&state](const QRect& r) { state.flvPlayer.Move(r.x(), r.y(), r.width(), r.height()); });
    engines_.setP2pPlacement(
        [&state](const QRect& r) { state.qvodControl.Move(r.x(), r.y(), r.width(), r.height()); });
    layout_ = std::make_unique<WindowLayout>(ui, engines_);
    snapper_ = std::make_unique<EdgeSnapper>(ui.window, ui.判断时钟);
    layout_->setSnapper(snapper_.get());
    menus_ = std::make_unique<MainMenus>(ui, commands_, services.tray.get());
    // An empty trayHostAvailable hook falls back to Qt's own tray check, so WindowModes always
    // gets a callable and asks it on every hide.
    modes_ = std::make_unique<WindowModes>(
        ui, state, *layout_, menus_->onTopItem(), menus_->notOnTopItem(),
        hooks.trayHostAvailable ? std::move(hooks.trayHostAvailable)
                                : [] { return QSystemTrayIcon::isSystemTrayAvailable(); });
    // Every layout pass ends by putting the full-screen placement back; in normal mode the call
    // does nothing, so normal layouts are untouched.
    layout_->setAfterLayout([this] { modes_->keepFullScreenPlacement(); });
    exitPrompt_ = std::make_unique<ExitPrompt>(ui.window, services, std::move(hooks.exitProgram));
    // The exit prompt hides through hideMain, so with no tray host it minimises to the task bar
    // instead of vanishing.
    exitPrompt_->setHideWindow([this] { modes_->hideMain(); });
    dragging_ = std::make_unique<WindowDragging>(ui, std::move(hooks.startMove));
    skinChooser_ = std::make_unique<SkinChooser>(ui.window, dialog, skin_);

    using C = MenuCommand;
    // Each handler reaches its helper through `this` when it runs, and every helper it uses
    // already exists by this line.
    commands_.on(C::FullScreen, [this] { modes_->toggleFullScreen(); });
    commands_.on(C::OnTop, [this] { modes_->setOnTop(true); });
    commands_.on(C::NotOnTop, [this] { modes_->setOnTop(false); });
    commands_.on(C::ProgrammeList, [this] { layout_->togglePanel(); });
    commands_.on(C::ChangeSkin, [this] { skinChooser_->changeSkin(); });
    commands_.on(C::ShowMain, [this] { modes_->showMain(); });
    commands_.on(C::HideMain, [this] { modes_->hideMain(); });
    // `sections` is kept by reference, so the SectionButtons must outlive the command table.
    commands_.on(C::SectionHdTv, [&sections] { sections.press(Section::HdTv); });
    commands_.on(C::SectionStreamTv, [&sections] { sections.press(Section::StreamTv); });
    commands_.on(C::SectionFilms, [&sections] { sections.press(Section::Films); });
    commands_.on(C::SectionVideoSite, [&sections] { sections.press(Section::VideoSite); });
    commands_.on(C::Exit, [this] { exitPrompt_->ask(); });
}

WindowShell::~WindowShell() = default;

void WindowShell::attachSkin() {
    skin_.SkinH_Attach();
}

}  // namespace quorvi
