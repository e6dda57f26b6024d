#pragma once
#include <QMap>
#include <QStringList>
#include <QTcpServer>

namespace quorvi::test {

// A loopback web server on a free port serving files held in memory (paths
// are matched after percent-decoding, as UTF-8). Missing files get 404.
// Records every path asked, in order.
class LocalSite : public QObject {
  public:
    LocalSite();
    QString base() const;
    void setFile(const QString& path, const QByteArray& body) { files_[path] = body; }
    QStringList requests;

    // An address where nothing listens.
    static QString unreachableBase();

  private:
    QTcpServer server_;
    QMap<QString, QByteArray> files_;
};

}  // namespace quorvi::test
