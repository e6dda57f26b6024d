// The feedback mail with a password set: the password goes only over TLS
// with a certificate that checks out. A server that offers no STARTTLS, one
// whose handshake breaks and one whose certificate nobody here vouches for
// get no password; the send is told as a failure and the typed message
// stays. Addresses are checked whole, to their very end.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "FaultSupport.h"
#include "SmtpSink.h"
#include "services/ReportWindow.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// Used as the login and, in showsPassword, as the user inside the AUTH PLAIN credentials; both
// values are only compared as bytes.
const QString kUser = QStringLiteral("report@quorvi.example");
const QString kPassword = QStringLiteral("k20261212");

// A loopback SMTP peer that takes anything, logins included, and keeps every
// byte it was sent. `offerStartTls`: it offers STARTTLS and then answers the
// handshake with plain text.
class RecordingMailServer : public QObject {
  public:
    explicit RecordingMailServer(bool offerStartTls) : startTls_(offerStartTls) {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                // The greeting goes out at once, so the client can go straight on to EHLO.
                s->write("220 quorvi.example ESMTP\r\n");
                connect(s, &QTcpSocket::readyRead, s, [this, s] { readFrom(s); });
            }
        });
    }
    int port() const { return server_.serverPort(); }
    QByteArray received;

  private:
    void readFrom(QTcpSocket* s) {
        // received keeps every byte for the test; pending_ keeps only the tail not yet parsed, so
        // a line split across two reads is completed on the next readyRead, for example "EHLO
        // a\r\nMA" handles "EHLO a" and keeps "MA".
        const QByteArray bytes = s->readAll();
        received += bytes;
        pending_ += bytes;
        qsizetype end;
        while ((end = pending_.indexOf("\r\n")) >= 0) {
            const QByteArray line = pending_.left(end);
            pending_.remove(0, end + 2);
            // After a bare AUTH, the next line is the client's credentials, which are accepted
            // whatever they are.
            if (inAuth_) {  // the login's answer to "334"
                inAuth_ = false;
                s->write("235 accepted\r\n");
                continue;
            }
            // Body lines are ignored until a lone ".", which ends SMTP data.
            if (inData_) {
                if (line == ".") {
                    inData_ = false;
                    s->write("250 queued\r\n");
                }
                continue;
            }
            // The verb is the text before the first space; with no space, indexOf gives -1 and
            // left(-1) returns the whole line, so a bare "QUIT" still matches.
            const QByteArray verb = line.left(line.indexOf(' ')).toUpper();
            if (verb == "EHLO") {
                // The hyphen marks continuation lines and the space marks the last one; STARTTLS
                // is listed only when startTls_ is set.
                s->write(startTls_ ? "250-quorvi.example\r\n250-STARTTLS\r\n250 AUTH PLAIN\r\n"
                                   : "250-quorvi.example\r\n250 AUTH PLAIN\r\n");
            } else if (verb == "STARTTLS") {
                // Plain text where the TLS handshake should be, followed by a hang-up, makes the
                // client's handshake fail.
                s->write("220 go ahead\r\nthis is no TLS handshake\r\n");
                s->disconnectFromHost();
            } else if (verb == "AUTH") {
                // "AUTH PLAIN <credentials>" has two spaces and is answered 235 at once; a bare
                // "AUTH PLAIN" or "AUTH LOGIN" has one space, so the server sends 334 and waits
                // for the next line.
                inAuth_ = line.count(' ') < 2;
                s->write(inAuth_ ? "334 \r\n" : "235 accepted\r\n");
            } else if (verb == "DATA") {
                inData_ = true;
                s->write("354 go on\r\n");
            } else if (verb == "QUIT") {
                s->write("221 bye\r\n");
                s->disconnectFromHost();
            } else {
                s->write("250 ok\r\n");
            }
        }
    }
    bool startTls_;
    // This parsing state belongs to the server object, not to each socket.
    bool inAuth_ = false;
    bool inData_ = false;
    QByteArray pending_;
    QTcpServer server_;
};

