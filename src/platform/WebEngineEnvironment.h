#pragma once
#include <QByteArray>
#include <QStringList>

namespace quorvi {

// Chromium's sandbox stays on unless the user asks for it to go off, in one
// of four ways: the option `--no-sandbox`, QUORVI_NO_SANDBOX=1, or Qt's own
// QTWEBENGINE_DISABLE_SANDBOX=1 or `--no-sandbox` in QTWEBENGINE_CHROMIUM_FLAGS
// (the web engine obeys those two whatever the program does). The sandbox cannot
// run as root: started as root without one of them, the program ends.
struct SandboxChoice {
    bool off = false;      // switched off, as asked
    bool refused = false;  // root without asking: the program must not start
};
SandboxChoice chooseSandbox(const QStringList& arguments, const QByteArray& noSandboxVariable,
                            const QByteArray& chromiumFlags, bool root,
                            const QByteArray& qtDisableSandboxVariable = {});
// What a refused start says on stderr.
extern const char kSandboxRefusal[];

// Must run before the QApplication is created, with the program's arguments:
// settles the sandbox (see chooseSandbox) and shares GL contexts for the web
// views. False when the program must end at once (the reason is on stderr).
// Unless debugging, the engine's and the pages' diagnostics are not printed.
bool prepareWebEngineEnvironment(int argc, char** argv);

// QUORVI_DEBUG=1: diagnostics of the program's peers are printed.
bool debugging();

// After the QApplication exists: libmpv needs the C numeric locale.
void prepareNumericLocale();

}  // namespace quorvi
