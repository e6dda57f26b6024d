#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace quorvi {

// One plain-text mail: a single sender and a single recipient, no copies.
struct MailMessage {
    QString from;     // bare address, e.g. report@example.org
    QString to;       // bare address
    QString subject;  // any text; sent as RFC 2047 encoded words
    QString body;     // any text; sent as UTF-8
};

struct MailOutcome {
    enum Stage {
        Sent,          // the server accepted the message
        NotConnected,  // no connection, time-out, or TLS failure before login
        LoginRefused,  // the server refused the account or asked for one we lack
        SendFailed,    // connected and logged in, but the server refused the mail
    };
    Stage stage = NotConnected;
    QString error;  // what went wrong, for diagnostics; empty when sent
    bool sent() const { return stage == Sent; }
};

// Sends mail over SMTP. The exchange runs off the user-interface thread;
// `done` is called on `context`'s thread with the outcome. Nothing is
// delivered once `context` is gone.
class Mail {
  public:
    using Done = std::function<void(const MailOutcome& outcome)>;
    virtual ~Mail() = default;
    virtual void send(const MailMessage& message, QObject* context, Done done) = 0;
};

struct MailAccount {
    QString server;
    int port = 25;
    // Login is attempted only with a password; without one the mail goes out
    // unauthenticated, which works only where the server asks for nothing.
    QString user;
    QString password;
    // Certificate authorities for STARTTLS; empty uses the system's.
    QString caFile;
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 30000;
};

// libcurl smtp://, upgraded with STARTTLS whenever the server offers it and
// always when a password is set (certificates verified), on a private worker
// thread.
class CurlMail : public Mail {
  public:
    explicit CurlMail(MailAccount account);
    ~CurlMail() override;
    void send(const MailMessage& message, QObject* context, Done done) override;

    // The blocking exchange itself (runs on a worker thread).
    static MailOutcome deliver(const MailAccount& account, const MailMessage& message);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The message as it goes on the wire: headers (Date, From, To, Subject as
// encoded words, Message-ID, MIME) and a base64 UTF-8 body, CRLF line ends.
QByteArray composeMail(const MailMessage& message, const QDateTime& date,
                       const QByteArray& messageId);
// "<random@domain-of-sender>", unique per call.
QByteArray newMessageId(const QString& from);
// RFC 2047 encoded words (UTF-8, base64) for a header value, folded so no
// line exceeds 76 characters; plain ASCII without specials is left as it is.
QByteArray encodeHeaderWords(const QString& text, int firstLineUsed);
// True for a bare address that cannot alter the message or the SMTP commands.
bool isPlainMailAddress(const QString& address);

}  // namespace quorvi
