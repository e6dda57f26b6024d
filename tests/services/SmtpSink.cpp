/*
 * Runs a Python SMTP sink as a child process and reads its standard output line by line. A "PORT
 * n" line gives the listening port, and every other line is one received mail as a JSON object.
 * The constructor turns Options into command-line flags and waits up to 15 s for the port or for
 * the process to exit. The destructor closes the sink's input and waits, killing it if needed.
 * received waits for a number of mails. Two helpers run openssl to make either a self-signed
 * certificate or a CA plus a server certificate it signs.
 */
#include "SmtpSink.h"

#include <QFile>
#include <QJsonDocument>

#include "support/BuildPaths.h"
#include "support/TestServices.h"

namespace quorvi::test {

SmtpSink::SmtpSink(const Options& options) {
    QStringList args{sourceDir() + QStringLiteral("/tests/services/smtp_sink.py")};
    if (!options.user.isEmpty()) {
        // The password flag is passed only together with a user. With an empty user, no login
        // flags are passed at all.
        args << "--user" << options.user << "--password" << options.password;
    }
    if (!options.certFile.isEmpty())
        args << "--cert" << options.certFile << "--key" << options.keyFile;
    if (options.failData) args << "--fail-data";
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { readLines(); });
    QObject::connect(&process_, &QProcess::readyReadStandardError,
                     [this] { log_ += QString::fromUtf8(process_.readAllStandardError()); });
    process_.start(QStringLiteral("/usr/bin/python3"), args);
    // The wait also ends if the process stops, so port_ stays 0 when it exits before announcing a
    // port or fails to start.
    waitUntil([this] { return port_ > 0 || process_.state() == QProcess::NotRunning; }, 15000);
}

SmtpSink::~SmtpSink() {
    process_.closeWriteChannel();  // the sink ends when its input closes
    // The sink gets 5 s to end by itself, then it is killed and given 2 s more.
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

void SmtpSink::readLines() {
    // Output can arrive in pieces, so pending_ keeps any unfinished tail until its newline comes.
    pending_ += process_.readAllStandardOutput();
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QByteArray line = pending_.left(end);
        pending_.remove(0, end + 1);
        if (line.startsWith("PORT ")) {
            // "PORT 40123" gives 40123, taken from the text after the five-character prefix.
            port_ = line.mid(5).toInt();
        } else {
            // A line that is not valid JSON gives an empty object, which is still counted as a
            // mail.
            messages_ << QJsonDocument::fromJson(line).object();
        }
    }
}

QList<QJsonObject> SmtpSink::received(int count, int waitMs) {
    // Returns every mail received so far, which may be fewer than count if the wait ran out, or
    // more.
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

bool makeThrowawayCa(const QString& folder, ThrowawayCa* out) {
    out->caFile = folder + "/ca.pem";
    out->certFile = folder + "/server.pem";
    out->keyFile = folder + "/server.key";
    const QString caKey = folder + "/ca.key", request = folder + "/server.csr",
                  extensions = folder + "/server.ext";
    QFile ext(extensions);
    if (!ext.open(QIODevice::WriteOnly)) return false;
    // These extensions make the server certificate a non-CA leaf for server authentication, valid
    // for IP 127.0.0.1.
    ext.write(
        "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
        "extendedKeyUsage=serverAuth\n");
    ext.close();
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // Three openssl steps run in this order, each using files written by the one before. First a
    // self-signed P-256 CA, then a server key and signing request, and finally that request signed
    // by the CA with the extensions file.
    const QList<QStringList> steps = {
        QStringList{"req", "-x509"} + ec +
            QStringList{"-days", "1", "-subj", "/CN=QUORVI throwaway test CA", "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign", "-keyout", caKey, "-out",
                        out->caFile},
        QStringList{"req"} + ec +
            QStringList{"-subj", "/CN=127.0.0.1", "-keyout", out->keyFile, "-out", request},
        QStringList{"x509", "-req", "-in", request, "-CA", out->caFile, "-CAkey", caKey,
                    "-CAcreateserial", "-days", "1", "-extfile", extensions, "-out", out->certFile},
    };
    for (const QStringList& args : steps) {
        QProcess openssl;
        openssl.start("openssl", args);
        // Stops at the first step that times out, crashes or exits non-zero, and puts the process
        // error and openssl's stderr into out->error.
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            out->error = QStringLiteral("openssl (Debian package openssl) failed: ") +
                         openssl.errorString() + " " +
                         QString::fromLocal8Bit(openssl.readAllStandardError());
            return false;
        }
    }
    return true;
}

}  // namespace quorvi::test
