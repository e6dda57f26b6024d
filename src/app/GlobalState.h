#pragma once
#include <QSize>
#include <QString>

namespace quorvi {

// Program-wide state, one instance for the whole run, built before MainWindow
// and released after it.
struct GlobalState {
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
