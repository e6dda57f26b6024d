/*
 * Checks at start-up whether the P2P player file named in the registry exists. When it does not,
 * it shows a modal reminder window that can open the download page through the shell.
 */
#include "playback/P2pInstallCheck.h"

#include <QFileInfo>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "playback/QvodReminderWindow.h"

namespace quorvi {

P2pInstallCheck::P2pInstallCheck(const Registry& registry, Shell& shell, Dialogs& dialogs,
                                 QString downloadPage)
    : registry_(registry),
      shell_(shell),
      dialogs_(dialogs),
      downloadPage_(std::move(downloadPage)) {}

bool P2pInstallCheck::playerInstalled() const {
    // A folder without the player counts as not installed.
    return QFileInfo(p2pPlayerFile(registry_)).isFile();
}

bool P2pInstallCheck::run(QWidget* parent) {
    // Nothing is shown when the player is present.
    if (playerInstalled()) return false;
    // The callback opens the download page and captures this object. The window runs to its end in
    // runWindow, while the check is still alive.
    QvodReminderWindow window([this] { shell_.openUrl(downloadPage_); }, parent);
    dialogs_.runWindow(window);
    return true;
}

}  // namespace quorvi
