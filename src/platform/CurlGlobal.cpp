/*
 * Wraps libcurl easy transfers: a one-time global set-up, the option set shared by all transfers,
 * and a bounded download that streams into a QIODevice. transferInto attaches three callbacks to
 * one handle. write enforces the byte bound and passes data to the device, progress polls the
 * cancel flag, and header collects the validators. Each reason a transfer stops ends up as a flag
 * in CurlTransferResult, beside the CURLcode and the HTTP status.
 */
#include "platform/CurlGlobal.h"

#include <curl/curl.h>

#include <QIODevice>
#include <algorithm>
#include <mutex>

namespace quorvi {

namespace {

// Shared by write and progress for one transfer. It lives on transferInto's stack, which is enough
// because it is needed only during curl_easy_perform.
struct Sink {
    QIODevice* out = nullptr;
    qint64 max = 0;
    const std::atomic<bool>* cancel = nullptr;
    CurlTransferResult* result = nullptr;
};

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* sink = static_cast<Sink*>(user);
    return sink->cancel && sink->cancel->load() ? 1 : 0;  // 1 aborts the transfer
}

size_t write(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    CurlTransferResult& result = *sink->result;
    const qint64 n = qint64(size * count);
    // The bound is checked before writing, so the device never gets more than max bytes. With max
    // 100 and 90 already written, a 20-byte chunk sets tooBig and none of it is written.
    if (result.written + n > sink->max) {
        result.tooBig = true;
        return 0;  // aborts the transfer
    }
    // A short write by the device stops the transfer the same way; returning 0 makes libcurl end
    // with a write error.
    if (sink->out->write(data, n) != n) {
        result.writeFailed = true;
        return 0;
    }
    result.written += n;
    return size_t(n);
}

// A validator worth sending back: printable, without line breaks, short.
bool usableValidator(const QByteArray& value) {
    // The same check guards the outgoing If-None-Match and If-Modified-Since lines, so a value
    // holding CR or LF never reaches a request header.
    if (value.isEmpty() || value.size() > 512) return false;
    return std::all_of(value.cbegin(), value.cend(),
                       [](char c) { return uchar(c) >= 0x20 && uchar(c) < 0x7f; });
}

// Keeps the validators of the last answer (a redirect's are dropped).
size_t header(char* data, size_t size, size_t count, void* user) {
    auto* result = static_cast<CurlTransferResult*>(user);
    const size_t n = size * count;
    // The line is trimmed first, so the line ending libcurl passes along does not fail the
    // printable check.
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        result->etag.clear();
        result->lastModified.clear();
        return n;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) return n;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (!usableValidator(value)) return n;
    if (name == "etag") result->etag = value;
    if (name == "last-modified") result->lastModified = value;
    return n;
}

}  // namespace

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void setCommonCurlOptions(void* handle, const QByteArray& address, long connectMs, long totalMs,
                          long lowSpeedSeconds) {
    CURL* curl = handle;
    // libcurl copies the strings it is given.
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    // Both the first request and every redirect target are limited to http and https, so a
    // redirect cannot switch to another scheme.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    if (totalMs > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
    if (lowSpeedSeconds > 0) {
        // A transfer that stays below 1 byte per second for lowSpeedSeconds is aborted.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
    }
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "QUORVI/1.7");
}

CurlTransferResult transferInto(QIODevice& out, const CurlTransfer& transfer) {
    initCurlOnce();
    CurlTransferResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.code = CURLE_FAILED_INIT;
        return result;
    }
    Sink sink{&out, transfer.maxBytes, transfer.cancel, &result};
    setCommonCurlOptions(curl, transfer.address, transfer.connectMs, transfer.totalMs,
                         transfer.lowSpeedSeconds);
    // An empty encoding string asks for every compression libcurl supports, and maxBytes then
    // applies to the decoded bytes that write receives.
    if (transfer.decode) curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // A declared length over the bound is refused before anything is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(transfer.maxBytes));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result);
    curl_slist* headers = nullptr;
    if (usableValidator(transfer.ifNoneMatch))
        headers =
            curl_slist_append(headers, ("If-None-Match: " + transfer.ifNoneMatch).constData());
    if (usableValidator(transfer.ifModifiedSince))
        headers = curl_slist_append(headers,
                                    ("If-Modified-Since: " + transfer.ifModifiedSince).constData());
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode rc = curl_easy_perform(curl);
    // The header list must stay valid through curl_easy_perform, so it is freed only afterwards.
    curl_slist_free_all(headers);
    // The status is read before cleanup frees the handle; it stays 0 when no answer came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_cleanup(curl);
    result.code = rc;
    if (rc == CURLE_FILESIZE_EXCEEDED) result.tooBig = true;
    // The flag is read after the transfer, so this is true whenever it was set by then, even if
    // the whole body arrived.
    result.cancelled = transfer.cancel && transfer.cancel->load();
    return result;
}

}  // namespace quorvi
