/*
 * Asks an http/https address with libcurl, keeps at most kProbeBytes of the answer, then hands the
 * head and content type to judgeAnswer. keepHead and progress share one Head through curl's user
 * pointers. keepHead fills it and stops the transfer once it is full; progress stops the transfer
 * when the shared cancel flag is set. The result of curl_easy_perform, the HTTP status and the
 * head together decide whether any answer came.
 */
#include "sources/AddressProbe.h"

#include <curl/curl.h>

#include "platform/CurlGlobal.h"

namespace quorvi {

namespace {

struct Head {
    QByteArray bytes;
    bool full = false;
    const std::atomic<bool>* cancel = nullptr;
};

// Returning fewer bytes than curl handed over makes curl end the transfer with a write error, and
// full records that this was wanted. With 16384 bytes of room and a 20000-byte chunk, 16384 are
// kept and 0 is returned. A chunk that exactly fills the room also stops the transfer.
size_t keepHead(char* data, size_t size, size_t count, void* user) {
    auto* head = static_cast<Head*>(user);
    const qint64 n = qint64(size * count);
    const qint64 room = kProbeBytes - head->bytes.size();
    head->bytes.append(data, qsizetype(qMin(n, room)));
    if (n < room) return size_t(n);
    head->full = true;
    return 0;  // enough: ends the transfer
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* head = static_cast<Head*>(user);
    // A non-zero return aborts the transfer; a null cancel pointer never aborts.
    return head->cancel && head->cancel->load() ? 1 : 0;
}

// A head cut off mid-line is judged by its whole lines.
QByteArray wholeLines(const QByteArray& bytes) {
    const qsizetype end = bytes.lastIndexOf('\n');
    // Without any newline the bytes are kept whole.
    return end < 0 ? bytes : bytes.left(end + 1);
}

}  // namespace

AddressAnswer probeAddress(const QUrl& address, std::shared_ptr<const std::atomic<bool>> cancel) {
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {AddressKind::NotAList, QStringLiteral("只能打开 http/https 地址或本地文件")};
    initCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) return {AddressKind::NotAList, QStringLiteral("无法连接该地址")};
    Head head;
    head.cancel = cancel.get();
    setCommonCurlOptions(curl, address.toEncoded(), 5000L, kProbeMs);
    // An empty encoding string makes curl offer every encoding it supports and decode the body, so
    // keepHead sees plain bytes.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepHead);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &head);
    // Transfer-info callbacks run only with NOPROGRESS off; without this step the cancel flag
    // would never be checked.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &head);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    const QString contentType = type ? QString::fromLatin1(type) : QString();
    curl_easy_cleanup(curl);

    // The status is checked before rc, because it is known even when the transfer was cut short on
    // purpose.
    if (status >= 400)
        return {AddressKind::NotAList, QStringLiteral("无法打开地址（HTTP %1）").arg(status)};
    // A whole answer, a head as long as wanted, or what a slow stream sent in time.
    const bool answered = rc == CURLE_OK || head.full ||
                          (rc == CURLE_OPERATION_TIMEDOUT && status > 0 &&
                           (!head.bytes.isEmpty() || !contentType.isEmpty()));
    if (!answered)
        return {AddressKind::NotAList, rc == CURLE_OPERATION_TIMEDOUT
                                           ? QStringLiteral("地址没有回答")
                                           : QStringLiteral("无法连接该地址")};
    // A complete body is judged as it is; a cut-off head loses its last partial line.
    return judgeAnswer(rc == CURLE_OK ? head.bytes : wholeLines(head.bytes), contentType);
}

}  // namespace quorvi
