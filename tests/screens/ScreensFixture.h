#pragma once
// The window shell on a desktop of two screens (see two-screens.json, which
// the test program is run with).

#include <QGuiApplication>
#include <QScreen>

#include "app/ShellFixture.h"

namespace quorvi::test {

inline constexpr const char* kTwoScreensHint =
    "needs two screens: run with "
    "QT_QPA_PLATFORM=offscreen:configfile=tests/screens/two-screens.json (ctest does)";

// The left screen 1920 × 1080 at 0, 0 and the right one 1280 × 1024 at 1920, 0.
inline bool hasTwoScreens() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.size() == 2 && screens[0]->geometry() == QRect(0, 0, 1920, 1080) &&
           screens[1]->geometry() == QRect(1920, 0, 1280, 1024);
}

}  // namespace quorvi::test
