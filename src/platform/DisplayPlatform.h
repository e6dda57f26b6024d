#pragma once

namespace quorvi {

// In a Wayland session that also offers X11 (XWayland), the program runs as
// an X11 client: window placement, edge snapping, the global F11 key and
// screen capture need X11. A platform the user chose (QT_QPA_PLATFORM or
// -platform) is kept. Call before the application object is made.
void preferX11OnWayland(int argc, char** argv);

}  // namespace quorvi
