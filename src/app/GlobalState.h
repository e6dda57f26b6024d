#pragma once
#include <QSize>
#include <QString>
#include <memory>

#include "hosting/QvodControl.h"
#include "playback/FlvPlayer.h"

namespace quorvi {

class ComponentRegistry;

// Program-wide state, one instance for the whole run, built before MainWindow
// and released after it.
struct GlobalState {
    // The players take their controls from `components` (none: no control
    // can be created, as when none is installed).
    explicit GlobalState(std::shared_ptr<const ComponentRegistry> components = nullptr)
        : flvPlayer(components), qvodControl(components) {}

    // The FLV engine with its Flash control; its control is created at start-up.
    FlvPlayer flvPlayer;
    // The P2P player control; its host is created at start-up.
    QvodControl qvodControl;
    // 1 = MainWindow in normal mode, 0 = full screen; 0 until start-up sets 1.
    int normalMode = 0;
    // Window size saved on entering full screen.
    QSize savedWindowSize{0, 0};
    // The screen's width, read once at start-up.
    int startupScreenWidth = 0;
    // Built-in version, set at start-up.
    QString version;
};

}  // namespace quorvi
