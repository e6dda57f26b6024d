#pragma once
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

namespace quorvi::test {

// A real aiosmtpd server on a free loopback port (tests/services/smtp_sink.py).
// Each received message is decoded by Python's email package.
class SmtpSink {
  public:
    struct Options {
        QString user, password;     // require AUTH with these when user is set
        QString certFile, keyFile;  // offer STARTTLS when set
        bool failData = false;      // refuse every message at DATA
    };
    explicit SmtpSink(const Options& options);
    ~SmtpSink();

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    // Messages received so far (waits up to `waitMs` for at least `count`).
    QList<QJsonObject> received(int count = 0, int waitMs = 10000);
    QString log() const { return log_; }

  private:
    void readLines();
    QProcess process_;
    int port_ = 0;
    QByteArray pending_;
    QList<QJsonObject> messages_;
    QString log_;
};

// A self-signed certificate for 127.0.0.1 made with openssl in `folder`;
// returns false when openssl failed.
bool makeSelfSignedCertificate(const QString& folder, QString* certFile, QString* keyFile);

// A throwaway certificate authority made with openssl in `folder`, and a
// server certificate for 127.0.0.1 that it signed. False when openssl failed
// (`error` then says how).
struct ThrowawayCa {
    QString caFile;    // the authority's certificate, for the client
    QString certFile;  // the server's certificate and key
    QString keyFile;
    QString error;
};
bool makeThrowawayCa(const QString& folder, ThrowawayCa* out);

}  // namespace quorvi::test
