// A Wayland session that also offers X11 runs the program on XWayland unless
// the user chose a platform.

#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

#include "platform/DisplayPlatform.h"

namespace quorvi {
namespace {

// One environment and command line; qgetenv gives an empty value both for unset and for empty, so
// a null expected means the variable must end empty or unset.
struct Case {
    const char* wayland;   // WAYLAND_DISPLAY, null: unset
    const char* display;   // DISPLAY
    const char* platform;  // QT_QPA_PLATFORM before
    std::vector<const char*> args;
    const char* expected;  // QT_QPA_PLATFORM after, null: unset
};

void setOrUnset(const char* name, const char* value) {
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

TEST(DisplayPlatformTest, XcbInWaylandSessionsWithX11UnlessChosen) {
    const QByteArray saved[] = {qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"),
                                qgetenv("QT_QPA_PLATFORM")};
    const Case cases[] = {
        {"wayland-0", ":0", nullptr, {}, "xcb"},
        {"wayland-0", ":0", "wayland", {}, "wayland"},
        {"wayland-0", ":0", nullptr, {"-platform", "wayland"}, nullptr},
        {"wayland-0", ":0", nullptr, {"--platform", "wayland"}, nullptr},
        {"wayland-0", nullptr, nullptr, {}, nullptr},  // no XWayland: Qt's own choice
        {nullptr, ":0", nullptr, {}, nullptr},         // plain X11 session
        {"", ":0", nullptr, {}, nullptr},
    };
    for (const Case& c : cases) {
        setOrUnset("WAYLAND_DISPLAY", c.wayland);
        setOrUnset("DISPLAY", c.display);
        setOrUnset("QT_QPA_PLATFORM", c.platform);
        // argv[0] stands for the program name as in main, with the case's arguments after it; the
        // function is given a writable char array.
        std::vector<char*> argv{const_cast<char*>("quorvi")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        preferX11OnWayland(static_cast<int>(argv.size()), argv.data());
        const QByteArray after = qgetenv("QT_QPA_PLATFORM");
        // The message names the case's inputs, as the loop has no SCOPED_TRACE.
        EXPECT_EQ(after, QByteArray(c.expected ? c.expected : ""))
            << (c.wayland ? c.wayland : "-") << " " << (c.display ? c.display : "-") << " "
            << c.args.size();
    }
    // Restores the three variables; for the two display variables an empty saved value is treated
    // as unset.
    qputenv("WAYLAND_DISPLAY", saved[0]);
    qputenv("DISPLAY", saved[1]);
    qputenv("QT_QPA_PLATFORM", saved[2]);
    if (saved[0].isEmpty()) qunsetenv("WAYLAND_DISPLAY");
    if (saved[1].isEmpty()) qunsetenv("DISPLAY");
}

}  // namespace
}  // namespace quorvi
