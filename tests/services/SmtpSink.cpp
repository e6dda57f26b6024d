#include "SmtpSink.h"

#include <QJsonDocument>

#include "support/TestServices.h"

namespace quorvi::test {

SmtpSink::SmtpSink(const Options& options) {
    QStringList args{QStringLiteral(QUORVI_SOURCE_DIR "/tests/services/smtp_sink.py")};
    if (!options.user.isEmpty()) {
        args << "--user" << options.user << "--password" << options.password;
    }
    if (!options.certFile.isEmpty())
        args << "--cert" << options.certFile << "--key" << options.keyFile;
    if (options.failData) args << "--fail-data";
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { readLines(); });
    QObject::connect(&process_, &QProcess::readyReadStandardError,
                     [this] { log_ += QString::fromUtf8(process_.readAllStandardError()); });
    process_.start(QStringLiteral("/usr/bin/python3"), args);
    waitUntil([this] { return port_ > 0 || process_.state() == QProcess::NotRunning; }, 15000);
}

SmtpSink::~SmtpSink() {
    process_.closeWriteChannel();  // the sink ends when its input closes
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

void SmtpSink::readLines() {
    pending_ += process_.readAllStandardOutput();
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QByteArray line = pending_.left(end);
        pending_.remove(0, end + 1);
        if (line.startsWith("PORT ")) {
            port_ = line.mid(5).toInt();
        } else {
            messages_ << QJsonDocument::fromJson(line).object();
        }
    }
}

QList<QJsonObject> SmtpSink::received(int count, int waitMs) {
    waitUntil([&] { return messages_.size() >= count; }, waitMs);
    return messages_;
}

bool makeSelfSignedCertificate(const QString& folder, QString* certFile, QString* keyFile) {
    *certFile = folder + "/cert.pem";
    *keyFile = folder + "/key.pem";
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                              "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                              "-keyout", *keyFile, "-out", *certFile});
    return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
}

}  // namespace quorvi::test
