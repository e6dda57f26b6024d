/*
 * Serves pages held in memory over HTTP on a loopback port picked by the system, so tests can make
 * real page loads. Each socket's bytes are gathered in its own buffer until a full header block
 * arrives; serve() then records the requested path, looks up the page and writes the reply after
 * that page's delay, closing the connection afterwards. anchorPage builds simple HTML bodies for
 * such pages.
 */
#include "PageServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace quorvi::test {

PageServer::PageServer() {
    // Port 0 lets the system pick a free port; base() reads it back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Removing the buffer when a socket is destroyed keeps buffers_ limited to sockets
            // that still exist.
            connect(socket, &QObject::destroyed, this, [this, socket] { buffers_.remove(socket); });
        }
    });
}

PageServer::~PageServer() {
    server_.close();
}

QString PageServer::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void PageServer::serve(QTcpSocket* socket) {
    // operator[] creates an empty buffer on a socket's first data; a request split over several
    // readyRead signals is joined here until the blank line that ends the headers arrives.
    QByteArray& pending = buffers_[socket];
    pending += socket->readAll();
    const qsizetype headerEnd = pending.indexOf("\r\n\r\n");
    if (headerEnd < 0) return;
    // Only the request line is parsed: "GET /a.html HTTP/1.1" splits into three parts and the path
    // is "/a.html".
    const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
    pending.clear();
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
    requests_ << path;

    QByteArray reply;
    const auto it = pages_.constFind(path);
    if (it == pages_.constEnd()) {
        // Content-Length 9 is the byte count of "not found".
        reply =
            "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
            "Connection: close\r\n\r\nnot found";
    } else {
        if (it->never) return;
        reply = "HTTP/1.1 200 OK\r\nContent-Type: " + it->contentType +
                "\r\nCache-Control: no-store\r\nContent-Length: " +
                QByteArray::number(it->body.size()) + "\r\nConnection: close\r\n\r\n" + it->body;
    }
    // The guard lets the delayed write skip a socket that was deleted after its client
    // disconnected during the delay.
    QPointer<QTcpSocket> guard(socket);
    const int delay = it == pages_.constEnd() ? 0 : it->delayMs;
    QTimer::singleShot(delay, this, [guard, reply] {
        if (!guard) return;
        guard->write(reply);
        guard->disconnectFromHost();
    });
}

// Names and links are inserted without HTML escaping; the multi-argument arg fills %1 with the
// link and %2 with the name in one pass.
QString anchorPage(const QList<QPair<QString, QString>>& anchors, const QString& title) {
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") +
                   title + QStringLiteral("</title></head><body>\n");
    for (const auto& [name, link] : anchors)
        html += QStringLiteral("<a href=\"%1\">%2</a><br>\n").arg(link, name);
    return html + QStringLiteral("</body></html>\n");
}

}  // namespace quorvi::test