// The password in every form a login sends it.
bool showsPassword(const QByteArray& wire) {
    // The password is checked in three forms: as raw bytes, as base64 of the password alone (how
    // AUTH LOGIN sends it), and as base64 of "\0user\0password" (the AUTH PLAIN form).
    const QByteArray plain = kPassword.toUtf8();
    QByteArray authPlain;
    authPlain.append('\0').append(kUser.toUtf8()).append('\0').append(plain);
    return wire.contains(plain) || wire.contains(plain.toBase64()) ||
           wire.contains(authPlain.toBase64());
}

struct Outcome {
    bool sent = false;
    QList<MessageBoxRequest> boxes;
    // This stays empty when the window no longer holds the same form.
    QString textAfter;
};

// The real MainWindow's feedback form, sending `typed` to 127.0.0.1:`port`.
Outcome sendFromTheForm(int port, const QString& caFile, const QString& typed) {
    TestServices ts;
    ts.services.settings.siteBase = stoppedServer();
    ts.services.settings.mailServer = QStringLiteral("127.0.0.1");
    ts.services.settings.mailPort = port;
    ts.services.settings.mailUser = kUser;
    ts.services.settings.mailPassword = kPassword;
    ts.services.settings.mailCaFile = caFile;
    ts.services.settings.mailConnectTimeoutMs = 3000;
    ts.services.settings.mailTotalTimeoutMs = 10000;
    ts.services.mail = std::make_shared<CurlMail>(mailAccountFrom(ts.services.settings));
    GlobalState state;
    MainWindow w(ts.services, state);
    w.show();
    w.siteServices().openReport();
    ReportWindow* form = w.siteServices().reportWindow();
    Outcome o;
    // ADD_FAILURE is used instead of ASSERT_*, because gtest's ASSERT macros can only return from
    // void functions.
    if (!form) {
        ADD_FAILURE() << "no feedback form";
        return o;
    }
    int finished = 0;
    QObject::connect(form, &ReportWindow::sendFinished, [&](bool ok) {
        ++finished;
        o.sent = ok;
    });
    form->组合框1->setCurrentIndex(2);
    form->编辑框2->setPlainText(typed);
    StallMeter meter;
    QTest::mouseClick(form->按钮1, Qt::LeftButton);
    // EXPECT rather than ASSERT, so the outcome is still returned to the caller and checked there.
    EXPECT_TRUE(waitUntil([&] { return finished == 1; }, 20000));
    EXPECT_LT(meter.report(QStringLiteral("mail over TLS")), kStallBoundMs);
    o.boxes = ts.dialogs->messages();
    if (w.siteServices().reportWindow() == form) o.textAfter = form->编辑框2->toPlainText();
    return o;
}

