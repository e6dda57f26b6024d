#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <atomic>

class QIODevice;

namespace quorvi {

// Sets libcurl's global state up once per process, before the first transfer.
void initCurlOnce();

// The options every transfer of the program sets on an easy handle (a
// CURL*): the address (already encoded), http and https only (redirects
// too, at most 5), no signals, the program's user agent, a bounded connect
// and, when `totalMs` is not 0, a bounded whole transfer. `lowSpeedSeconds`
// (when not 0) gives up a transfer that stalls that long.
void setCommonCurlOptions(void* curl, const QByteArray& address, long connectMs, long totalMs,
                          long lowSpeedSeconds = 0);

// One bounded, cancellable download through libcurl into `out`, written as
// it arrives. More than `maxBytes` (declared or sent) is refused; setting
// `*cancel` ends the transfer soon after. Blocking: call it off the
// window's thread.
struct CurlTransfer {
    QByteArray address;  // already encoded
    long connectMs = 0;
    long totalMs = 0;  // 0: no bound for the whole transfer
    long lowSpeedSeconds = 0;
    qint64 maxBytes = 0;
    const std::atomic<bool>* cancel = nullptr;
    // Asks for a compressed answer, handed over decoded (and bounded decoded).
    bool decode = false;
    // A conditional request: the validators an earlier answer gave (empty:
    // not sent). An answer 304 then has no body.
    QByteArray ifNoneMatch{};
    QByteArray ifModifiedSince{};
};
struct CurlTransferResult {
    int code = 0;     // a CURLcode; CURLE_OK (0) when the whole body came
    long status = 0;  // the HTTP status, 0 when none came
    qint64 written = 0;
    bool tooBig = false;
    bool writeFailed = false;
    bool cancelled = false;
    // The validators of the final answer (ETag, Last-Modified), when it gave
    // usable ones.
    QByteArray etag{};
    QByteArray lastModified{};
};
CurlTransferResult transferInto(QIODevice& out, const CurlTransfer& transfer);

}  // namespace quorvi
