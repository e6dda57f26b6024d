/*
 * Checks the path with stat, opens it without blocking, checks the descriptor again with fstat,
 * and hands it to QFile, which closes it from then on.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvi {

FileOpen openRegularFile(QFile& file, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    // An empty encoded name counts as Missing; stat follows symbolic links, so a link to a regular
    // file is accepted.
    if (name.isEmpty() || ::stat(name.constData(), &before) != 0) return FileOpen::Missing;
    if (!S_ISREG(before.st_mode)) return FileOpen::NotRegular;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return FileOpen::Failed;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return FileOpen::NotRegular;
    }
    // Reads of a regular file wait on no one: back to ordinary reads.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileOpen::Failed;
    }
    return FileOpen::Opened;
}

}  // namespace quorvi
