/*
 * Linux versions of two shell services. One opens an address with the desktop's handler. The other
 * ends processes by image name: it walks /proc, takes each process's name from its command line or
 * comm, and sends SIGTERM to matches owned by the current user.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "platform/Shell.h"

namespace quorvi {

void DesktopShell::openUrl(const QString& address) {
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

QString processImageName(long pid) {
    const QString dir = QStringLiteral("/proc/%1").arg(pid);
    struct stat st {};
    // The /proc directory's owner is the process's user, so other users' processes give empty text
    // and never match.
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != ::getuid()) return {};
    // The file name of argv[0] (Windows programs run under a loader carry a
    // backslash path there), else the kernel's short command name.
    QFile cmdline(dir + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray all = cmdline.readAll();
        // cmdline holds NUL-separated arguments, so this takes argv[0]; with no NUL, indexOf gives
        // -1 and left() keeps the whole buffer.
        QString first = QFile::decodeName(all.left(all.indexOf('\0')));
        first = first.mid(first.lastIndexOf(QLatin1Char('/')) + 1);
        // Both separators are stripped in turn, e.g. "C:\apps\tool.exe" becomes "tool.exe".
        first = first.mid(first.lastIndexOf(QLatin1Char('\\')) + 1);
        if (!first.isEmpty()) return first;
    }
    QFile comm(dir + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly)) return QString::fromUtf8(comm.readAll()).trimmed();
    return {};
}

int DesktopShell::endProcessesByName(const QString& imageName) {
    int ended = 0;
    const long self = static_cast<long>(::getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        const long pid = entry.toLong(&numeric);
        // Non-numeric entries such as "self" are skipped, and so is this program's own pid.
        if (!numeric || pid == self) continue;
        if (processImageName(pid).compare(imageName, Qt::CaseInsensitive) != 0) continue;
        // Counts signals the kernel accepted, not processes that have actually exited.
        if (::kill(static_cast<pid_t>(pid), SIGTERM) == 0) ++ended;
    }
    return ended;
}

}  // namespace quorvi
