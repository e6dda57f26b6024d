/*
 * Serves in-memory files over HTTP on loopback. Each new connection gets its own buffer, which
 * collects the request until the blank line that ends the head. The path in the request line is
 * then percent-decoded, recorded in requests and answered with 200 or 404, after which the
 * connection is closed. base and unreachableBase build loopback URLs from a port number.
 */
#include "LocalSite.h"

#include <QTcpSocket>
#include <QUrl>
#include <memory>

namespace quorvi::test {

LocalSite::LocalSite() {
    // Port 0 lets the system pick a free port, which base reads back with serverPort.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            // The buffer is shared with the handler so it survives across several readyRead calls
            // for the same socket.
            auto head = std::make_shared<QByteArray>();
            connect(s, &QTcpSocket::readyRead, s, [this, s, head] {
                *head += s->readAll();
                if (!head->contains("\r\n\r\n")) return;
                // A request line such as "GET /a%20b.txt HTTP/1.1" splits into three parts, and
                // part 1 decodes to "/a b.txt". With fewer than two parts the path is empty.
                const QList<QByteArray> line = head->left(head->indexOf("\r\n")).split(' ');
                const QString path =
                    line.size() > 1 ? QUrl::fromPercentEncoding(line[1]) : QString();
                requests << path;
                QByteArray reply;
                if (files_.contains(path)) {
                    const QByteArray& body = files_[path];
                    const QByteArray type = path.endsWith(".txt") ? "text/plain" : "text/html";
                    reply = "HTTP/1.1 200 OK\r\nContent-Type: " + type +
                            "\r\nContent-Length: " + QByteArray::number(body.size()) +
                            "\r\nConnection: close\r\n\r\n" + body;
                } else {
                    reply =
                        "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\n"
                        "not found";
                }
                head->clear();
                s->write(reply);
                s->disconnectFromHost();
            });
        }
    });
}

QString LocalSite::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

QString LocalSite::unreachableBase() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    // The port was free when probed, and after close nothing listens on it.
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

}  // namespace quorvi::test
