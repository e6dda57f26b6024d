#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

namespace quorvi::test {

// A small HTTP server on a free loopback port, answering from pages held in
// memory. A page can answer late, or never; unknown paths get 404. It runs on
// the test's own thread: it answers while the test processes events.
class PageServer : public QObject {
    Q_OBJECT
  public:
    struct Page {
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        int delayMs = 0;     // answer this much later
        bool never = false;  // keep the connection open without answering
    };

    PageServer();
    ~PageServer() override;

    void put(const QString& path, Page page) { pages_.insert(path, std::move(page)); }
    void putHtml(const QString& path, const QString& html) { put(path, Page{html.toUtf8()}); }
    QString base() const;  // "http://127.0.0.1:PORT"
    QString url(const QString& path) const { return base() + path; }
    // Paths asked for, in order.
    const QStringList& requests() const { return requests_; }

  private:
    void serve(QTcpSocket* socket);

    QTcpServer server_;
    QHash<QString, Page> pages_;
    QStringList requests_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

// A page whose anchors are "<a href=LINK>NAME</a>" for each pair.
QString anchorPage(const QList<QPair<QString, QString>>& anchors, const QString& title = {});

}  // namespace quorvi::test
