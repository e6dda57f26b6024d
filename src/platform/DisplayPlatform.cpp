/*
 * Sets QT_QPA_PLATFORM to xcb only when both Wayland and X11 displays exist and the user named no
 * platform in the environment or on the command line.
 */
#include "platform/DisplayPlatform.h"

#include <QByteArray>
#include <cstring>

namespace quorvi {

void preferX11OnWayland(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    // Index 0 is the program name.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0 ||
            std::strncmp(argv[i], "-platform=", 10) == 0)
            return;
    qputenv("QT_QPA_PLATFORM", "xcb");
}

}  // namespace quorvi
