/*
 * Sends one mail through libcurl's SMTP support, off the window's thread. send copies the account
 * and the message into a pool task that calls deliver. deliver checks the addresses, composes the
 * message and feeds it to libcurl through readUpload. stageOf then turns the CURLcode and the
 * server's last reply into a MailOutcome stage, which reaches `done` on the application's thread
 * unless `context` is gone.
 */
#include <curl/curl.h>

#include <QThreadPool>

#include "platform/BackgroundWork.h"
#include "platform/CurlGlobal.h"
#include "platform/Mail.h"

namespace quorvi {

namespace {
struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    // Copies no more than libcurl's buffer holds or than is left. Returning 0 once pos reaches the
    // end tells libcurl the upload is complete.
    const qsizetype n =
        std::min<qsizetype>(static_cast<qsizetype>(size * count), up->data.size() - up->pos);
    std::memcpy(buffer, up->data.constData() + up->pos, static_cast<size_t>(n));
    up->pos += n;
    return static_cast<size_t>(n);
}

QByteArray serverAddress(const MailAccount& account) {
    QByteArray host = account.server.toUtf8();
    if (host.contains(':') && !host.startsWith('[')) host = "[" + host + "]";
    return "smtp://" + host + ":" + QByteArray::number(account.port);
}

// The libcurl code is mapped first, then the last SMTP reply. A 530 or 535 reply under any other
// code still reads as LoginRefused.
MailOutcome::Stage stageOf(CURLcode rc, long lastReply) {
    switch (rc) {
        case CURLE_OK:
            return MailOutcome::Sent;
        case CURLE_LOGIN_DENIED:
            return MailOutcome::LoginRefused;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_USE_SSL_FAILED:
            return MailOutcome::NotConnected;
        default:
            break;
    }
    // 530 authentication required, 535 credentials refused.
    if (lastReply == 530 || lastReply == 535) return MailOutcome::LoginRefused;
    // A time-out before any reply means the server was never reached; a time-out after a reply
    // counts as a failed send.
    if (rc == CURLE_OPERATION_TIMEDOUT && lastReply == 0) return MailOutcome::NotConnected;
    return MailOutcome::SendFailed;
}
}  // namespace

struct CurlMail::Impl {
    MailAccount account;
    QThreadPool pool;
};

CurlMail::CurlMail(MailAccount account) : impl_(std::make_unique<Impl>()) {
    initCurlOnce();
    impl_->account = std::move(account);
    impl_->pool.setMaxThreadCount(2);
}

CurlMail::~CurlMail() {
    // Every exchange is bounded by its time-outs; no worker outlives us.
    impl_->pool.waitForDone();
}

MailOutcome CurlMail::deliver(const MailAccount& account, const MailMessage& message) {
    initCurlOnce();
    MailOutcome outcome;
    // The addresses are checked before anything is composed or connected, so the Latin-1 envelope
    // addresses below come only from plain addresses.
    if (!isPlainMailAddress(message.from) || !isPlainMailAddress(message.to)) {
        outcome.stage = MailOutcome::SendFailed;
        outcome.error = QStringLiteral("sender or recipient is not a plain mail address");
        return outcome;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        outcome.error = QStringLiteral("libcurl could not start");
        return outcome;
    }
    Upload upload{composeMail(message, QDateTime::currentDateTime(), newMessageId(message.from))};
    const QByteArray url = serverAddress(account);
    const QByteArray from = "<" + message.from.toLatin1() + ">";
    const QByteArray to = "<" + message.to.toLatin1() + ">";
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    const QByteArray caFile = account.caFile.toLocal8Bit();
    // libcurl does not copy the recipient list, so the list is freed only after curl_easy_perform.
    curl_slist* recipients = curl_slist_append(nullptr, to.constData());
    // libcurl writes its own error message here during the transfer.
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A password goes only over TLS: a server that offers no STARTTLS, or
    // whose handshake or certificate fails, never sees it. Without one, TLS
    // is still used whenever it is offered. Certificates are always checked.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     static_cast<long>(password.isEmpty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    // Without a password no user name is set either, so the exchange runs without a login.
    if (!password.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.data.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(account.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(account.totalTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode rc = curl_easy_perform(curl);
    long lastReply = 0;
    // This is the last SMTP reply code, 0 when the server never answered.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &lastReply);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);

    outcome.stage = stageOf(rc, lastReply);
    if (rc != CURLE_OK) {
        // The buffer's message is preferred, with libcurl's generic text for the code as the
        // fallback. Any reply code is appended, as in "… (reply 535)".
        outcome.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc));
        if (lastReply) outcome.error += QStringLiteral(" (reply %1)").arg(lastReply);
    }
    return outcome;
}

void CurlMail::send(const MailMessage& message, QObject* context, Done done) {
    // The account is copied here, so the worker task never touches impl_.
    const MailAccount account = impl_->account;
    runInBackground(
        impl_->pool, context, [account, message] { return deliver(account, message); },
        std::move(done));
}

}  // namespace quorvi
