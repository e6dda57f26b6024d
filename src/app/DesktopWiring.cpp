/*
 * Builds the DesktopBus for MainWindow from its playback units, engines and playback. Its hooks
 * raise the window, exit without asking and read the guide's title on air for a programme. The
 * window's player-window signal and the now-playing column's updates are then connected to the
 * remote. The bus therefore follows the viewer's player and refreshes when the programme on air
 * changes.
 */
#include "app/DesktopWiring.h"

#include "app/MainWindow.h"
#include "app/PlaybackUnitsFromUi.h"
#include "app/WindowModes.h"
#include "app/WindowShell.h"
#include "features/desktop/DesktopBus.h"
#include "features/guide/GuideFeatures.h"
#include "features/guide/NowPlayingColumn.h"
#include "playback/Playback.h"

namespace quorvi {

std::unique_ptr<DesktopBus> makeDesktopBus(MainWindow& window, QDBusConnection bus) {
    PlaybackRemote::Hooks hooks;
    hooks.raise = [&window] {
        // Also from the tray: the hidden or minimised window comes back on top.
        window.shell().modes().showMain();
        if (window.isMinimized()) window.showNormal();
        window.raise();
        window.activateWindow();
    };
    hooks.quit = [&window] { window.shell().exitPrompt().exitNow(); };
    // Lets the bus show the title that the guide gives as on air for a programme.
    hooks.guideTitle = [&window](const QString& programme) {
        return window.guide().titleOnAir(programme);
    };
    Playback& playback = window.playback();
    auto desktop = std::make_unique<DesktopBus>(
        DesktopBus::Parts{playbackUnits(window.ui()),
                          PlaybackEngines{window.state().flvPlayer, window.state().qvodControl,
                                          playback.mediaPlayer()},
                          playback, std::move(hooks)},
        std::move(bus));
    // The remote lives inside the desktop object, so these connections can only be made once it is
    // built.
    QObject::connect(&window, &MainWindow::playerWindowPlaying, &desktop->remote(),
                     &PlaybackRemote::followPlayerWindow);
    // The programme on air changes at its boundary.
    QObject::connect(&window.nowPlaying(), &NowPlayingColumn::updated, &desktop->remote(),
                     &PlaybackRemote::refresh);
    return desktop;
}

}  // namespace quorvi
