/*
 * Prepares the web engine's start-up environment. It decides the sandbox from one option and three
 * environment settings, and refuses a root start that has no opt-out. It then writes the Chromium
 * flags back to QTWEBENGINE_CHROMIUM_FLAGS. prepareWebEngineEnvironment runs before the
 * QApplication exists, prepareNumericLocale after it.
 */
#include "platform/WebEngineEnvironment.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QtGlobal>
#include <clocale>
#include <cstdio>

namespace quorvi {

namespace {
// Matches whole space-separated tokens only, so "--no-sandbox" inside a longer word does not
// count; runs of spaces just add empty tokens.
bool hasFlag(const QByteArray& flags, const QByteArray& flag) {
    return flags.split(' ').contains(flag);
}
}  // namespace

const char kSandboxRefusal[] =
    "quorvi: running as root without the web engine's sandbox is not allowed.\n"
    "Run QUORVI as a normal user, or switch the sandbox off explicitly with one of:\n"
    "  the option --no-sandbox\n"
    "  QUORVI_NO_SANDBOX=1\n"
    "  QTWEBENGINE_DISABLE_SANDBOX=1\n"
    "  --no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS\n";

SandboxChoice chooseSandbox(const QStringList& arguments, const QByteArray& noSandboxVariable,
                            const QByteArray& chromiumFlags, bool root,
                            const QByteArray& qtDisableSandboxVariable) {
    SandboxChoice choice;
    // mid(1) skips argv[0], the program's own name; each variable counts only when it is exactly
    // "1".
    choice.off = arguments.mid(1).contains(QStringLiteral("--no-sandbox")) ||
                 noSandboxVariable == "1" || qtDisableSandboxVariable == "1" ||
                 hasFlag(chromiumFlags, "--no-sandbox");
    choice.refused = root && !choice.off;
    return choice;
}

bool prepareWebEngineEnvironment(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    const SandboxChoice sandbox =
        chooseSandbox(arguments, qgetenv("QUORVI_NO_SANDBOX"), flags, ::geteuid() == 0,
                      qgetenv("QTWEBENGINE_DISABLE_SANDBOX"));
    if (sandbox.refused) {
        std::fputs(kSandboxRefusal, stderr);
        return false;
    }
    // The flag is added only when absent, so a user's own --no-sandbox is not written twice.
    if (sandbox.off && !hasFlag(flags, "--no-sandbox")) flags += " --no-sandbox";
    // No background fetches of Chromium's own: the program talks only to the sites it shows.
    if (!hasFlag(flags, "--disable-background-networking"))
        flags += " --disable-background-networking --disable-component-update";
    if (!debugging()) {
        // A normal run prints nothing the user cannot act on: not the web
        // engine's start-up report, not Chromium's own log, not the pages'
        // script console. QUORVI_DEBUG=1 shows them all.
        if (!flags.contains("--log-level")) flags += " --log-level=3";
        QLoggingCategory::setFilterRules(
            QStringLiteral("qt.webenginecontext.info=false\n"
                           "qt.webenginecontext.debug=false\n"
                           "js=false\n"));
    }
    // Each appended flag starts with a space; trimming drops it when the variable was empty, e.g.
    // "" ends as "--disable-background-networking --disable-component-update --log-level=3".
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    // Qt needs this attribute set before the application object exists, which is why it is set
    // here.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}

bool debugging() {
    return qgetenv("QUORVI_DEBUG") == "1";
}

void prepareNumericLocale() {
    // Only LC_NUMERIC is reset; the other locale categories stay as they are.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace quorvi
