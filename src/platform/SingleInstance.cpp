#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <memory>

namespace quorvi {

namespace {

constexpr int kHandOverWaitMs = 2000;
constexpr qint64 kMaxMessage = 64 * 1024;

// Writes all of `data`, or gives up.
bool writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + done,
                                 static_cast<size_t>(data.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Whether the peer of a connected local socket runs as this user.
bool peerIsThisUser(qintptr fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

}  // namespace

QString SingleInstance::socketPath() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/quorvi.socket");
    // A folder only this user can enter.
    const QString folder =
        QDir::tempPath() + QStringLiteral("/quorvi-") + QString::number(::getuid());
    const QByteArray f = QFile::encodeName(folder);
    ::mkdir(f.constData(), 0700);
    struct stat st {};
    if (::lstat(f.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return folder + QStringLiteral("/quorvi.socket");
}

QStringList SingleInstance::arguments(int argc, char** argv) {
    QStringList out;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.isEmpty() || a.startsWith(QLatin1Char('-'))) continue;
        const bool hasScheme = a.contains(QStringLiteral("://")) ||
                               a.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive);
        out << (hasScheme || QDir::isAbsolutePath(a) ? a : QFileInfo(a).absoluteFilePath());
    }
    return out;
}

namespace {

// A socket connected to `path`, or -1 with errno set.
int connectTo(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (p.isEmpty() || static_cast<size_t>(p.size()) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, p.constData(), static_cast<size_t>(p.size()));
    // Without waiting: a listener whose queue is full fails at once (EAGAIN).
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

// Whether a connection attempt failed because nobody listens there (no
// socket, or one its program left behind).
bool nobodyListens(int error) {
    return error == ECONNREFUSED || error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
}

}  // namespace

SingleInstance::HandOver SingleInstance::handOver(const QString& path,
                                                  const QStringList& arguments) {
    if (path.isEmpty()) return HandOver::NobodyListens;
    const int fd = connectTo(path);
    // A full queue or a socket this user may not use: somebody is there.
    if (fd < 0) return nobodyListens(errno) ? HandOver::NobodyListens : HandOver::NoAnswer;
    bool taken = false;
    {
        QByteArray message;
        for (const QString& a : arguments) message += a.toUtf8() + '\0';
        // Four bytes of length (big-endian), then the arguments.
        const quint32 n = static_cast<quint32>(message.size());
        const char length[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                                static_cast<char>(n >> 8), static_cast<char>(n)};
        if (message.size() <= kMaxMessage && writeAll(fd, QByteArray(length, 4) + message)) {
            // The running program answers one byte once it has the arguments.
            pollfd pfd{fd, POLLIN, 0};
            char ack = 0;
            taken = ::poll(&pfd, 1, kHandOverWaitMs) == 1 && ::recv(fd, &ack, 1, 0) == 1;
        }
    }
    ::close(fd);
    return taken ? HandOver::Taken : HandOver::NoAnswer;
}

SingleInstance::SingleInstance(const QString& path, QObject* parent)
    : QObject(parent), path_(path) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() {
    server_.close();
}

bool SingleInstance::listen() {
    if (path_.isEmpty()) return false;
    // Qt binds a socket with access options beside the path and moves it
    // over whatever is there, so a program still listening is asked first:
    // one that did not answer the hand-over may still be running, and keeps
    // its socket. Only one nobody listens on is replaced.
    if (const int fd = connectTo(path_); fd >= 0 || !nobodyListens(errno)) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    if (server_.listen(path_)) return true;
    if (server_.serverError() != QAbstractSocket::AddressInUseError) return false;
    QLocalServer::removeServer(path_);
    return server_.listen(path_);
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A client that says nothing is dropped after a while.
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, &QLocalSocket::abort);
        timer->start(kHandOverWaitMs);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, timer] {
            *buffer += socket->readAll();
            if (buffer->size() < 4 || !timer->isActive()) return;
            const auto* b = reinterpret_cast<const uchar*>(buffer->constData());
            const qint64 n = (qint64(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
            if (n > kMaxMessage) {
                socket->abort();
                return;
            }
            if (buffer->size() < 4 + n) return;
            timer->stop();
            QStringList arguments;
            for (const QByteArray& part : buffer->mid(4, n).split('\0'))
                if (!part.isEmpty()) arguments << QString::fromUtf8(part);
            socket->write("1", 1);
            socket->flush();
            socket->disconnectFromServer();
            emit argumentsReceived(arguments);
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

}  // namespace quorvi