TEST(MailTlsFaults, ThePasswordGoesOnlyOverCheckedTls) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ThrowawayCa ca;
    ASSERT_TRUE(makeThrowawayCa(dir.path(), &ca)) << ca.error.toStdString();
    // A second authority, which signed nothing the server shows.
    QTemporaryDir otherDir;
    ThrowawayCa other;
    ASSERT_TRUE(makeThrowawayCa(otherDir.path(), &other)) << other.error.toStdString();

    SmtpSink::Options login;
    login.user = kUser;
    login.password = kPassword;
    // tls copies the login credentials and adds the certificate and key of the trusted authority.
    SmtpSink::Options tls = login;
    tls.certFile = ca.certFile;
    tls.keyFile = ca.keyFile;
    SmtpSink withTls(tls);
    ASSERT_TRUE(withTls.started()) << withTls.log().toStdString();
    RecordingMailServer plainOnly(false);
    RecordingMailServer brokenTls(true);

    const struct {
        const char* what;
        int port;
        QString caFile;
        // The recorders see raw bytes; for the sink this is nullptr, and its received mails are
        // checked instead.
        RecordingMailServer* recorder;  // sees every byte, when it is the peer
        bool sent;
    } cases[] = {
        {"no STARTTLS offered", plainOnly.port(), ca.caFile, &plainOnly, false},
        {"STARTTLS handshake broken", brokenTls.port(), ca.caFile, &brokenTls, false},
        {"certificate of an authority not trusted here", withTls.port(), other.caFile, nullptr,
         false},
        {"certificate checked against the system's store", withTls.port(), {}, nullptr, false},
        {"certificate of the trusted authority", withTls.port(), ca.caFile, nullptr, true},
    };
    // delivered counts the successes so far; after every case the sink must hold exactly that many
    // mails, so a case that fails and still delivers shows up as one mail too many.
    int delivered = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString typed = QStringLiteral("经加密发送：") + QString::fromLatin1(c.what);
        const Outcome o = sendFromTheForm(c.port, c.caFile, typed);
        EXPECT_EQ(o.sent, c.sent);
        ASSERT_EQ(o.boxes.size(), 1);
        if (c.sent) {
            ++delivered;
            EXPECT_EQ(o.boxes[0].title, QStringLiteral("留言成功："));
        } else {
            EXPECT_EQ(o.boxes[0].title, QStringLiteral("提示："));
            EXPECT_EQ(o.boxes[0].text, QStringLiteral("留言没有成功！抱歉。可直接加QQ联系!"));
            // Nothing lost: the form still holds what was typed.
            EXPECT_EQ(o.textAfter, typed);
        }
        if (c.recorder) {
            EXPECT_FALSE(c.recorder->received.isEmpty());
            EXPECT_FALSE(showsPassword(c.recorder->received)) << c.recorder->received.constData();
            // The first line a client sends is EHLO, so any AUTH command can only come after a
            // line end; uppercasing catches lowercase verbs too.
            EXPECT_FALSE(c.recorder->received.toUpper().contains("\r\nAUTH"));
        }
        // The wait is 10 s once any mail is expected and 0 before that, so the early failing cases
        // do not pause.
        const QList<QJsonObject> mails = withTls.received(delivered, delivered ? 10000 : 0);
        ASSERT_EQ(mails.size(), delivered);
        if (c.sent) {
            // The sink records whether the last mail came over TLS and with a login, and its body
            // must match what was typed.
            EXPECT_TRUE(mails.last()["tls"].toBool());
            EXPECT_TRUE(mails.last()["authenticated"].toBool());
            EXPECT_EQ(mails.last()["body"].toString(), typed);
        }
    }
}

TEST(MailTlsFaults, AddressesAreCheckedToTheirVeryEnd) {
    const struct {
        const char* address;
        bool plain;
    } cases[] = {
        {"report@quorvi.example", true},      {"report@quorvi.example\n", false},
        {"report@quorvi.example\r\n", false}, {"report@quorvi.example\nRCPT TO:<x@y.z>", false},
        {"\nreport@quorvi.example", false},   {"report@quorvi.example ", false},
        {"report@quorvi.example>", false},
    };
    for (const auto& c : cases) {
        // The address is printed percent-encoded, so control characters are visible in a failure
        // message.
        EXPECT_EQ(isPlainMailAddress(QString::fromLatin1(c.address)), c.plain)
            << QByteArray(c.address).toPercentEncoding().constData();
    }
    // A sender with a trailing line end never reaches the server.
    RecordingMailServer server(false);
    MailAccount account;
    account.server = QStringLiteral("127.0.0.1");
    account.port = server.port();
    account.connectTimeoutMs = 2000;
    account.totalTimeoutMs = 4000;
    // deliver is called directly with a sender that ends in "\n", bypassing the form.
    const MailOutcome outcome =
        CurlMail::deliver(account, {QStringLiteral("report@quorvi.example\n"),
                                    QStringLiteral("feedback@quorvi.example"), "s", "b"});
    EXPECT_FALSE(outcome.sent());
    // Processing events lets the server's queued connection and read slots run, so anything the
    // client did send would be in received before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.received.isEmpty());
}

}  // namespace
