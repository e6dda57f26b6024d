#pragma once
// A MainWindow design with its window shell, without the rest of MainWindow:
// exit, window moves and skins are recorded instead of acting on the test
// program.

#include <QWidget>
#include <memory>

#include "app/GlobalState.h"
#include "app/MainUi.h"
#include "app/SectionButtons.h"
#include "app/WindowShell.h"
#include "platform/CommonDialog.h"
#include "platform/ui/SizeLimiter.h"
#include "support/TestServices.h"

namespace quorvi::test {

struct ShellFixture {
    TestServices ts;
    GlobalState state;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    MainUi ui = buildMainWindowDesign(window.get());
    CommonDialog dialog{*ts.services.dialogs};
    int videoSiteOpened = 0;
    SectionButtons sections{ui, [this] { ++videoSiteOpened; }};
    QList<int> exitCodes;
    int systemMoves = 0;
    QStringList styleSheets;
    // Whether the desktop has a tray host (offscreen has none of its own).
    bool trayHost = true;
    std::unique_ptr<WindowShell> shell;

    // Engine placements as the shell asked for them, per engine.
    QList<QRect> flvPlaced, p2pPlaced;

    ShellFixture() {
        WindowShell::Hooks hooks;
        hooks.exitProgram = [this](int code) { exitCodes << code; };
        hooks.startMove = [this](QWindow*) {
            ++systemMoves;
            return true;
        };
        hooks.applySkin = [this](const QString& sheet) { styleSheets << sheet; };
        hooks.trayHostAvailable = [this] { return trayHost; };
        shell = std::make_unique<WindowShell>(ui, ts.services, state, dialog, sections, hooks);
        shell->engines().setFlvPlacement([this](const QRect& r) { flvPlaced << r; });
        shell->engines().setP2pPlacement([this](const QRect& r) { p2pPlaced << r; });
        state.normalMode = 1;
    }
    ~ShellFixture() {
        shell.reset();
        window.reset();
    }

    // Shows the window with the outer size W × H.
    void showAt(int W, int H) {
        window->move(50, 50);
        resizeOuter(W, H);
        window->show();
        waitUntil([&] { return window->isVisible(); });
    }
    void resizeOuter(int W, int H) {
        window->resize(W - SizeLimiter::kFrameWidth, H - SizeLimiter::kFrameHeight);
    }
};

}  // namespace quorvi::test
