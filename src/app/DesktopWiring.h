#pragma once
#include <QDBusConnection>
#include <memory>

namespace quorvi {

class DesktopBus;
class MainWindow;

// The window's player on the session bus: the desktop's raise and quit reach
// the window, and the video-site viewer's player window is followed.
std::unique_ptr<DesktopBus> makeDesktopBus(MainWindow& window, QDBusConnection bus);

}  // namespace quorvi
